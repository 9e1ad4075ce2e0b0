#include "app/EmptySceneApplication.h"

#include <GLES2/gl2.h>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Scene.h"

namespace {

constexpr float kDesignWidth = 850.0f;
constexpr float kDesignHeight = 510.0f;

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
