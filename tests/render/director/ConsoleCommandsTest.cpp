#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/platform/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "tests/render/director/DirectorFixture.h"
#include "tests/support/ConsoleClient.h"

namespace {

using testsupport::ConsoleClient;
using testsupport::consolePrompt;

struct Seen {
    char phase;
    int id;
    engine::Vec2 point;
};

// The Director's console against a real GL view (850 x 510, exact fit) and a running
// scene whose listener records every touch phase with its point in the view.
class ConsoleCommandsTest : public directortest::DirectorTest {
protected:
    void SetUp() override
    {
        directortest::DirectorTest::SetUp();
        engine::Scene* scene = engine::Scene::create();
        director()->runWithScene(scene);
        tick();
        tick();
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
            record('b', touch);
            return true;
        };
        listener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) { record('m', touch); };
        listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { record('e', touch); };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    }

    void run(const std::string& name, const std::string& arguments = "")
    {
        client.run(*director()->getConsole(), name, arguments);
    }
    void step() { director()->getScheduler()->update(0.0f); }
    void record(char phase, engine::Touch* touch) { seen.push_back({phase, touch->getID(), touch->getLocationInView()}); }
    std::string phases() const
    {
        std::string text;
        for (const Seen& s : seen) {
            text += s.phase;
        }
        return text;
    }
    void expectPoint(size_t index, float x, float y) const
    {
        ASSERT_LT(index, seen.size());
        EXPECT_NEAR(seen[index].point.x, x, 1e-3) << "touch " << index;
        EXPECT_NEAR(seen[index].point.y, y, 1e-3) << "touch " << index;
    }

    ConsoleClient client;
    std::vector<Seen> seen;
};

TEST_F(ConsoleCommandsTest, ResolutionReportsAndChangesTheWindow)
{
    run("resolution");
    EXPECT_EQ(client.received(), "");
    step();
    EXPECT_EQ(client.received(),
        "Window Size:\n\t850 x 510 (points)\n\t850 x 510 (pixels)\n\t850 x 510 (design resolution)\n"
        "Resolution Policy: 0\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 850 x 510\n");

    run("resolution", "425 300 2");
    EXPECT_EQ(view()->getDesignResolutionSize().width, 850.0f);
    step();
    EXPECT_EQ(view()->getResolutionPolicy(), engine::ResolutionPolicy::SHOW_ALL);
    run("resolution");
    step();
    EXPECT_EQ(client.received(),
        "Window Size:\n\t425 x 300 (points)\n\t425 x 300 (pixels)\n\t425 x 300 (design resolution)\n"
        "Resolution Policy: 2\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 425 x 300\n");
    EXPECT_NEAR(view()->getScaleX(), 1.7f, 1e-5);
}

TEST_F(ConsoleCommandsTest, TapBeginsAndEndsOneTouchInTheNextStep)
{
    run("touch", "tap 10 20");
    EXPECT_EQ(client.received(), "");
    EXPECT_TRUE(seen.empty());
    tick();
    EXPECT_EQ(phases(), "be");
    expectPoint(0, 10.0f, 20.0f);
    expectPoint(1, 10.0f, 20.0f);
    EXPECT_EQ(engine::GLViewProtocol::getLiveTouchCount(), 0u);
}

TEST_F(ConsoleCommandsTest, SwipeMovesOneUnitAtATimeAllInOneStep)
{
    run("touch", "swipe 0 0 10 0");
    EXPECT_TRUE(seen.empty());
    step();
    ASSERT_EQ(phases(), "bmmmmmmmmme"); // eleven posted functions, one step
    for (size_t i = 0; i < seen.size(); ++i) {
        expectPoint(i, i == 10 ? 10.0f : static_cast<float>(i), 0.0f);
        EXPECT_EQ(seen[i].id, seen[0].id);
    }

    seen.clear();
    run("touch", "swipe 5 5 5 5");
    step();
    EXPECT_EQ(phases(), "be");
}

TEST_F(ConsoleCommandsTest, ASlantedSwipeStaysOnTheLineBetweenItsEnds)
{
    run("touch", "swipe 20 10 10 15");
    step();
    ASSERT_EQ(phases(), "bmmmmmmmmme");
    for (size_t i = 1; i < 10; ++i) {
        expectPoint(i, 20.0f - static_cast<float>(i), 10.0f + 0.5f * static_cast<float>(i));
    }
    expectPoint(10, 10.0f, 15.0f);

    seen.clear();
    run("touch", "swipe 0 0 2 6");
    step();
    ASSERT_EQ(phases(), "bmmmmme");
    expectPoint(5, 10.0f / 6.0f, 5.0f);
}

TEST_F(ConsoleCommandsTest, TextureReportsAndFlushesTheDirectorsCache)
{
    const unsigned char pixels[16] = {};
    auto* image = new engine::Image();
    ASSERT_TRUE(image->initWithRawData(pixels, sizeof(pixels), 2, 2, 8));
    engine::TextureCache* cache = director()->getTextureCache();
    ASSERT_NE(cache->addImage(image, "console-test"), nullptr);
    image->release();

    run("texture");
    EXPECT_EQ(client.received(), "");
    step();
    const std::string report = client.received();
    EXPECT_NE(report.find("\"console-test\" rc="), std::string::npos) << report;
    EXPECT_NE(report.find(" 2 x 2 @ 32 bpp => 0 KB\nTextureCache dumpDebugInfo: 1 textures"), std::string::npos)
        << report;
    EXPECT_EQ(report.substr(report.size() - consolePrompt().size()), consolePrompt());

    run("texture", "flush");
    EXPECT_NE(cache->getTextureForKey("console-test"), nullptr);
    step();
    EXPECT_EQ(cache->getTextureForKey("console-test"), nullptr);
    EXPECT_EQ(client.received(), "");
}

} // namespace
