#pragma once

#include "engine/scene/Node.h"

namespace engine {
namespace ui {
class Widget;
} // namespace ui
} // namespace engine

// A screen that others open over (the main menu) takes no tap in its first kWaitSeconds
// back on top: a finger still tapping where the screen that just closed had its buttons
// (its way back, above all) must not open another screen from the one below.
//
// attach() adds one of these nodes to the screen. Frame by frame it tells whether the
// screen is covered (not on screen, or a visible screen of the root layer stands above
// it) and counts how long it has been uncovered, each frame's step at most what a paid
// button counts (PaidButton::kLongestStep), so one long frame does not open it at once. Each time the screen comes back it gives
// every widget of it that takes touches and has no gate of its own this gate; a refused
// touch is logged and goes on to what lies below.
class ReturnGate : public engine::Node {
public:
    static constexpr float kWaitSeconds = 0.35f;
    static constexpr const char* kName = "ReturnGate";

    // Null (nothing attached) for a null screen; a second call returns the first gate.
    static ReturnGate* attach(engine::Node* screen);
    // Why the widget takes no tap now, or null when it does.
    static const char* refusal(const engine::ui::Widget& widget);

    ReturnGate() = default;

    void onEnter() override;
    void update(float dt) override;

    // Uncovered for its wait, as the last frame found it.
    bool isOpen() const { return !_covered && _uncovered >= kWaitSeconds; }
    // Whether the screen is covered now.
    bool covered() const;

private:
    void gateWidgets(engine::Node* node) const;

    bool _covered = true;
    float _uncovered = 0.0f;
};
