/*
 * Builds and tears down the Director that the tests share through this fixture. The Director, its
 * caller and the touch table are global, so both ends reset them. Setup goes from the GL context
 * to the clock, the view and then the resolution and projection.
 */
#include "tests/render/director/DirectorFixture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Touch.h"
#include "engine/platform/GLViewProtocol.h"
#include "engine/platform/ios/EngDirectorCaller.h"
#include "engine/platform/ios/EngEAGLView.h"
#include "engine/scene/Scene.h"

namespace directortest {

void DirectorTest::SetUp()
{
    testsupport::GLTest::SetUp();
    engine::Director::destroyInstance();
    engine::EngDirectorCaller::destroy();
    engine::GLViewProtocol::resetTouches();
    engine::Director* d = director();
    d->setClock(&clock);
    auto platformView = engine::EngEAGLView::viewBorrowingSurface(surface(), engine::EngEAGLView::kEAGLColorFormatRGBA8,
        GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(platformView, nullptr);
    // The view takes over the platform view here. It has to be set before the next line, which
    // reaches it through the Director.
    d->setOpenGLView(engine::GLView::createWithEAGLView(std::move(platformView)));
    view()->setDesignResolutionSize(850, 510, engine::ResolutionPolicy::EXACT_FIT);
    d->setProjection(engine::Director::Projection::_2D);
}

void DirectorTest::TearDown()
{
    engine::GLViewProtocol::resetTouches();
    // The Director holds a pointer to the fixture's clock, so it must go before the fixture does.
    engine::Director::destroyInstance();
    engine::EngDirectorCaller::destroy();
    // A derived fixture may have set a run loop that is its own member; clearing the pointer keeps
    // it from dangling.
    engine::EngDirectorCaller::setRunLoop(nullptr);
}

void DirectorTest::runSceneWithListener()
{
    engine::Scene* scene = engine::Scene::create();
    director()->runWithScene(scene);
    // The first tick is skipped and the scene enters during the second, so the listener is
    // attached to a running scene.
    tick();
    tick();
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        began.push_back(touch->getLocation());
        ids.push_back(touch->getID());
        // Returning true claims the touch, which a one-by-one listener needs to get its later
        // phases.
        return true;
    };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) { moved.push_back(touch->getLocation()); };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { ended.push_back(touch->getLocation()); };
    listener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { ++cancelled; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
}

} // namespace directortest
