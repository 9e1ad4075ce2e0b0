#pragma once

#include "engine/scene/Node.h"

namespace engine {
class Action;
namespace ui {
class Widget;
} // namespace ui
} // namespace engine

// A button that costs the player diamonds, coins or stamina takes no tap in its first
// kWaitSeconds on screen, nor while an entrance (an action tagged by entrance()) moves or
// grows it or any node it stands on: a finger still tapping where the screen below had
// its buttons must not spend anything. The button refuses such a touch, which goes on to
// what lies below it (the pop-up's cover), and the refusal is logged.
//
// guard() attaches one of these nodes to the button: it counts, frame by frame, how long
// the button has been on screen (it and every node above it visible) without a break. A
// frame counts at most kLongestStep: a stalled frame (a first texture load, when a pop-up
// comes) is one frame drawn, and the eye has not seen the button for its whole length.
class PaidButton : public engine::Node {
public:
    static constexpr float kWaitSeconds = 0.6f;
    // So the wait lasts at least 18 frames drawn.
    static constexpr float kLongestStep = 1.0f / 30.0f;
    // The entrance enter() runs: the button grows from a tenth past its size and settles.
    static constexpr float kEntranceSeconds = 0.35f;
    // The tag of entrance actions; a node runs other actions under other tags.
    static constexpr int kEntranceTag = 0x50414944;
    static constexpr const char* kName = "PaidButton";

    // Gives the button the wait (once; a second call changes nothing); null is ignored.
    // A clone of the button has no wait of its own: guard it too.
    static void guard(engine::ui::Widget* button);
    // Guards the button and shows it with its entrance; null is ignored.
    static void enter(engine::ui::Widget* button);
    // Tags the action as an entrance and returns it.
    static engine::Action* entrance(engine::Action* action);
    // Why the button takes no tap now, or null when it does (or it has no wait).
    static const char* refusal(const engine::ui::Widget& button);
    // The node and every node above it are visible.
    static bool onScreen(const engine::Node* node);

    PaidButton() = default;

    void onEnter() override;
    void update(float dt) override;

private:
    float _shown = 0.0f;
};
