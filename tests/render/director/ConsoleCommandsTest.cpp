/*
 * Sends console commands through a test client and checks both the reply and the effect on the
 * view, the touches or the texture cache. A command only posts its work to the Director's
 * scheduler, so each test runs the command, may check that nothing has happened yet, then steps
 * the scheduler and looks at the result. Touches come back through the vectors that the fixture's
 * listener fills.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/director/Console.h"
#include "engine/platform/GLViewProtocol.h"
#include "engine/platform/Image.h"
#include "engine/render/TextureCache.h"
#include "tests/render/director/DirectorFixture.h"
#include "tests/support/ConsoleClient.h"

namespace {

using testsupport::ConsoleClient;
using testsupport::consolePrompt;

// Frame points (origin top-left) as the listener sees them: GL points of the 850 x 510
// design area, origin bottom-left.
void expectPoints(const std::vector<engine::Vec2>& seen, const std::vector<engine::Vec2>& framePoints)
{
    // Stops the helper on a count mismatch, since the loop indexes both vectors by the same i.
    ASSERT_EQ(seen.size(), framePoints.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_NEAR(seen[i].x, framePoints[i].x, 1e-3) << "point " << i;
        // Only y is flipped: frame point (10, 20) is seen as (10, 490).
        EXPECT_NEAR(seen[i].y, 510.0f - framePoints[i].y, 1e-3) << "point " << i;
    }
}

// The Director's console against a real GL view (850 x 510, exact fit) and a running
// scene whose listener records the touches.
class ConsoleCommandsTest : public directortest::DirectorTest {
protected:
    void SetUp() override
    {
        directortest::DirectorTest::SetUp();
        runSceneWithListener();
    }

    void run(const std::string& name, const std::string& arguments = "")
    {
        client.run(*director()->getConsole(), name, arguments);
    }
    // Runs the posted functions with a zero delta, without moving the clock or drawing a frame;
    // tick() goes through the whole main loop instead.
    void step() { director()->getScheduler()->update(0.0f); }
    size_t touchCalls() const { return began.size() + moved.size() + ended.size(); }
    void forgetTouches()
    {
        began.clear();
        moved.clear();
        ended.clear();
    }

    ConsoleClient client;
};

TEST_F(ConsoleCommandsTest, ResolutionReportsAndChangesTheWindow)
{
    run("resolution");
    EXPECT_EQ(client.received(), "");
    step();
    EXPECT_EQ(client.received(),
        "Window Size:\n\t850 x 510 (points)\n\t850 x 510 (pixels)\n\t850 x 510 (design resolution)\n"
        "Resolution Policy: 0\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 850 x 510\n");

    // The third number is the policy, and 2 is SHOW_ALL, as the check after the step shows.
    run("resolution", "425 300 2");
    // The old width still stands, because the change waits for the step.
    EXPECT_EQ(view()->getDesignResolutionSize().width, 850.0f);
    step();
    EXPECT_EQ(view()->getResolutionPolicy(), engine::ResolutionPolicy::SHOW_ALL);
    run("resolution");
    step();
    EXPECT_EQ(client.received(),
        "Window Size:\n\t425 x 300 (points)\n\t425 x 300 (pixels)\n\t425 x 300 (design resolution)\n"
        "Resolution Policy: 2\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 425 x 300\n");
    // SHOW_ALL takes the smaller of the two ratios: 850 / 425 is 2 and 510 / 300 is 1.7, so both
    // axes scale by 1.7.
    EXPECT_NEAR(view()->getScaleX(), 1.7f, 1e-5);
}

TEST_F(ConsoleCommandsTest, TapBeginsAndEndsOneTouchInTheNextStep)
{
    run("touch", "tap 10 20");
    EXPECT_EQ(client.received(), "");
    EXPECT_EQ(touchCalls(), 0u);
    tick();
    expectPoints(began, {{10, 20}});
    EXPECT_TRUE(moved.empty());
    expectPoints(ended, {{10, 20}});
    // The ended touch must give its slot back, or later touches would run out of them.
    EXPECT_EQ(engine::GLViewProtocol::getLiveTouchCount(), 0u);
}

TEST_F(ConsoleCommandsTest, SwipeMovesOneUnitAtATimeAllInOneStep)
{
    run("touch", "swipe 0 0 10 0");
    EXPECT_EQ(touchCalls(), 0u);
    step(); // all eleven posted functions run in this one step
    expectPoints(began, {{0, 0}});
    // The moves stop one unit short of the target, and the last point arrives only as the end of
    // the touch.
    expectPoints(moved, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}});
    expectPoints(ended, {{10, 0}});
    EXPECT_EQ(engine::GLViewProtocol::getLiveTouchCount(), 0u);

    forgetTouches();
    // A swipe of no length has no steps between its ends, but still begins and ends one touch.
    run("touch", "swipe 5 5 5 5");
    step();
    expectPoints(began, {{5, 5}});
    EXPECT_TRUE(moved.empty());
    expectPoints(ended, {{5, 5}});
}

TEST_F(ConsoleCommandsTest, ASlantedSwipeStaysOnTheLineBetweenItsEnds)
{
    // The longer axis sets the number of steps. Here x runs 10 units and y 5, so each move shifts
    // x by -1 and y by 0.5; the fourth is at (16, 12).
    run("touch", "swipe 20 10 10 15");
    step();
    std::vector<engine::Vec2> line;
    for (int i = 1; i < 10; ++i) {
        line.emplace_back(20.0f - static_cast<float>(i), 10.0f + 0.5f * static_cast<float>(i));
    }
    expectPoints(moved, line);
    expectPoints(ended, {{10, 15}});

    forgetTouches();
    // Now y is the longer axis with 6 units, giving five moves that shift x by a third each; the
    // third is at (1, 3).
    run("touch", "swipe 0 0 2 6");
    step();
    line.clear();
    for (int i = 1; i < 6; ++i) {
        line.emplace_back(static_cast<float>(i) / 3.0f, static_cast<float>(i));
    }
    expectPoints(moved, line);
}

TEST_F(ConsoleCommandsTest, TextureReportsAndFlushesTheDirectorsCache)
{
    // Statistics on: their digit strip is cached too.
    director()->setDisplayStats(true);
    director()->createStatsLabel();
    const unsigned char pixels[16] = {};
    auto* image = new engine::Image();
    // Four pixels of four bytes fill the 16-byte array. The report below gives them as 32 bpp and
    // rounds the size down to 0 KB.
    ASSERT_TRUE(image->initWithRawData(pixels, sizeof(pixels), 2, 2, 8));
    engine::TextureCache* cache = director()->getTextureCache();
    ASSERT_NE(cache->addImage(image, "console-test"), nullptr);
    image->release();

    run("texture");
    EXPECT_EQ(client.received(), "");
    step();
    const std::string report = client.received();
    EXPECT_NE(report.find("\"console-test\" rc="), std::string::npos) << report;
    EXPECT_NE(report.find(" 2 x 2 @ 32 bpp => 0 KB\n"), std::string::npos) << report;
    // The Director's statistics strip is cached beside it.
    EXPECT_NE(report.find("\"/eng_fps_images\" rc="), std::string::npos) << report;
    // The two are the image added above and the statistics strip; without createStatsLabel the
    // count would differ.
    EXPECT_NE(report.find("TextureCache dumpDebugInfo: 2 textures"), std::string::npos) << report;
    EXPECT_EQ(report.substr(report.size() - consolePrompt().size()), consolePrompt());

    run("texture", "flush");
    // The flush is posted like the other commands, so the texture stays cached until the step.
    EXPECT_NE(cache->getTextureForKey("console-test"), nullptr);
    step();
    EXPECT_EQ(cache->getTextureForKey("console-test"), nullptr);
    EXPECT_EQ(client.received(), "");
}

} // namespace
