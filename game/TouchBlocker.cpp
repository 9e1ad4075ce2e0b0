/*
 * Puts a touch-swallowing layer on a parent or takes it off again. set finds the layer by its tag,
 * so the parent's child list is the only record of whether it is blocked.
 */
#include "game/TouchBlocker.h"

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"

void TouchBlocker::set(engine::Node* parent, bool remove)
{
    if (parent == nullptr) {
        return;
    }
    if (remove) {
        parent->removeChildByTag(kTag);
        return;
    }
    if (parent->getChildByTag(kTag) != nullptr) {
        return;
    }
    if (TouchBlocker* blocker = create()) {
        // The tag doubles as z order, so the blocker covers siblings of lower order; a sibling
        // above 2111 still gets touches first.
        parent->addChild(blocker, kTag, kTag);
    }
}

TouchBlocker* TouchBlocker::create()
{
    return engine::createAutoreleased<TouchBlocker>();
}

bool TouchBlocker::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    setPosition(engine::Vec2::ZERO);
    setContentSize(engine::Director::getInstance()->getWinSize());
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Claims the touch wherever it starts, without testing the layer's size.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}
