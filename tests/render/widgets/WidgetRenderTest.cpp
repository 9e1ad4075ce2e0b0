/*
 * Gives widget tests a running scene, a touch to send into it and pixel checks on the result.
 * SetUp must have run before the other helpers, since they use its scene and touch. The touch
 * object lives for the whole test, so successive phases belong to the same touch.
 */
#include "tests/render/widgets/WidgetRenderTest.h"

#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "hostkit/Bundle.h"
#include "tests/support/GameFont.h"

namespace widgetrender {

void WidgetRenderTest::SetUp()
{
    SpriteRenderTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it is tested for
    // here before the director is used.
    if (HasFatalFailure()) {
        return;
    }
    director->getEventDispatcher()->setEnabled(true);
    scene = engine::Scene::create();
    director->runWithScene(scene);
    director->setNextScene();
    _touch = new engine::Touch();
}

void WidgetRenderTest::TearDown()
{
    // Null when SetUp returned early.
    if (_touch != nullptr) {
        _touch->release();
        _touch = nullptr;
    }
    SpriteRenderTest::TearDown();
}

void WidgetRenderTest::renderScene(uint8_t r, uint8_t g, uint8_t b)
{
    clear(r, g, b);
    renderFrame(scene);
}

void WidgetRenderTest::touch(engine::EventTouch::Phase phase, float x, float y)
{
    // Turns y counted from the bottom into y counted from the top.
    _touch->setTouchPoint(0, x, director->getWinSize().height - y);
    engine::EventTouch event;
    event.setPhase(phase);
    event.setTouches({_touch});
    director->getEventDispatcher()->dispatchEvent(&event);
}

void WidgetRenderTest::tap(float x, float y)
{
    touch(engine::EventTouch::Phase::BEGAN, x, y);
    touch(engine::EventTouch::Phase::ENDED, x, y);
}

void WidgetRenderTest::expectPixels(const std::vector<Probe>& probes) const
{
    for (const Probe& p : probes) {
        const auto pixel = pixelAtGL(p.x, p.y);
        EXPECT_TRUE(rgbNear(pixel, p.r, p.g, p.b))
            << "at " << p.x << "," << p.y << ": " << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
    }
}

std::string WidgetRenderTest::gameFontPath()
{
    const std::string testRoot = hostkit::Bundle::resourcePath();
    // Clears the root just long enough to read the default folder, then puts the test's own back.
    hostkit::Bundle::setResourceRoot("");
    const std::string path = hostkit::Bundle::resourcePath() + "/" + testsupport::kGameFontFile;
    hostkit::Bundle::setResourceRoot(testRoot);
    return path;
}

} // namespace widgetrender
