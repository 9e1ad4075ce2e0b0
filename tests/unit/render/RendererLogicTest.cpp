/*
 * Checks the renderer's bookkeeping: handing out group queue ids, the lifetime of the manager
 * behind them, and the visibility test against the window size. Groups are built without naming a
 * renderer and still change the Director's one, so the fixture must set up the Director before a
 * test creates a group. The window is 850 by 510, and the visibility cases take their numbers from
 * it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/core/Mat4.h"
#include "engine/director/Director.h"
#include "engine/render/GroupCommand.h"
#include "engine/render/GroupCommandManager.h"
#include "engine/render/Renderer.h"

// The renderer makes no GL call before initGLView, so its bookkeeping runs without GL.
namespace {

using engine::GroupCommand;
using engine::Mat4;
using engine::Renderer;
using engine::Size;

// The Director's renderer, as drawing code finds it.
class RendererLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dropping an earlier Director first gives a renderer with its initial queue count, which
        // the id tests rely on.
        engine::Director::destroyInstance();
        engine::Director::getInstance()->setWinSize(Size(850.0f, 510.0f));
        _renderer = engine::Director::getInstance()->getRenderer();
    }

    void TearDown() override { engine::Director::destroyInstance(); }

    Renderer* _renderer = nullptr;
};

TEST_F(RendererLogicTest, TheFirstGroupGetsQueueOne)
{
    EXPECT_EQ(_renderer->getRenderQueueCount(), 1u);
    GroupCommand group;
    EXPECT_EQ(group.getRenderQueueID(), 1);
    EXPECT_EQ(_renderer->getRenderQueueCount(), 2u);
}

TEST_F(RendererLogicTest, GroupIdsAreDistinctWhileHeldAndReusedAfter)
{
    auto first = std::make_unique<GroupCommand>();
    GroupCommand second;
    first->init(0.0f);
    second.init(0.0f);
    EXPECT_NE(first->getRenderQueueID(), second.getRenderQueueID());
    // Read the id before reset() destroys the command that holds it.
    const int freed = first->getRenderQueueID();
    first.reset();
    GroupCommand third;
    EXPECT_EQ(third.getRenderQueueID(), freed);
    // Queues are never removed: one more than the most ids ever held at once.
    EXPECT_EQ(_renderer->getRenderQueueCount(), 3u);
}

TEST_F(RendererLogicTest, GroupCommandsMayOutliveTheirRenderer)
{
    auto group = std::make_unique<GroupCommand>();
    group->init(1.0f);
    // Two references: the renderer's and the group's. The raw pointer stays valid after the
    // Director is gone because the group still holds the manager.
    engine::GroupCommandManager* manager = _renderer->getGroupCommandManager();
    EXPECT_EQ(manager->getReferenceCount(), 2u);
    engine::Director::destroyInstance();
    EXPECT_EQ(manager->getRenderer(), nullptr);
    EXPECT_EQ(manager->getReferenceCount(), 1u);
    group.reset(); // releases its id into the manager it kept alive, and the manager
}

TEST_F(RendererLogicTest, VisibilityComparesTheBoxWithTheWindow)
{
    Mat4 far;
    far.translate(1000.0f, 0.0f, 0.0f);
    Mat4 centre;
    centre.translate(425.0f, 255.0f, 0.0f);
    Mat4 touching;
    touching.translate(850.0f, 0.0f, 0.0f);
    Mat4 overlapping;
    overlapping.translate(849.0f, 0.0f, 0.0f);
    // A quarter turn's half: the box's lower-right corner swings out to the left.
    Mat4 rotated;
    // With x' = 0.7071x - 0.7071y + 880, the box corner (0, 100) lands at x = 809.3, y = 70.7,
    // inside the window; unrotated, the same box starts at 880 and is out.
    const float half = 0.70710678f;
    rotated.m[0] = half;
    rotated.m[1] = half;
    rotated.m[4] = -half;
    rotated.m[5] = half;
    rotated.m[12] = 880.0f;
    Mat4 shifted;
    shifted.translate(880.0f, 0.0f, 0.0f);
    const struct {
        const char* name;
        Mat4 transform;
        Size size;
        bool visible;
    } cases[] = {
        {"identity", Mat4::IDENTITY, Size(100.0f, 100.0f), true},
        {"far right", far, Size(100.0f, 100.0f), false},
        {"empty box at the centre", centre, Size(0.0f, 0.0f), true},
        {"only touching the right edge", touching, Size(100.0f, 100.0f), false},
        {"one unit inside", overlapping, Size(100.0f, 100.0f), true},
        {"right of the window", shifted, Size(100.0f, 100.0f), false},
        {"rotated corner reaching in", rotated, Size(100.0f, 100.0f), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(_renderer->checkVisibility(c.transform, c.size), c.visible) << c.name;
    }
}

} // namespace
