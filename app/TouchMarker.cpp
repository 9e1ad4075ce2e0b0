/*
 * Puts a small white square on top of a scene and moves it by a touch listener bound to that same
 * square. It stays hidden until the first touch, then remains where the last one was.
 */
#include "app/TouchMarker.h"

#include <climits>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

bool TouchMarker::addTo(engine::Scene* scene)
{
    engine::LayerColor* marker = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), kSide, kSide);
    if (scene == nullptr || marker == nullptr) {
        return false;
    }
    marker->setVisible(false);
    scene->addChild(marker, INT_MAX);
    auto place = [marker](engine::Touch* touch) {
        // Half a side is taken off to centre the square: a touch at (100, 50) places it at (94,
        // 44).
        marker->setPosition(touch->getLocation() - engine::Vec2(kSide / 2, kSide / 2));
        marker->setVisible(true);
    };
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [place](engine::Touch* touch, engine::Event*) {
        place(touch);
        // Claiming the touch is what makes its later moves reach onTouchMoved.
        return true;
    };
    listener->onTouchMoved = [place](engine::Touch* touch, engine::Event*) { place(touch); };
    // Drawn in front of everything, it hears each touch before the game's listeners and
    // passes it on.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, marker);
    return true;
}
