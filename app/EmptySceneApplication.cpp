#include "app/EmptySceneApplication.h"

#include <GLES2/gl2.h>

#include "engine/director/Director.h"
#include "engine/core/Log.h"
#include "engine/platform/GLView.h"
#include "engine/director/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/director/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace {

constexpr float kDesignWidth = 850.0f;
constexpr float kDesignHeight = 510.0f;
constexpr float kMarkerSide = 12.0f;

// A white square that follows the touch, so input can be seen working.
void addTouchMarker(engine::Scene* scene)
{
    engine::LayerColor* marker = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), kMarkerSide, kMarkerSide);
    if (marker == nullptr) {
        return;
    }
    marker->setVisible(false);
    scene->addChild(marker);
    auto place = [marker](engine::Touch* touch) {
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
