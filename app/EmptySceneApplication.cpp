/*
 * Builds a small scene in code and hands it to the Director: two coloured squares, each with its
 * own touch listener. The launch needs the Director to hold a GL view already, and it fails before
 * making any node when there is none. Afterwards the listeners do the work, one moving its square
 * to the touch and the other testing touches against its square. Going to the background stops the
 * Director's animation and coming back starts it again.
 */
#include "app/EmptySceneApplication.h"

#include <GLES2/gl2.h>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Touch.h"
#include "engine/platform/GLView.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace {

constexpr float kDesignWidth = 850.0f;
constexpr float kDesignHeight = 510.0f;
constexpr float kMarkerSide = 12.0f;
constexpr float kTargetWidth = 120.0f;
constexpr float kTargetHeight = 60.0f;
constexpr const char* kTargetName = "Button_target";

// A white square that follows the touch, so input can be seen working.
void addTouchMarker(engine::Scene* scene)
{
    engine::LayerColor* marker =
        engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), kMarkerSide, kMarkerSide);
    if (marker == nullptr) {
        return;
    }
    // Hidden until the first touch gives it a place; the listener below shows it and nothing here
    // hides it again.
    marker->setVisible(false);
    scene->addChild(marker);
    // The lambda copies the pointer, not the node, so it may run only while the marker exists.
    auto place = [marker](engine::Touch* touch) {
        // Half the side is taken off so that the square centres on the touch: a touch at (100,
        // 100) sets the position (94, 94).
        marker->setPosition(touch->getLocation() - engine::Vec2(kMarkerSide / 2, kMarkerSide / 2));
        marker->setVisible(true);
    };
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [place](engine::Touch* touch, engine::Event*) {
        place(touch);
        return true;
    };
    listener->onTouchMoved = [place](engine::Touch* touch, engine::Event*) { place(touch); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, marker);
}

// A named square that logs a touch ended on it, so scripts can tap a node by name.
void addTapTarget(engine::Scene* scene)
{
    engine::LayerColor* target =
        engine::LayerColor::create(engine::Color4B(120, 60, 20, 255), kTargetWidth, kTargetHeight);
    if (target == nullptr) {
        return;
    }
    target->setName(kTargetName);
    // Keeps 20 points from the right and bottom edges: 850 - 120 - 20 puts the left side at x =
    // 710, so the square covers 710 to 830 across and 20 to 80 up.
    target->setPosition(engine::Vec2(kDesignWidth - kTargetWidth - 20.0f, 20.0f));
    scene->addChild(target);
    auto inside = [target](engine::Touch* touch) {
        // In the target's own space the test needs only its size. A touch at (770, 50) becomes
        // (60, 30) and is inside; a local x of exactly 120 is outside.
        const engine::Vec2 local = target->convertToNodeSpace(touch->getLocation());
        return local.x >= 0.0f && local.y >= 0.0f && local.x < kTargetWidth && local.y < kTargetHeight;
    };
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [inside](engine::Touch* touch, engine::Event*) { return inside(touch); };
    // Tested again at the end because the finger may have slid off since it began; such a touch
    // logs nothing.
    listener->onTouchEnded = [inside](engine::Touch* touch, engine::Event*) {
        if (inside(touch)) {
            engine::log("savlen: %s ENDED", kTargetName);
        }
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, target);
}

} // namespace

bool EmptySceneApplication::applicationDidFinishLaunching()
{
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    if (view == nullptr) {
        engine::log("savlen: the shell gave the Director no GL view");
        return false;
    }
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::EXACT_FIT);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    director->setProjection(engine::Director::Projection::_2D);
    // A colour of its own, so an empty frame is told apart from one never drawn.
    glClearColor(0.93f, 0.55f, 0.20f, 1.0f);
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) {
        return false;
    }
    addTapTarget(scene);
    addTouchMarker(scene);
    director->runWithScene(scene);
    return true;
}

void EmptySceneApplication::applicationDidEnterBackground()
{
    engine::Director::getInstance()->stopAnimation();
}

void EmptySceneApplication::applicationWillEnterForeground()
{
    engine::Director::getInstance()->startAnimation();
}
