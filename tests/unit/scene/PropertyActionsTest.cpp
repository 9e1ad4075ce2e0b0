/*
 * Runs actions that change a node's position, rotation, scale, opacity, colour and visibility, and
 * compares the node with values worked out by hand. No real clock is involved: the fixture starts
 * an action on its node and then drives the Director's ActionManager with chosen time steps, so a
 * test can stop halfway, read or disturb the node, and go on. State carries over within a test, as
 * later actions start from where earlier ones left the node and an unfinished action keeps
 * running. Several tests also look at reverse(), which returns nullptr for some of the absolute
 * actions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/director/Director.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/BezierBy.h"
#include "engine/scene/BezierTo.h"
#include "engine/scene/CallFuncN.h"
#include "engine/scene/EaseBackIn.h"
#include "engine/scene/EaseBackOut.h"
#include "engine/scene/EaseExponentialIn.h"
#include "engine/scene/EaseSineOut.h"
#include "engine/scene/FadeIn.h"
#include "engine/scene/FadeOut.h"
#include "engine/scene/FadeTo.h"
#include "engine/scene/Hide.h"
#include "engine/scene/MoveBy.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/Node.h"
#include "engine/scene/RotateBy.h"
#include "engine/scene/RotateTo.h"
#include "engine/scene/ScaleBy.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Show.h"
#include "engine/scene/Spawn.h"
#include "engine/scene/TintBy.h"
#include "engine/scene/TintTo.h"
#include "engine/scene/__CCCallFuncND.h"

using namespace engine;

namespace {

class PropertyActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        node = Node::create();
        // The test keeps a reference of its own, because some tests clear the release pool while
        // they still use the node.
        node->retain();
        // The node is in no scene that would enter it, so this is done by hand before actions are
        // run on it.
        node->onEnter();
    }
    void TearDown() override
    {
        // The node is released while the Director and its action manager still exist; then the
        // singletons go, so that the next test starts with new ones.
        node->release();
        Director::destroyInstance();
        ReleasePoolStack::destroyInstance();
    }

    // Runs the action on the node through the manager: a first tick, then the steps.
    void run(Action* action, std::initializer_list<float> steps)
    {
        node->runAction(action);
        // The first tick carries no time, so the steps that follow add up to the action's
        // duration. It is also enough to carry out instant actions such as Hide, which are run
        // with an empty list of steps.
        frame(0.0f);
        for (float dt : steps) {
            frame(dt);
        }
    }
    // Advances all actions the manager holds, not just the latest, so actions still running from
    // an earlier call move on too.
    static void frame(float dt) { Director::getInstance()->getActionManager()->update(dt); }

    Node* node = nullptr;
};

TEST_F(PropertyActionsTest, MovesAddUp)
{
    // Started without a tick, so both moves get their first tick in the run below and end
    // together. Each adds its own change to the position instead of overwriting the other's.
    node->runAction(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    run(MoveBy::create(1.0f, Vec2(0.0f, 100.0f)), {0.5f, 0.5f});
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 100.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(PropertyActionsTest, MoveToShiftedMidFlightKeepsTheShift)
{
    run(MoveTo::create(1.0f, Vec2(100.0f, 50.0f)), {0.5f});
    // Halfway the node is at (50, 25) and the shift makes x 60. The second half adds another 50,
    // giving 110 and not the target of 100.
    node->setPosition(node->getPositionX() + 10.0f, node->getPositionY());
    frame(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 110.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 50.0f);
}

// The reverse is built from the offset found when the action last started. Before any start that
// offset is zero, so the early reverse moves nothing; after the run from the origin it is (30,
// 40), and the reverse leads back.
TEST_F(PropertyActionsTest, MoveToReverseUsesTheOffsetOfItsLastStart)
{
    auto* moveTo = MoveTo::create(1.0f, Vec2(30.0f, 40.0f));
    auto* before = moveTo->reverse();
    run(before, {1.0f});
    EXPECT_EQ(node->getPosition(), Vec2::ZERO);

    run(moveTo, {1.0f});
    run(moveTo->reverse(), {1.0f});
    EXPECT_NEAR(node->getPositionX(), 0.0f, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 0.0f, 1e-4f);
}

TEST_F(PropertyActionsTest, BezierPaths)
{
    BezierConfig config{Vec2(100.0f, 0.0f), Vec2(50.0f, 100.0f), Vec2(50.0f, 100.0f)};
    node->setPosition(10.0f, 10.0f);
    // The end point comes first in the config, followed by the two control points, all absolute
    // here. At half time the weights are 1/8, 3/8, 3/8 and 1/8, so y is 0.25 x 10 + 0.75 x 110 =
    // 85.
    run(BezierTo::create(1.0f, BezierConfig{Vec2(110.0f, 10.0f), Vec2(60.0f, 110.0f), Vec2(60.0f, 110.0f)}), {0.5f});
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 85.0f);
    frame(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 110.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 10.0f);
    EXPECT_EQ(BezierTo::create(1.0f, config)->reverse(), nullptr);

    // A relative path and its reverse bring the node back.
    auto* by = BezierBy::create(1.0f, config);
    // The nullptr ends the variable argument list and must not be left out.
    run(Sequence::create(by, by->reverse(), nullptr), {1.0f, 1.0f});
    EXPECT_NEAR(node->getPositionX(), 110.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 10.0f, 1e-3f);
}

TEST_F(PropertyActionsTest, RotateToTakesTheShortWayOnce)
{
    struct Case {
        float from;
        float to;
        float end;
    };
    // A difference beyond 180 degrees is corrected by one full turn only. From 350 to 90 it is
    // -260, which becomes +100 and ends at 450; from 0 to 720 one turn still leaves 360. A start
    // of 730 is first reduced to 10, so the last case ends at 0.
    for (const Case& c : {Case{350.0f, 90.0f, 450.0f}, Case{-30.0f, 0.0f, 0.0f}, Case{0.0f, 720.0f, 360.0f},
             Case{720.0f + 10.0f, 0.0f, 0.0f}}) {
        node->setRotation(c.from);
        run(RotateTo::create(1.0f, c.to), {0.5f, 0.5f});
        EXPECT_FLOAT_EQ(node->getRotation(), c.end) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(RotateTo::create(1.0f, 10.0f)->reverse(), nullptr);
}

TEST_F(PropertyActionsTest, RotationSkewsDifferingAreAnimatedSeparately)
{
    node->setRotationSkewX(10.0f);
    node->setRotationSkewY(20.0f);
    run(RotateTo::create(1.0f, 90.0f), {1.0f});
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 90.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 90.0f);

    run(RotateBy::create(1.0f, 30.0f, -30.0f), {1.0f});
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 120.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 60.0f);
    // The offsets are given at creation, so this reverse needs no earlier start, unlike that of
    // MoveTo.
    run(RotateBy::create(1.0f, 30.0f, -30.0f)->reverse(), {1.0f});
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 90.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 90.0f);

    // The turns about x and y start at 0, so half of 10 and 20 is expected; z starts from the 90
    // degrees left above and is not compared.
    run(RotateBy::create(1.0f, Vec3(10.0f, 20.0f, 30.0f)), {0.5f});
    const Vec3 half = node->getRotation3D();
    EXPECT_FLOAT_EQ(half.x, 5.0f);
    EXPECT_FLOAT_EQ(half.y, 10.0f);
}

TEST_F(PropertyActionsTest, ScaleToAndScaleBy)
{
    // The form with two factors also drives z to 1, so this 5 does not survive.
    node->setScaleZ(5.0f);
    run(ScaleTo::create(1.0f, 2.0f, 3.0f), {1.0f});
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3.0f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 1.0f);
    EXPECT_EQ(ScaleTo::create(1.0f, 2.0f)->reverse(), nullptr);

    auto* by = ScaleBy::create(1.0f, 1.5f);
    run(by, {1.0f});
    EXPECT_FLOAT_EQ(node->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 4.5f);
    run(by->reverse(), {1.0f});
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3.0f);
    // The reverse scales by the reciprocal, which a factor of 0 does not have, so callers must be
    // ready for nullptr.
    EXPECT_EQ(ScaleBy::create(1.0f, 0.0f)->reverse(), nullptr);
}

// At scale 0 the node's transform has no inverse, and dividing by its zero determinant would give
// infinities or NaN. The conversion has to stay finite in that frame too.
TEST_F(PropertyActionsTest, CardFlipThroughZeroScaleKeepsPointConversionFinite)
{
    node->setContentSize(Size(40.0f, 60.0f));
    node->setPosition(100.0f, 100.0f);
    run(Sequence::create(ScaleTo::create(0.2f, 0.0f, 1.0f), ScaleTo::create(0.2f, 1.0f, 1.0f), nullptr), {});
    // The two halves last 0.4 seconds, or 24 frames; the other six run past the end.
    for (int i = 0; i < 30; ++i) {
        frame(1.0f / 60.0f);
        const Vec2 local = node->convertToNodeSpace(Vec2(110.0f, 120.0f));
        EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(local.y))
            << "frame " << i << " scale " << node->getScaleX();
    }
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f);
}

TEST_F(PropertyActionsTest, FadeToTruncatesAndOvershootSaturates)
{
    node->setOpacity(255);
    // Half of 255 is 127.5, and the fraction is dropped.
    run(FadeTo::create(1.0f, 0), {0.5f});
    EXPECT_EQ(node->getOpacity(), 127);
    EXPECT_EQ(FadeTo::create(1.0f, 0)->reverse(), nullptr);

    // Back eases overshoot both ends; the opacity holds at 255 and 0 instead of wrapping.
    node->stopAllActions();
    node->setOpacity(0);
    // At 0.7 the usual back ease is at about 1.08, which asks for an opacity near 275; wrapped
    // into a byte that would be 19.
    run(EaseBackOut::create(FadeTo::create(1.0f, 255)), {0.7f});
    EXPECT_EQ(node->getOpacity(), 255);
    frame(0.3f);
    EXPECT_EQ(node->getOpacity(), 255);

    node->setOpacity(255);
    run(EaseBackIn::create(FadeTo::create(1.0f, 0)), {0.3f});
    EXPECT_EQ(node->getOpacity(), 255);

    // The fade is only 0.3 seconds in and would go on writing the opacity beside the next one.
    node->stopAllActions();
    node->setOpacity(10);
    run(EaseBackIn::create(FadeTo::create(1.0f, 255)), {0.3f});
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(PropertyActionsTest, FadeInReverseReturnsToItsStartEvenAfterTheOriginalIsGone)
{
    node->setOpacity(100);
    auto* fadeIn = FadeIn::create(1.0f);
    run(fadeIn, {1.0f});
    EXPECT_EQ(node->getOpacity(), 255);

    FadeTo* back = fadeIn->reverse();
    // The reverse sits in the same pool as the FadeIn, so without this the clearing below would
    // free it as well. It has to carry the starting opacity of 100 itself, since the FadeIn is
    // then gone.
    back->retain();
    ReleasePoolStack::getInstance()->getCurrentPool()->clear(); // the FadeIn's last outside reference
    run(back, {0.5f, 0.5f});
    EXPECT_EQ(node->getOpacity(), 100);
    back->release();

    // Without a link the fades go all the way.
    run(FadeOut::create(1.0f), {1.0f});
    EXPECT_EQ(node->getOpacity(), 0);
    run(FadeIn::create(1.0f)->clone(), {1.0f});
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(PropertyActionsTest, SpawnedFadeInReversesIntoTheSecondSecond)
{
    node->setOpacity(0);
    // The fade is one second shorter than the move and is followed by a wait. In the reverse the
    // wait comes first: the opacity holds at 255 while the node returns to x 50, and the fade
    // fills the last second.
    auto* spawn = Spawn::create(MoveBy::create(2.0f, Vec2(100.0f, 0.0f)), FadeIn::create(1.0f), nullptr);
    run(spawn, {1.0f, 1.0f});
    EXPECT_EQ(node->getOpacity(), 255);
    run(spawn->reverse(), {1.0f});
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
    frame(0.5f);
    EXPECT_EQ(node->getOpacity(), 127);
    frame(0.5f);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(PropertyActionsTest, TintToAndTintBy)
{
    node->setColor(Color3B(255, 0, 0));
    run(TintTo::create(1.0f, 0, 0, 255), {0.5f});
    EXPECT_EQ(node->getColor(), Color3B(127, 0, 127));
    frame(0.5f);
    EXPECT_EQ(node->getColor(), Color3B(0, 0, 255));

    // Blue would reach 355 and is held at 255. The reverse then takes 100 from the held value, so
    // blue ends at 155 and not at the 255 it started from.
    run(TintBy::create(1.0f, 100, 50, 100), {1.0f});
    EXPECT_EQ(node->getColor(), Color3B(100, 50, 255));
    run(TintBy::create(1.0f, 100, 50, 100)->reverse(), {1.0f});
    EXPECT_EQ(node->getColor(), Color3B(0, 0, 155));
}

TEST_F(PropertyActionsTest, EasedMovesAndScales)
{
    // The sine of 45 degrees is about 0.7071, hence 70.71 of 100 at half time.
    run(EaseSineOut::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f))), {0.5f});
    EXPECT_NEAR(node->getPositionX(), 70.71f, 0.01f);

    node->setScale(0.0f);
    // The move above is only half done and finishes during these steps, which is why the position
    // is set again before the next move. At 0.75 the ease is past its goal, and the last step must
    // land exactly on 1.
    run(EaseBackOut::create(ScaleTo::create(1.0f, 1.0f)), {0.25f, 0.25f, 0.25f});
    EXPECT_GT(node->getScaleX(), 1.0f);
    frame(0.25f);
    EXPECT_EQ(node->getScaleX(), 1.0f);

    node->setPosition(0.0f, 0.0f);
    run(EaseExponentialIn::create(MoveBy::create(1.0f, Vec2(1000.0f, 0.0f))), {1.0f});
    // This ease ends at 0.999 instead of 1, so the move stops one unit short of 1000.
    EXPECT_NEAR(node->getPositionX(), 999.0f, 0.01f);
}

TEST_F(PropertyActionsTest, ShowHideAndNodeCallbacks)
{
    EXPECT_EQ(typeid(*Show::create()->reverse()), typeid(Hide));
    EXPECT_EQ(typeid(*Hide::create()->reverse()), typeid(Show));
    run(Hide::create(), {});
    EXPECT_FALSE(node->isVisible());
    run(Show::create(), {});
    EXPECT_TRUE(node->isVisible());

    int calls = 0;
    Node* seen = nullptr;
    run(Sequence::create(MoveTo::create(1.0f, Vec2(10.0f, 0.0f)), CallFuncN::create([&](Node* target) {
        ++calls;
        seen = target;
    }),
            nullptr),
        {0.5f});
    EXPECT_EQ(calls, 0);
    frame(0.5f);
    // One frame more than the sequence needs, to show that the callback does not run again.
    frame(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, node);
}

// Has to derive from Ref, since the callback retains its object and takes the method as a pointer
// to a member of the base.
class Receiver : public Ref {
public:
    void onDone(Node* target, void* data)
    {
        lastTarget = target;
        lastData = data;
    }
    Node* lastTarget = nullptr;
    void* lastData = nullptr;
};

TEST_F(PropertyActionsTest, MemberCallbackRetainsItsObjectInEveryCopy)
{
    auto* receiver = new Receiver();
    int datum = 0;
    auto* callback = __CCCallFuncND::create(receiver, static_cast<SEL_CallFuncND>(&Receiver::onDone), &datum);
    // One reference belongs to the test and one to the callback; the clone below takes a third of
    // its own.
    EXPECT_EQ(receiver->getReferenceCount(), 2u);
    auto* copy = callback->clone();
    EXPECT_EQ(receiver->getReferenceCount(), 3u);
    run(copy, {});
    EXPECT_EQ(receiver->lastTarget, node);
    EXPECT_EQ(receiver->lastData, &datum);
    // The copy has finished and left the manager, so the pool holds the last references to both
    // callbacks. Freeing them must return the receiver's count to the test's own.
    ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(receiver->getReferenceCount(), 1u);
    receiver->release();
}

} // namespace
