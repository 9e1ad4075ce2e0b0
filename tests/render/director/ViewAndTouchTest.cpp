/*
 * Checks how window pixels, design units and GL coordinates map to one another, and how touches
 * travel from SDL mouse events or platform touches to a scene's listener. The touch tests run a
 * scene whose listener fills the fixture's began, moved, ended, ids and cancelled, then compare
 * these with the view's slot mask. The view tests set a design resolution and read back GL state,
 * projected points or drawn pixels. Window y runs downward and design y upward, so expected
 * heights are mirrored throughout.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Vec4.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Touch.h"
#include "engine/platform/GLViewProtocol.h"
#include "engine/platform/ios/EngEAGLView.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "hostkit/SdlInput.h"
#include "tests/render/director/DirectorFixture.h"

namespace {

using directortest::DirectorTest;

// Has room for the four numbers of a viewport or scissor box. For a state with a single value GL
// writes the first element and the others stay zero, so callers read [0].
std::array<GLint, 4> integers(GLenum name)
{
    std::array<GLint, 4> values{};
    glGetIntegerv(name, values.data());
    return values;
}

// Through the inverse projection: equal up to rounding.
void expectPoint(const engine::Vec2& actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-3) << actual.x << "," << actual.y;
    EXPECT_NEAR(actual.y, y, 1e-3) << actual.x << "," << actual.y;
}

class ViewAndTouchTest : public DirectorTest {
protected:
    // Builds a left-button or motion event in window pixels. SDL_Event is a union whose motion and
    // button members are laid out differently, so the position must go into the member that
    // matches the type.
    SDL_Event mouse(Uint32 type, int x, int y)
    {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        return event;
    }
};

TEST_F(ViewAndTouchTest, MousePressReachesTheListenerInDesignCoordinates)
{
    runSceneWithListener();
    hostkit::SdlInput input;
    // Both pairs of sizes are equal, so positions pass through unscaled and the only change left
    // to see is the flip of y.
    input.setSizes(850, 510, 850, 510);
    input.setTouchHandler(view()->getEAGLView());
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 0, 0));
    input.handle(mouse(SDL_MOUSEMOTION, 425, 255));
    input.handle(mouse(SDL_MOUSEBUTTONUP, 850, 510));
    ASSERT_EQ(began.size(), 1u);
    // The window's top left (0, 0) is (0, 510) in the design, and the release at (850, 510)
    // becomes (850, 0).
    expectPoint(began[0], 0, 510);
    EXPECT_EQ(ids[0], 0);
    ASSERT_EQ(moved.size(), 1u);
    expectPoint(moved[0], 425, 255);
    ASSERT_EQ(ended.size(), 1u);
    expectPoint(ended[0], 850, 0);
    // The release must free the slot; a bit left set would keep it occupied for later touches.
    EXPECT_EQ(engine::GLViewProtocol::getTouchSlotMask(), 0u);
}

TEST_F(ViewAndTouchTest, LosingFocusCancelsTheHeldTouchAndFreesItsSlot)
{
    runSceneWithListener();
    hostkit::SdlInput input;
    input.setSizes(850, 510, 850, 510);
    input.setTouchHandler(view()->getEAGLView());
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    // The first touch takes slot 0, which is bit 0 of the mask, hence 1.
    EXPECT_EQ(engine::GLViewProtocol::getTouchSlotMask(), 1u);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No button release is ever sent: losing the focus alone has to end the touch, as a cancel and
    // not as an ended touch.
    input.handle(focus);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(engine::GLViewProtocol::getTouchSlotMask(), 0u);
}

TEST_F(ViewAndTouchTest, MoreThanTenTouchesInOneEventAreClipped)
{
    runSceneWithListener();
    std::vector<hostkit::PlatformTouch> many;
    for (int i = 0; i < 12; ++i) {
        // Platform ids run from 100 to 111, well apart from the ids the listener sees, so the two
        // can't be mistaken for each other.
        many.push_back(hostkit::PlatformTouch{100 + i, 10.0f * i, 10.0f});
    }
    engine::EngEAGLView* platformView = view()->getEAGLView();
    platformView->touchesBegan(many);
    // Twelve touches go in and five reach the listener, numbered from 0.
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4}));
    // The cancel names all twelve again; the seven that never began must be passed over without a
    // callback, and no touch may stay live.
    platformView->touchesCancelled(many);
    EXPECT_EQ(cancelled, 5);
    EXPECT_EQ(engine::GLViewProtocol::getLiveTouchCount(), 0u);
}

TEST_F(ViewAndTouchTest, ViewportAndScissorAreInDesignUnits)
{
    // Design 850 x 255 stretched over the 850 x 510 frame: the 2D viewport reaches 512
    // pixels past every edge, so that nothing hanging over one is clipped, and the
    // design's corners still land on the frame's corners.
    view()->setDesignResolutionSize(850, 255, engine::ResolutionPolicy::EXACT_FIT);
    EXPECT_EQ(integers(GL_VIEWPORT), (std::array<GLint, 4>{-512, -512, 850 + 1024, 510 + 1024}));
    engine::Vec4 corner(850.0f, 255.0f, 0.0f, 1.0f);
    director()->getProjectionModelViewMatrix().transformVector(&corner);
    // Undoes the viewport step by hand, from the -1 to 1 range to pixels. The corner projects to x
    // of about 0.454 rather than 1 because of the margin: (0.454 + 1) / 2 * 1874 - 512 is about
    // 850.
    EXPECT_NEAR((corner.x / corner.w + 1.0f) / 2.0f * (850 + 1024) - 512, 850.0f, 1e-3f);
    EXPECT_NEAR((corner.y / corner.w + 1.0f) / 2.0f * (510 + 1024) - 512, 510.0f, 1e-3f);
    expectPoint(director()->convertToGL(engine::Vec2(0.0f, 0.0f)), 0.0f, 255.0f);
    expectPoint(director()->convertToGL(engine::Vec2(425.0f, 127.5f)), 425.0f, 127.5f);

    // Design 850 x 255 on the 850 x 510 frame, bars above and below: no margin, which
    // would draw into the bars.
    view()->setDesignResolutionSize(850, 255, engine::ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(director()->getWinSize().height, 255.0f);
    // At scale 1 the bars share 510 - 255 = 255 pixels, so the design begins at 127.5, which GL
    // gets as the whole number 127.
    EXPECT_EQ(integers(GL_VIEWPORT), (std::array<GLint, 4>{0, 127, 850, 255}));
    expectPoint(director()->convertToGL(engine::Vec2(0.0f, 0.0f)), 0.0f, 255.0f);
    expectPoint(director()->convertToGL(engine::Vec2(425.0f, 127.5f)), 425.0f, 127.5f);

    view()->setScissorInPoints(10, 20, 100, 50);
    // The scissor box gets the same offset: 20 + 127.5 = 147.5, cut to 147.
    EXPECT_EQ(integers(GL_SCISSOR_BOX), (std::array<GLint, 4>{10, 147, 100, 50}));
    const engine::Rect scissor = view()->getScissorRect();
    EXPECT_FLOAT_EQ(scissor.origin.x, 10.0f);
    // Reading back subtracts the exact offset from the whole-number box: 147 - 127.5 = 19.5, so a
    // round trip can lose half a unit.
    EXPECT_FLOAT_EQ(scissor.origin.y, 19.5f);
    EXPECT_FLOAT_EQ(scissor.size.width, 100.0f);
    EXPECT_FLOAT_EQ(scissor.size.height, 50.0f);

    // Setting the box does not switch the scissor test on, and isScissorEnabled() follows the GL
    // state even when it is changed directly.
    EXPECT_FALSE(view()->isScissorEnabled());
    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(view()->isScissorEnabled());
    glDisable(GL_SCISSOR_TEST);
}

TEST_F(ViewAndTouchTest, WhatHangsOverALetterboxedDesignStaysOutOfTheBars)
{
    view()->setDesignResolutionSize(850, 255, engine::ResolutionPolicy::SHOW_ALL);
    engine::Scene* scene = engine::Scene::create();
    // Hangs 100 units over each side of the 850 x 255 design. Unclipped, it would reach from about
    // row 28 to row 482 and colour both bar samples below, at rows 60 and 450, so black there
    // proves the clipping.
    auto* layer = engine::LayerColor::create(engine::Color4B(200, 120, 60, 255), 1050.0f, 455.0f);
    layer->setPosition(-100.0f, -100.0f);
    scene->addChild(layer);
    director()->runWithScene(scene);
    tick();
    tick();
    // Rows from the top: the upper bar, the design area, the lower bar.
    EXPECT_EQ(pixelAt(425, 60), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(425, 255), (std::array<uint8_t, 4>{200, 120, 60, 255}));
    EXPECT_EQ(pixelAt(425, 450), (std::array<uint8_t, 4>{0, 0, 0, 255}));
}

TEST_F(ViewAndTouchTest, GLDefaultsAndTheFrameClear)
{
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // Source factor one suits colours already multiplied by their alpha.
    EXPECT_EQ(integers(GL_BLEND_SRC_RGB)[0], GL_ONE);
    EXPECT_EQ(integers(GL_BLEND_DST_RGB)[0], GL_ONE_MINUS_SRC_ALPHA);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[3], 1.0f);
    EXPECT_EQ(clear[0] + clear[1] + clear[2], 0.0f);

    director()->runWithScene(engine::Scene::create());
    // Set straight through GL, not through the Director: the frame's clear must use the current
    // clear colour, so an empty scene comes out green.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    tick();
    tick();
    EXPECT_EQ(pixelAt(400, 300), (std::array<uint8_t, 4>{0, 255, 0, 255}));
}

TEST_F(ViewAndTouchTest, ProjectionsMapTheWindow)
{
    int changes = 0;
    director()->getEventDispatcher()->addCustomEventListener(engine::Director::EVENT_PROJECTION_CHANGED,
        [&](engine::EventCustom*) { ++changes; });

    director()->setProjection(engine::Director::Projection::_3D);
    // The middle of the 850 x 510 design must project to the middle of the view, (0, 0), under the
    // 3D projection as well.
    engine::Vec4 centre(425.0f, 255.0f, 0.0f, 1.0f);
    director()->getProjectionModelViewMatrix().transformVector(&centre);
    EXPECT_NEAR(centre.x / centre.w, 0.0f, 1e-5);
    EXPECT_NEAR(centre.y / centre.w, 0.0f, 1e-5);

    const engine::Mat4 before = director()->getMatrix(engine::Director::MatrixStackType::MATRIX_STACK_PROJECTION);
    director()->setProjection(engine::Director::Projection::CUSTOM);
    const engine::Mat4 after = director()->getMatrix(engine::Director::MatrixStackType::MATRIX_STACK_PROJECTION);
    for (int i = 0; i < 16; ++i) {
        // CUSTOM leaves the matrix to the application, so the 3D one must still be there
        // unchanged, compared exactly and without tolerance.
        EXPECT_EQ(before.m[i], after.m[i]);
    }
    EXPECT_EQ(director()->getProjection(), engine::Director::Projection::CUSTOM);
    // Switching to CUSTOM sends the event as well, although the matrix stays as it was: one for
    // _3D and one for CUSTOM.
    EXPECT_EQ(changes, 2);

    director()->setProjection(engine::Director::Projection::_2D);
    expectPoint(director()->convertToGL(engine::Vec2(0, 0)), 0, 510);
    expectPoint(director()->convertToGL(engine::Vec2(850, 510)), 850, 0);
}

TEST_F(ViewAndTouchTest, EndLetsThePlatformViewGoOnce)
{
    engine::GLView* glView = view();
    EXPECT_EQ(glView->getEAGLView()->getWidth(), 850);
    EXPECT_EQ(glView->getEAGLView()->getHeight(), 510);
    EXPECT_EQ(glView->getFrameSize().width, 850.0f);
    // A reference of the test's own, so that the view can still be called after end(), whatever
    // end() lets go of.
    glView->retain();
    glView->end();
    EXPECT_FALSE(glView->isOpenGLReady());
    glView->swapBuffers(); // nothing left to present: no crash
    // Asking for the keyboard once the platform view is gone must simply return.
    glView->setIMEKeyboardState(true);
    glView->release(); // the destructor finds no view to release again
}

} // namespace
