/*
 * Tests the ease actions, which wrap an inner interval action and bend the time it receives. A
 * RecordingAction serves as the inner action and logs each time it is given, so a test reads the
 * eased time back from the log and compares it with the matching function in EasingCurves. The
 * tests also check what reverse() and clone() do to the ease class, its parameters and the inner
 * action, and that a missing inner action or reverse yields null. Actions are autoreleased, and
 * the fixture destroys the pool stack after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "RecordingAction.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/EaseBackIn.h"
#include "engine/scene/EaseBackInOut.h"
#include "engine/scene/EaseBackOut.h"
#include "engine/scene/EaseBezierAction.h"
#include "engine/scene/EaseBounceIn.h"
#include "engine/scene/EaseBounceInOut.h"
#include "engine/scene/EaseBounceOut.h"
#include "engine/scene/EaseCircleActionIn.h"
#include "engine/scene/EaseCircleActionInOut.h"
#include "engine/scene/EaseCircleActionOut.h"
#include "engine/scene/EaseCubicActionIn.h"
#include "engine/scene/EaseCubicActionInOut.h"
#include "engine/scene/EaseCubicActionOut.h"
#include "engine/scene/EaseElasticIn.h"
#include "engine/scene/EaseElasticInOut.h"
#include "engine/scene/EaseElasticOut.h"
#include "engine/scene/EaseExponentialIn.h"
#include "engine/scene/EaseExponentialInOut.h"
#include "engine/scene/EaseExponentialOut.h"
#include "engine/scene/EaseIn.h"
#include "engine/scene/EaseOut.h"
#include "engine/scene/EaseQuadraticActionIn.h"
#include "engine/scene/EaseQuadraticActionInOut.h"
#include "engine/scene/EaseQuadraticActionOut.h"
#include "engine/scene/EaseQuarticActionIn.h"
#include "engine/scene/EaseQuarticActionInOut.h"
#include "engine/scene/EaseQuarticActionOut.h"
#include "engine/scene/EaseQuinticActionIn.h"
#include "engine/scene/EaseQuinticActionInOut.h"
#include "engine/scene/EaseQuinticActionOut.h"
#include "engine/scene/EaseSineIn.h"
#include "engine/scene/EaseSineInOut.h"
#include "engine/scene/EaseSineOut.h"
#include "engine/scene/EasingCurves.h"
#include "engine/scene/Repeat.h"
#include "engine/scene/RepeatForever.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Spawn.h"

using namespace engine;
using testsupport::RecordingAction;
using Log = std::vector<std::string>;

namespace {

class EaseActionsTest : public ::testing::Test {
protected:
    // Destroying the pool stack releases the autoreleased actions, so nothing created in one test
    // stays alive into the next.
    void TearDown() override { ReleasePoolStack::destroyInstance(); }

    // The duration of 2 differs from 1, so the duration check in the table test shows that an ease
    // takes over its inner action's length.
    RecordingAction* inner(const std::string& name = "a") { return RecordingAction::create(2.0f, &log, name); }

    // The time the ease passes to its inner action for ease time t.
    float easedAt(ActionEase* ease, float t)
    {
        // Starting first puts a start entry into the log; clearing it leaves the update entry as
        // the one to read.
        ease->startWithTarget(nullptr);
        log.clear();
        ease->update(t);
        // An entry looks like "a 0.25", and the text after the first space is parsed. The name
        // must therefore contain no space. The number went through %g text with six significant
        // digits, which limits how exact a comparison can be.
        return std::stof(log.back().substr(log.back().find(' ') + 1));
    }

    Log log;
};

// One table row: how to build the ease, which curve it should follow and which class its reverse
// should have.
struct EaseCase {
    const char* name;
    // The lambdas return pointers to different ease classes; std::function converts them to the
    // common base pointer.
    std::function<ActionEase*(ActionInterval*)> make;
    float (*curve)(float);
    // Held by reference because type_info cannot be copied. The objects behind typeid live until
    // the program ends, so the reference stays valid.
    const std::type_info& reverseType;
};

// Stands for the property actions that have no way back.
class NoReverseAction : public ActionInterval {
public:
    static NoReverseAction* create()
    {
        auto* action = new NoReverseAction();
        action->initWithDuration(1.0f);
        action->autorelease();
        return action;
    }
    // Building a new action is a full copy here, because the fixed duration of 1 is the only thing
    // create() sets.
    NoReverseAction* clone() const override { return create(); }
    NoReverseAction* reverse() const override { return nullptr; }
};

// Gives the stepping test the expected float, which it formats with %g to match the text in the
// log.
float sineOutCurve(float t)
{
    return EasingCurves::sineEaseOut(t);
}

TEST_F(EaseActionsTest, EachEasePassesItsCurveAndReversesToTheListedClass)
{
    using namespace EasingCurves;
    // Two reverse rules appear in the table. Exponential, sine, bounce and back eases swap In and
    // Out, while the quadratic, quartic, quintic, circular and cubic ones return their own class.
    // Every InOut ease reverses to itself. Eases that take a rate, period or control values are
    // tested separately below.
    const EaseCase cases[] = {
        {"ExpoIn", [](ActionInterval* a) { return EaseExponentialIn::create(a); }, expoEaseIn,
            typeid(EaseExponentialOut)},
        {"ExpoOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); }, expoEaseOut,
            typeid(EaseExponentialIn)},
        {"ExpoInOut", [](ActionInterval* a) { return EaseExponentialInOut::create(a); }, expoEaseInOut,
            typeid(EaseExponentialInOut)},
        {"SineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, sineEaseIn, typeid(EaseSineOut)},
        {"SineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, sineEaseOut, typeid(EaseSineIn)},
        {"SineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }, sineEaseInOut, typeid(EaseSineInOut)},
        {"BounceIn", [](ActionInterval* a) { return EaseBounceIn::create(a); }, bounceEaseIn, typeid(EaseBounceOut)},
        {"BounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }, bounceEaseOut, typeid(EaseBounceIn)},
        {"BounceInOut", [](ActionInterval* a) { return EaseBounceInOut::create(a); }, bounceEaseInOut,
            typeid(EaseBounceInOut)},
        {"BackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }, backEaseIn, typeid(EaseBackOut)},
        {"BackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, backEaseOut, typeid(EaseBackIn)},
        {"BackInOut", [](ActionInterval* a) { return EaseBackInOut::create(a); }, backEaseInOut, typeid(EaseBackInOut)},
        {"QuadIn", [](ActionInterval* a) { return EaseQuadraticActionIn::create(a); }, quadraticIn,
            typeid(EaseQuadraticActionIn)},
        {"QuadOut", [](ActionInterval* a) { return EaseQuadraticActionOut::create(a); }, quadraticOut,
            typeid(EaseQuadraticActionOut)},
        {"QuadInOut", [](ActionInterval* a) { return EaseQuadraticActionInOut::create(a); }, quadraticInOut,
            typeid(EaseQuadraticActionInOut)},
        {"QuartIn", [](ActionInterval* a) { return EaseQuarticActionIn::create(a); }, quartEaseIn,
            typeid(EaseQuarticActionIn)},
        {"QuartOut", [](ActionInterval* a) { return EaseQuarticActionOut::create(a); }, quartEaseOut,
            typeid(EaseQuarticActionOut)},
        {"QuartInOut", [](ActionInterval* a) { return EaseQuarticActionInOut::create(a); }, quartEaseInOut,
            typeid(EaseQuarticActionInOut)},
        {"QuintIn", [](ActionInterval* a) { return EaseQuinticActionIn::create(a); }, quintEaseIn,
            typeid(EaseQuinticActionIn)},
        {"QuintOut", [](ActionInterval* a) { return EaseQuinticActionOut::create(a); }, quintEaseOut,
            typeid(EaseQuinticActionOut)},
        {"QuintInOut", [](ActionInterval* a) { return EaseQuinticActionInOut::create(a); }, quintEaseInOut,
            typeid(EaseQuinticActionInOut)},
        {"CircIn", [](ActionInterval* a) { return EaseCircleActionIn::create(a); }, circEaseIn,
            typeid(EaseCircleActionIn)},
        {"CircOut", [](ActionInterval* a) { return EaseCircleActionOut::create(a); }, circEaseOut,
            typeid(EaseCircleActionOut)},
        {"CircInOut", [](ActionInterval* a) { return EaseCircleActionInOut::create(a); }, circEaseInOut,
            typeid(EaseCircleActionInOut)},
        {"CubicIn", [](ActionInterval* a) { return EaseCubicActionIn::create(a); }, cubicEaseIn,
            typeid(EaseCubicActionIn)},
        {"CubicOut", [](ActionInterval* a) { return EaseCubicActionOut::create(a); }, cubicEaseOut,
            typeid(EaseCubicActionOut)},
        {"CubicInOut", [](ActionInterval* a) { return EaseCubicActionInOut::create(a); }, cubicEaseInOut,
            typeid(EaseCubicActionInOut)},
    };
    for (const EaseCase& c : cases) {
        ActionEase* ease = c.make(inner());
        // An assertion rather than an expectation, since the lines below dereference the pointer.
        ASSERT_NE(ease, nullptr) << c.name;
        EXPECT_FLOAT_EQ(ease->getDuration(), 2.0f) << c.name;
        // The samples lie inside the range, on both sides of the middle and on it, where the InOut
        // curves change from one half to the other.
        for (float t : {0.2f, 0.5f, 0.9f}) {
            EXPECT_NEAR(easedAt(ease, t), c.curve(t), 1e-5f) << c.name << " at " << t;
        }
        ActionEase* reversed = ease->reverse();
        ASSERT_NE(reversed, nullptr) << c.name;
        // typeid on the dereferenced pointer gives the dynamic class, not ActionEase.
        EXPECT_EQ(typeid(*reversed), c.reverseType) << c.name;
        // The mark after the name shows that the inner action was reversed too, not merely wrapped
        // in another ease.
        EXPECT_EQ(static_cast<RecordingAction*>(reversed->getInnerAction())->name(), "a'") << c.name;
        ActionEase* copy = ease->clone();
        EXPECT_EQ(typeid(*copy), typeid(*ease)) << c.name;
        // A clone needs its own inner action; sharing one would let two running eases drive the
        // same state.
        EXPECT_NE(copy->getInnerAction(), ease->getInnerAction()) << c.name;
    }
}

TEST_F(EaseActionsTest, RateAndPeriodCarryIntoCloneAndReverse)
{
    auto* easeIn = EaseIn::create(inner(), 2.0f);
    // The time is raised to the rate: 0.5 to the power of 2 is 0.25.
    EXPECT_NEAR(easedAt(easeIn, 0.5f), 0.25f, 1e-6f);
    auto* reversedIn = static_cast<EaseIn*>(easeIn->reverse());
    EXPECT_EQ(typeid(*reversedIn), typeid(EaseIn));
    // The reverse keeps the class and inverts the rate, so 2 becomes 1 / 2 = 0.5. The clone keeps
    // 2.
    EXPECT_FLOAT_EQ(reversedIn->getRate(), 0.5f);
    EXPECT_FLOAT_EQ(easeIn->clone()->getRate(), 2.0f);

    auto* easeOut = EaseOut::create(inner(), 2.0f);
    // EaseOut uses the inverse exponent: 0.25 to the power of 1 / 2 is 0.5.
    EXPECT_NEAR(easedAt(easeOut, 0.25f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(static_cast<EaseOut*>(easeOut->reverse())->getRate(), 0.5f);

    auto* elastic = EaseElasticOut::create(inner());
    // No period was passed, so this is the default, and the reverse must carry it over while
    // changing Out to In.
    EXPECT_FLOAT_EQ(elastic->getPeriod(), 0.3f);
    auto* elasticBack = elastic->reverse();
    EXPECT_EQ(typeid(*elasticBack), typeid(EaseElasticIn));
    EXPECT_FLOAT_EQ(static_cast<EaseElastic*>(elasticBack)->getPeriod(), 0.3f);

    // A period other than the default shows that clone and reverse copy the value instead of
    // falling back to 0.3.
    auto* wide = EaseElasticInOut::create(inner(), 0.6f);
    EXPECT_NEAR(easedAt(wide, 0.3f), EasingCurves::elasticEaseInOut(0.3f, 0.6f), 1e-6f);
    EXPECT_FLOAT_EQ(static_cast<EaseElastic*>(wide->clone())->getPeriod(), 0.6f);
    EXPECT_FLOAT_EQ(static_cast<EaseElastic*>(wide->reverse())->getPeriod(), 0.6f);
}

TEST_F(EaseActionsTest, BezierEaseUsesItsControlValuesAndReversesThem)
{
    auto* bezier = EaseBezierAction::create(inner());
    // Before any parameters the curve is a straight line.
    EXPECT_NEAR(easedAt(bezier, 0.3f), 0.3f, 1e-6f);
    bezier->setBezierParameters(0.0f, 0.0f, 1.0f, 1.0f);
    // With these control values the curve is 3t²(1 - t) + t³. At 0.5 that is 0.375 + 0.125 = 0.5,
    // and at 0.25 it is 0.140625 + 0.015625 = 0.15625.
    EXPECT_FLOAT_EQ(easedAt(bezier, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(easedAt(bezier, 0.25f), EasingCurves::bezierValue(0, 0, 1, 1, 0.25f));

    auto* reversed = static_cast<EaseBezierAction*>(bezier->reverse());
    // Reversing turns the order of the control values round to 1, 1, 0, 0, so the eased time runs
    // from 1 down to 0.
    EXPECT_FLOAT_EQ(easedAt(reversed, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(easedAt(reversed, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(easedAt(bezier->clone(), 0.25f), EasingCurves::bezierValue(0, 0, 1, 1, 0.25f));
}

TEST_F(EaseActionsTest, EaseIsSteppedAndOnlyUpdatesItsInnerAction)
{
    auto* ease = EaseSineOut::create(RecordingAction::create(1.0f, &log, "a"));
    ease->startWithTarget(nullptr);
    // The first step delivers time 0 and drops its 0.1. The second brings the elapsed time to 0.5
    // of 1, and the inner action gets the sine-out value of that.
    ease->step(0.1f);
    ease->step(0.5f);
    EXPECT_EQ(log, (Log{"a start", "a 0", engine::formatString("a %g", sineOutCurve(0.5f))}));
    ease->step(0.5f);
    EXPECT_TRUE(ease->isDone());
    // The ease calls update() on its inner action and not step(), so the inner action's own clock
    // never moves. Completion has to be asked of the ease.
    EXPECT_FALSE(static_cast<ActionInterval*>(ease->getInnerAction())->isDone());
    // The stop is passed on, so the inner action can finish its own work.
    ease->stop();
    EXPECT_EQ(log.back(), "a stop");
}

TEST_F(EaseActionsTest, NullInnerOrMissingReverseGivesNullInsteadOfACrash)
{
    EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
    EXPECT_EQ(EaseBezierAction::create(nullptr), nullptr);
    EXPECT_EQ(EaseIn::create(nullptr, 2.0f), nullptr);

    // Neither a container nor an ease around an action without reverse can be reversed.
    auto* sequence = Sequence::create(DelayTime::create(1.0f), NoReverseAction::create());
    ASSERT_NE(sequence, nullptr);
    // A composite needs the reverse of each part, so one part without a reverse makes the whole
    // irreversible. The checks below repeat this for eases, spawns and both repeats.
    EXPECT_EQ(sequence->reverse(), nullptr);
    EXPECT_EQ(EaseSineIn::create(sequence)->reverse(), nullptr);
    EXPECT_EQ(EaseIn::create(NoReverseAction::create(), 2.0f)->reverse(), nullptr);
    EXPECT_EQ(Spawn::create(NoReverseAction::create(), DelayTime::create(1.0f))->reverse(), nullptr);
    EXPECT_EQ(RepeatForever::create(NoReverseAction::create())->reverse(), nullptr);
    EXPECT_EQ(Repeat::create(NoReverseAction::create(), 2)->reverse(), nullptr);
    // The two-action factory refuses a null part, unlike the list form, where a null merely ends
    // the list.
    EXPECT_EQ(Sequence::createWithTwoActions(DelayTime::create(1.0f), nullptr), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
}

} // namespace
