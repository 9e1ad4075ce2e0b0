#pragma once

#include "engine/core/Rect.h"
#include "engine/scene/Layer.h"

// The overlay of a guide step: darkens the window except for one hole (round around a
// square widget, a round button; else the widget's rectangle), takes
// every touch so nothing beneath reacts, and moves the guide on when a touch ends inside
// the armed target. After each new target it looks at no touch for half a second, so a
// tap meant for the previous step cannot skip this one. A lit button that waits before
// it takes taps (a paid one) makes the guide wait as long: the guide presses it for the
// player.
class GuideLayer : public engine::Layer {
public:
    static constexpr int kMaskTag = 10;
    static constexpr float kReenableDelay = 0.5f;
    // Dark enough that the lit widget stands out; the screen around it still shows.
    static constexpr uint8_t kMaskOpacity = 160;

    static GuideLayer* create();

    bool init() override;

    // The dark mask with the hole `lit` (world coordinates). A zero rectangle or exactly the
    // window darkens everything.
    void setHole(const engine::Rect& lit);
    // The rectangle a touch must end in; touches are ignored for the next half second.
    void setTarget(const engine::Rect& target);
    // The next touch that ends inside the target advances the guide (once).
    void armTarget() { armed = true; }

    const engine::Rect& getTarget() const { return target; }
    // The lit rectangle; zero when everything is dark.
    const engine::Rect& getHole() const { return hole; }
    bool isArmed() const { return armed; }
    bool isLooking() const { return looking; }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

private:
    void enableTouch(float dt);
    // Why a button under the point, in the running scene, takes no tap yet; null when
    // none waits.
    static const char* waitingButtonAt(engine::Node* node, const engine::Vec2& point);
    // The stencil-clipped mask with a hole of that rectangle (a circle when it is square).
    engine::Node* maskWithHole(const engine::Rect& hole) const;

    engine::Rect target = engine::Rect::ZERO;
    engine::Rect hole = engine::Rect::ZERO;
    bool armed = false;
    // Touches are looked at (cleared for half a second after each new target). The
    // listener itself stays registered, so the layer swallows touches meanwhile too.
    bool looking = true;
};
