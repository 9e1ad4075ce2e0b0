/*
 * Turns touches into button presses. init binds a one-by-one touch listener to the node; its began
 * handler claims a touch that starts inside the button while the button and its ancestors are
 * visible. Its ended handler hands the release point to released, which runs the stored action.
 */
#include "game/StandInButton.h"

#include <utility>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Log.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Touch.h"

StandInButton* StandInButton::create(const char* name, const engine::Size& size, const engine::Color4B& colour,
    Action action)
{
    return engine::createAutoreleased<StandInButton>(name, size, colour, std::move(action));
}

bool StandInButton::init(const char* name, const engine::Size& size, const engine::Color4B& colour, Action action)
{
    if (!initWithColor(colour, size.width, size.height)) {
        return false;
    }
    setName(name != nullptr ? name : "");
    _action = std::move(action);
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        return shownOnScreen() && contains(touch->getLocation());
    };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { released(touch->getLocation()); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

bool StandInButton::shownOnScreen() const
{
    // Walks up to the root, because hiding a parent leaves the button's own visible flag set.
    for (const engine::Node* node = this; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

bool StandInButton::contains(const engine::Vec2& location) const
{
    const engine::Vec2 local = convertToNodeSpace(location);
    const engine::Size& size = getContentSize();
    // Left and bottom edges are inside, right and top are not: at 96 wide, x = 0 hits and x = 96
    // misses.
    return local.x >= 0.0f && local.y >= 0.0f && local.x < size.width && local.y < size.height;
}

void StandInButton::released(const engine::Vec2& location)
{
    // A finger dragged off before lifting cancels the press.
    if (!contains(location)) {
        return;
    }
    engine::log("savlen: %s ENDED", getName().c_str());
    if (_action) {
        // The action may remove the screen, and this button with it.
        const Action action = _action;
        // The local copy keeps the captures alive until the call returns, even if _action is
        // destroyed meanwhile.
        action();
    }
}
