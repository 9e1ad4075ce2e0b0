/*
 * Checks the Director's coordinate conversion, matrix stacks, scene switching and the services it
 * owns, in a design size of 850 by 510. Scene calls such as runWithScene(), pushScene(),
 * popScene() and replaceScene() just line up the next scene; the tests then call setNextScene() by
 * hand to perform the switch a frame would make. RecordingNode children write their life cycle
 * into a shared log, so the order of its entries is what gets asserted. The last test does without
 * the fixture because it must set the configuration before a Director is created.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/EventCustom.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/support/SceneFixture.h"

using engine::Director;
using engine::Mat4;
using engine::Scene;
using engine::Vec2;
using testsupport::RecordingNode;

namespace {

using StackType = Director::MatrixStackType;

class DirectorTest : public testsupport::SceneFixture {
protected:
    // A scene with a recording child, so its life cycle shows in the log.
    Scene* makeScene(const std::string& name)
    {
        Scene* scene = Scene::create();
        scene->addChild(RecordingNode::create(name, &log));
        return scene;
    }

    // The recording nodes are given this vector's address. As a fixture member it outlives
    // TearDown(), so callbacks that run during teardown can still write to it.
    std::vector<std::string> log;
};

void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-2f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The eye distance h / 1.1566 only approximates the one that fits the window exactly
// (h / (2 tan 30)); off the centre the 3D projection is out by up to 0.2 %.
constexpr float k3DTolerance = 1.0f;

TEST_F(DirectorTest, OneInstanceUntilDestroyed)
{
    EXPECT_EQ(Director::getInstance(), director);
    ASSERT_NE(director->getScheduler(), nullptr);
    ASSERT_NE(director->getEventDispatcher(), nullptr);
    EXPECT_NE(director->getActionManager(), nullptr);
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(director->getContentScaleFactor(), 1.0f);

    // A node keeps its services alive past the Director.
    engine::Node* node = engine::Node::create();
    node->retain();
    Director::destroyInstance();
    EXPECT_NE(Director::getInstance(), nullptr);
    // The node was created under the destroyed Director. Scheduling now works on the services it
    // kept, and would touch freed memory if it had not kept them.
    node->scheduleUpdate();
    node->release();
    // The fixture's pointer still names the destroyed instance, so it is moved to the new one
    // before teardown uses it.
    director = Director::getInstance();
}

TEST_F(DirectorTest, ConvertToGLFlipsTheYAxisUnderBothProjections)
{
    director->setProjection(Director::Projection::_2D);
    // The flip is y' = 510 - y with x unchanged, so (100, 10) becomes (100, 500).
    expectNear(director->convertToGL(Vec2(0.0f, 0.0f)), Vec2(0.0f, 510.0f));
    expectNear(director->convertToGL(Vec2(850.0f, 510.0f)), Vec2(850.0f, 0.0f));
    expectNear(director->convertToGL(Vec2(100.0f, 10.0f)), Vec2(100.0f, 500.0f));

    director->setProjection(Director::Projection::_3D);
    // The centre lies on the view axis, where the eye distance has no influence, so the tight
    // default tolerance holds.
    expectNear(director->convertToGL(Vec2(425.0f, 255.0f)), Vec2(425.0f, 255.0f));
    // A corner is 425 units from the centre in x; an error of about 0.16 % there is 0.7 units,
    // within the tolerance of 1.
    expectNear(director->convertToGL(Vec2(0.0f, 0.0f)), Vec2(0.0f, 510.0f), k3DTolerance);
    expectNear(director->convertToGL(Vec2(850.0f, 100.0f)), Vec2(850.0f, 410.0f), k3DTolerance);

    // Without a design size there is no projection to invert: the flip stays finite.
    director->setWinSize(engine::Size::ZERO);
    // With a height of 0 the flip gives 0 - 4 = -4. Inverting a projection built for an empty size
    // would give no finite result.
    expectNear(director->convertToGL(Vec2(3.0f, 4.0f)), Vec2(3.0f, -4.0f));
}

TEST_F(DirectorTest, ThreeDimensionalProjectionPutsThePlaneOnTheWindow)
{
    director->setProjection(Director::Projection::_3D);
    const Mat4 transform = director->getProjectionModelViewMatrix();
    // After division by w the window spans -1 to 1 on both axes, so the design centre must land on
    // 0 and the top right corner on 1.
    engine::Vec4 centre(425.0f, 255.0f, 0.0f, 1.0f);
    transform.transformVector(&centre);
    EXPECT_NEAR(centre.x / centre.w, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y / centre.w, 0.0f, 1e-5f);
    engine::Vec4 corner(850.0f, 510.0f, 0.0f, 1.0f);
    transform.transformVector(&corner);
    // The eye stands at about 440.95 instead of the exact 441.67, which enlarges the plane
    // slightly: the corner comes out near 1.0016, so the centre's tolerance of 1e-5 would be too
    // strict.
    EXPECT_NEAR(corner.x / corner.w, 1.0f, 2e-3f);
    EXPECT_NEAR(corner.y / corner.w, 1.0f, 2e-3f);
    EXPECT_NEAR(director->getZEye(), 510.0f / 1.1566f, 1e-3f);
}

TEST_F(DirectorTest, ProjectionChangeIsAnnouncedAndCustomKeepsTheMatrices)
{
    int announcements = 0;
    void* userData = nullptr;
    dispatcher()->addCustomEventListener(Director::EVENT_PROJECTION_CHANGED, [&](engine::EventCustom* event) {
        ++announcements;
        userData = event->getUserData();
    });
    director->setProjection(Director::Projection::_2D);
    const Mat4 projection = director->getMatrix(StackType::MATRIX_STACK_PROJECTION);
    // The model-view stack gets a matrix that a projection change would not put there itself.
    // Finding it again after the switch to CUSTOM shows that the stack was neither reset nor
    // reloaded.
    director->loadMatrix(StackType::MATRIX_STACK_MODELVIEW, projection);

    director->setProjection(Director::Projection::CUSTOM);
    // The listener was added before both calls, so the count covers the change to _2D as well as
    // the one to CUSTOM.
    EXPECT_EQ(announcements, 2);
    EXPECT_EQ(userData, director);
    EXPECT_EQ(director->getProjection(), Director::Projection::CUSTOM);
    EXPECT_EQ(director->getMatrix(StackType::MATRIX_STACK_PROJECTION), projection);
    EXPECT_EQ(director->getMatrix(StackType::MATRIX_STACK_MODELVIEW), projection);
}

TEST_F(DirectorTest, MatrixStacks)
{
    Mat4 moved;
    moved.translate(5.0f, 6.0f, 0.0f);
    Mat4 scaled;
    // Scales x by 2 and leaves the other axes alone.
    scaled.m[0] = 2.0f;

    director->pushMatrix(StackType::MATRIX_STACK_MODELVIEW);
    // A stack starts with one entry, the identity, so a single push makes two.
    EXPECT_EQ(director->getMatrixStackDepth(StackType::MATRIX_STACK_MODELVIEW), 2u);
    director->loadMatrix(StackType::MATRIX_STACK_MODELVIEW, moved);
    director->multiplyMatrix(StackType::MATRIX_STACK_MODELVIEW, scaled);
    // The new matrix is multiplied on the right. The order shows in the result: moved * scaled
    // keeps the x translation at 5, while scaled * moved would double it to 10.
    EXPECT_EQ(director->getMatrix(StackType::MATRIX_STACK_MODELVIEW), moved * scaled);
    // The other stacks are separate.
    EXPECT_EQ(director->getMatrix(StackType::MATRIX_STACK_TEXTURE), Mat4::IDENTITY);
    director->popMatrix(StackType::MATRIX_STACK_MODELVIEW);
    EXPECT_EQ(director->getMatrix(StackType::MATRIX_STACK_MODELVIEW), Mat4::IDENTITY);

    // An unpaired pop never empties a stack.
    director->popMatrix(StackType::MATRIX_STACK_MODELVIEW);
    EXPECT_EQ(director->getMatrixStackDepth(StackType::MATRIX_STACK_MODELVIEW), 1u);
    // Loaded as a recognisable value for the next check: reading through the unknown type must
    // return it, and the identity loaded through that type must not have replaced it.
    director->loadMatrix(StackType::MATRIX_STACK_MODELVIEW, moved);

    // An unknown stack does nothing, and reads as the model-view stack.
    const auto unknown = static_cast<StackType>(7);
    director->pushMatrix(unknown);
    director->loadIdentityMatrix(unknown);
    director->popMatrix(unknown);
    EXPECT_EQ(director->getMatrix(unknown), moved);

    // Gives the reset something to undo: the projection stack is now two deep and the model-view
    // stack holds a matrix other than the identity.
    director->pushMatrix(StackType::MATRIX_STACK_PROJECTION);
    director->resetMatrixStack();
    for (StackType type :
        {StackType::MATRIX_STACK_MODELVIEW, StackType::MATRIX_STACK_PROJECTION, StackType::MATRIX_STACK_TEXTURE}) {
        EXPECT_EQ(director->getMatrixStackDepth(type), 1u);
        EXPECT_EQ(director->getMatrix(type), Mat4::IDENTITY);
    }
}

TEST_F(DirectorTest, RunWithSceneEntersAtTheSwitch)
{
    Scene* first = makeScene("first");
    director->runWithScene(first);
    // The scene is merely lined up so far; nothing is entered until setNextScene().
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_TRUE(log.empty());
    director->setNextScene();
    EXPECT_EQ(director->getRunningScene(), first);
    // Without a transition both callbacks come within the same switch.
    EXPECT_EQ(log, (std::vector<std::string>{"first.enter", "first.finish"}));
    EXPECT_TRUE(first->isRunning());

    // A second runWithScene is refused; replaceScene is the way.
    director->runWithScene(makeScene("ignored"));
    EXPECT_EQ(director->getSceneStackSize(), 1u);
    // The first switch used up the pending scene, so null here means the refused call did not line
    // up another.
    EXPECT_EQ(director->getNextScene(), nullptr);
}

TEST_F(DirectorTest, ReplaceSceneExitsAndCleansUpTheOldOne)
{
    Scene* first = makeScene("first");
    director->runWithScene(first);
    director->setNextScene();
    log.clear();

    Scene* second = makeScene("second");
    director->replaceScene(second);
    director->setNextScene();
    // The old scene is taken through exit and cleanup before the new one enters, so the two are
    // not running at the same time.
    EXPECT_EQ(log,
        (std::vector<std::string>{"first.exitStart", "first.exit", "first.cleanup", "second.enter", "second.finish"}));
    EXPECT_EQ(director->getRunningScene(), second);
    // Replacing swaps the top of the stack, whereas pushing would have made it 2.
    EXPECT_EQ(director->getSceneStackSize(), 1u);
}

TEST_F(DirectorTest, PushAndPopKeepTheSceneBelow)
{
    Scene* first = makeScene("first");
    director->runWithScene(first);
    director->setNextScene();
    Scene* second = makeScene("second");
    director->pushScene(second);
    director->setNextScene();
    EXPECT_EQ(director->getSceneStackSize(), 2u);
    log.clear();

    director->popScene();
    director->setNextScene();
    EXPECT_EQ(director->getRunningScene(), first);
    // The popped scene will not come back, so it is cleaned up as well as exited; the scene below
    // is then entered afresh.
    EXPECT_EQ(log,
        (std::vector<std::string>{"second.exitStart", "second.exit", "second.cleanup", "first.enter", "first.finish"}));

    // This pops the last scene. With nothing left to run, the Director asks for its own purge
    // instead of lining up a switch.
    director->popScene();
    EXPECT_TRUE(director->isPurgeRequested());
}

TEST_F(DirectorTest, SceneDroppedBeforeItsSwitchStaysValid)
{
    Scene* first = makeScene("first");
    director->runWithScene(first);
    director->setNextScene();
    director->pushScene(makeScene("second"));
    // Popped before any frame switched to it, and the pool drained meanwhile.
    director->popScene();
    // Neither the stack nor the pool holds "second" any more, so a switch that still relied on a
    // bare pointer to it would touch a freed scene.
    drainPool();
    director->setNextScene();
    EXPECT_EQ(director->getRunningScene(), first);

    // Replaced before its switch: dropped, never entered.
    log.clear();
    director->replaceScene(makeScene("third"));
    director->replaceScene(makeScene("fourth"));
    drainPool();
    director->setNextScene();
    // "third" is cleaned up when "fourth" takes its place, ahead of the switch. It has no exit
    // entries because it was not entered, and "first" leaves just once.
    EXPECT_EQ(log,
        (std::vector<std::string>{"third.cleanup", "first.exitStart", "first.exit", "first.cleanup", "fourth.enter",
            "fourth.finish"}));
}

} // namespace

namespace {

TEST(DirectorServicesTest, OwnsTheTextureCacheOnItsSchedulerAndAppliesTextureSettings)
{
    // The texture setting is applied while a Director is being created, so an existing one has to
    // go before the value is set.
    engine::Director::destroyInstance();
    // Starts from a format that differs from the configured one, so the change to RGBA4444 can be
    // seen.
    engine::Texture2D::setDefaultAlphaPixelFormat(engine::Texture2D::PixelFormat::AUTO);
    engine::Configuration::getInstance()->setValue("engine.texture.pixel_format_for_png", engine::Variant("rgba4444"));
    Director* director = Director::getInstance();
    ASSERT_NE(director->getTextureCache(), nullptr);
    EXPECT_EQ(director->getTextureCache(), engine::TextureCache::getInstance());
    EXPECT_EQ(director->getTextureCache()->getScheduler(), director->getScheduler());
    EXPECT_EQ(engine::Texture2D::getDefaultAlphaPixelFormat(), engine::Texture2D::PixelFormat::RGBA4444);

    // The cache goes with its Director: no collector left on a freed Scheduler.
    Director::destroyInstance();
    // Destroying the Director may leave objects waiting in the release pool; clearing it lets them
    // go before the cache is examined.
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    engine::TextureCache* fresh = engine::TextureCache::getInstance();
    // With no Director around, the cache is created on its own and has no scheduler. It is
    // destroyed again below so that the next Director does not meet it.
    EXPECT_EQ(fresh->getScheduler(), nullptr);
    engine::TextureCache::destroyInstance();

    // An unknown text leaves the format as it was; the default is RGBA8888.
    engine::Configuration::getInstance()->setValue("engine.texture.pixel_format_for_png", engine::Variant("bgr"));
    Director::getInstance();
    EXPECT_EQ(engine::Texture2D::getDefaultAlphaPixelFormat(), engine::Texture2D::PixelFormat::RGBA4444);
    Director::destroyInstance();
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    Director::getInstance();
    // Had "bgr" still been set, the format would have stayed RGBA4444 as above. The default shows
    // that the setting did not outlast the Director destroyed in between.
    EXPECT_EQ(engine::Texture2D::getDefaultAlphaPixelFormat(), engine::Texture2D::PixelFormat::RGBA8888);
    Director::destroyInstance();
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    // The format is static, so it is put back for the tests that follow.
    engine::Texture2D::setDefaultAlphaPixelFormat(engine::Texture2D::PixelFormat::AUTO);
}

} // namespace
