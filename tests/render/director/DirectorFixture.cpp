#include "tests/render/director/DirectorFixture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "engine/platform/GLViewProtocol.h"
#include "engine/platform/ios/EngDirectorCaller.h"
#include "engine/platform/ios/EngEAGLView.h"

namespace directortest {

void DirectorTest::SetUp()
{
    testsupport::GLTest::SetUp();
    engine::Director::destroyInstance();
    engine::EngDirectorCaller::destroy();
    engine::GLViewProtocol::resetTouches();
    engine::Director* d = director();
    d->setClock(&clock);
    auto platformView = engine::EngEAGLView::viewBorrowingSurface(
        surface(), engine::EngEAGLView::kEAGLColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(platformView, nullptr);
    d->setOpenGLView(engine::GLView::createWithEAGLView(std::move(platformView)));
    view()->setDesignResolutionSize(850, 510, engine::ResolutionPolicy::EXACT_FIT);
    d->setProjection(engine::Director::Projection::_2D);
}

void DirectorTest::TearDown()
{
    engine::GLViewProtocol::resetTouches();
    engine::Director::destroyInstance();
    engine::EngDirectorCaller::destroy();
    engine::EngDirectorCaller::setRunLoop(nullptr);
}

} // namespace directortest
