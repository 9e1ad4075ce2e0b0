/*
 * Holds back taps on a guarded button by hanging a clock node on it and setting a touch gate that
 * reads that clock. The clock's update adds up the button's unbroken time on screen, and refusal()
 * finds the clock again by name at each question. enter() guards first, then runs the growing
 * action under kEntranceTag, the tag by which refusal() recognises an entrance on the button or on
 * a node above it.
 */
#include "game/core/PaidButton.h"

#include <algorithm>

#include "engine/scene/Action.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/widgets/Widget.h"

namespace {

// Frames are counted in steps of 1/60 s, which add up to a hair below 0.6 s.
const float kClockSlack = 0.001f;

const PaidButton* clockOf(const engine::ui::Widget& button)
{
    return dynamic_cast<const PaidButton*>(button.getChildByName(PaidButton::kName));
}

// Whether an entrance runs on the node or on one of the nodes it stands on.
bool entering(const engine::Node& button)
{
    for (const engine::Node* node = &button; node != nullptr; node = node->getParent()) {
        if (const_cast<engine::Node*>(node)->getActionByTag(PaidButton::kEntranceTag) != nullptr) {
            return true;
        }
    }
    return false;
}

} // namespace

bool PaidButton::onScreen(const engine::Node* node)
{
    for (; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

void PaidButton::guard(engine::ui::Widget* button)
{
    if (button == nullptr || clockOf(*button) != nullptr) {
        return;
    }
    auto* clock = engine::createAutoreleased<PaidButton>();
    if (clock == nullptr) {
        return;
    }
    clock->setName(kName);
    button->addChild(clock);
    button->setTouchGate(&PaidButton::refusal);
}

void PaidButton::enter(engine::ui::Widget* button)
{
    if (button == nullptr) {
        return;
    }
    guard(button);
    // Only a running entrance is stopped, so two of them never scale the button at once; actions
    // under other tags go on.
    button->stopActionByTag(kEntranceTag);
    button->setScale(0.1f);
    button->setVisible(true);
    button->runAction(entrance(engine::Sequence::create(engine::ScaleTo::create(kEntranceSeconds * 0.6f, 1.2f),
        engine::ScaleTo::create(kEntranceSeconds * 0.4f, 1.0f), nullptr)));
}

engine::Action* PaidButton::entrance(engine::Action* action)
{
    if (action != nullptr) {
        action->setTag(kEntranceTag);
    }
    return action;
}

const char* PaidButton::refusal(const engine::ui::Widget& button)
{
    const PaidButton* clock = clockOf(button);
    if (clock == nullptr) {
        return nullptr;
    }
    // Without the slack, 36 frames of 1/60 s could fall a hair short of 0.6 and cost one more
    // frame.
    if (clock->_shown + kClockSlack < kWaitSeconds) {
        return "a paid button takes no tap in its first 0.6 s on screen";
    }
    if (entering(button)) {
        return "a paid button takes no tap while it comes in";
    }
    return nullptr;
}

void PaidButton::onEnter()
{
    engine::Node::onEnter();
    // Back in a scene, the button has not been on screen yet.
    _shown = 0.0f;
    scheduleUpdate();
}

void PaidButton::update(float dt)
{
    // The walk starts at the button, the clock's parent. One hidden frame puts the count back to
    // zero, and a 0.5 s stall adds only 1/30 s.
    _shown = onScreen(getParent()) ? _shown + std::min(dt, kLongestStep) : 0.0f;
}
