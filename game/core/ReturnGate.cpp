/*
 * Keeps a screen's widgets from taking taps just after the screen comes back on top. attach()
 * hangs one gate node on the screen and sets refusal() as the touch gate of its widgets; update()
 * then compares covered() with the last frame's answer and times the stretch since the screen came
 * free. refusal() climbs from the touched widget to the nearest node holding a gate, so the
 * widgets need no pointer to it.
 */
#include "game/core/ReturnGate.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/widgets/Widget.h"
#include "game/core/MenuLayer.h"
#include "game/core/PaidButton.h"
#include "game/core/RootLayer.h"

namespace {

// Widget kinds that get no gate themselves; the widgets inside them are still visited and gated.
const char* const kScrolling[] = {"ScrollView", "ListView", "PageView"};

// A screen that covers another: a visible screen other than the guide's dialogue.
bool covers(const engine::Node* node)
{
    return dynamic_cast<const MenuLayer*>(node) != nullptr && node->isVisible()
        && node->getName() != RootLayer::kYinDaoName;
}

} // namespace

ReturnGate* ReturnGate::attach(engine::Node* screen)
{
    if (screen == nullptr) {
        return nullptr;
    }
    if (auto* gate = dynamic_cast<ReturnGate*>(screen->getChildByName(kName))) {
        return gate;
    }
    auto* gate = engine::createAutoreleased<ReturnGate>();
    if (gate == nullptr) {
        return nullptr;
    }
    gate->setName(kName);
    screen->addChild(gate);
    gate->gateWidgets(screen);
    return gate;
}

const char* ReturnGate::refusal(const engine::ui::Widget& widget)
{
    for (const engine::Node* node = &widget; node != nullptr; node = node->getParent()) {
        if (const auto* gate = dynamic_cast<const ReturnGate*>(node->getChildByName(kName))) {
            // While covered, the screen above takes the touches (and a guide over it asks).
            return gate->covered() || gate->isOpen() ? nullptr : "a screen takes no tap in its first 0.35 s back on top";
        }
    }
    return nullptr;
}

void ReturnGate::onEnter()
{
    engine::Node::onEnter();
    // Starting as covered makes the first free frame count as a return, which gates the widgets
    // and starts the wait at zero.
    _covered = true;
    _uncovered = 0.0f;
    scheduleUpdate();
}

void ReturnGate::update(float dt)
{
    const bool now = covered();
    if (now != _covered) {
        // Widgets added meanwhile get the gate too.
        gateWidgets(getParent());
    }
    if (now || _covered) {
        // Back on top from this frame on, or still away.
        _covered = now;
        // The frame that finds the screen free adds nothing; counting starts with the next one. At
        // the longest step of 1/30 s the wait then takes 11 frames.
        _uncovered = 0.0f;
        return;
    }
    _uncovered += std::min(dt, PaidButton::kLongestStep);
}

bool ReturnGate::covered() const
{
    const engine::Node* screen = getParent();
    if (screen == nullptr || !PaidButton::onScreen(screen)) {
        return true;
    }
    for (const engine::Node* child : screen->getChildren()) {
        if (covers(child)) {
            return true;
        }
    }
    const engine::Node* root = screen->getParent();
    if (root == nullptr) {
        return false;
    }
    for (const engine::Node* sibling : root->getChildren()) {
        // Only a strictly higher z order counts; a sibling on the same order does not cover the
        // screen.
        if (sibling != screen && sibling->getLocalZOrder() > screen->getLocalZOrder() && covers(sibling)) {
            return true;
        }
    }
    return false;
}

void ReturnGate::gateWidgets(engine::Node* node) const
{
    // Stops at a screen lying inside this one, whose widgets are not this gate's to hold. The
    // gated screen itself is exempt, or the walk could end at its first node.
    if (node == nullptr || (node != getParent() && covers(node))) {
        return;
    }
    if (auto* widget = dynamic_cast<engine::ui::Widget*>(node)) {
        const std::string kind = widget->getDescription();
        const bool scrolling = std::find(std::begin(kScrolling), std::end(kScrolling), kind) != std::end(kScrolling);
        // A gate already set, such as a paid button's, is kept, which also makes repeated walks
        // harmless.
        if (widget->isTouchEnabled() && !widget->hasTouchGate() && !scrolling) {
            widget->setTouchGate(&ReturnGate::refusal);
        }
    }
    for (engine::Node* child : node->getChildren()) {
        gateWidgets(child);
    }
}
