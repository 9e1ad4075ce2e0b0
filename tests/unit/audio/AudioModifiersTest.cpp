/*
 * Checks that gain, pan, pitch and volume follow a modifier's curve as its progress runs from 0 to
 * 1. The first test fixes the numbers of SndFloatInterpolator alone, and the next ones pass a
 * progress straight to modify() and read the result back from the sound source, the sound engine
 * or the music source. No clock is involved, so each value is exact up to float rounding. The last
 * test covers a group that hands mute and enable switches down to its members. Objects from the
 * create() calls stay valid until ReleasePoolStack is destroyed, so several tests destroy it
 * themselves before checking or dropping references.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/ios/SndAudioInterruptTargetGroup.h"
#include "engine/audio/ios/SndFloatInterpolator.h"
#include "engine/audio/ios/SndLongAudioSource.h"
#include "engine/audio/ios/SndLongAudioSourceFader.h"
#include "engine/audio/ios/SndSoundEngineFader.h"
#include "engine/audio/ios/SndSoundSource.h"
#include "engine/audio/ios/SndSoundSourceFader.h"
#include "engine/audio/ios/SndSoundSourcePanner.h"
#include "engine/audio/ios/SndSoundSourcePitchBender.h"
#include "tests/unit/audio/SoundEngineFixture.h"

namespace {

using audio::SndFloatInterpolator;
using audiotest::SoundEngineTest;

TEST(SndFloatInterpolator, CurvesFromStartToEnd)
{
    // Each row gives a curve type, its two ends, a progress t and the expected value. The S-curve
    // is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625, and from 2 to 0 it gives 2 - 2 x
    // 0.15625 = 1.6875. The rising exponential is 2^(10(t-1)) - 0.001, so 0.03125 - 0.001 =
    // 0.03025 at the middle, with both ends met exactly. The falling one is 2^(-10t), 0.03125 at
    // the middle. A progress of 1.7 counts as 1, and the unknown type 7 gives 0 until the end,
    // then the end value.
    const struct {
        int type;
        float start;
        float end;
        float t;
        float value;
    } cases[] = {
        {SndFloatInterpolator::kLinear, 1.0f, 0.0f, 0.25f, 0.75f},
        {SndFloatInterpolator::kLinear, 1.0f, 0.0f, 1.7f, 0.0f},
        {SndFloatInterpolator::kLinear, 0.2f, 0.6f, 0.5f, 0.4f},
        {SndFloatInterpolator::kSCurve, 0.0f, 1.0f, 0.5f, 0.5f},
        {SndFloatInterpolator::kSCurve, 0.0f, 1.0f, 0.25f, 0.15625f},
        {SndFloatInterpolator::kSCurve, 2.0f, 0.0f, 0.25f, 1.6875f},
        {SndFloatInterpolator::kExponential, 0.0f, 1.0f, 0.0f, 0.0f},
        {SndFloatInterpolator::kExponential, 0.0f, 1.0f, 0.5f, 0.030250f},
        {SndFloatInterpolator::kExponential, 0.0f, 1.0f, 0.999f, 0.992093f},
        {SndFloatInterpolator::kExponential, 0.0f, 1.0f, 1.0f, 1.0f},
        {SndFloatInterpolator::kExponential, 1.0f, 0.0f, 0.5f, 0.03125f},
        {SndFloatInterpolator::kExponential, 1.0f, 0.0f, 0.0f, 1.0f},
        {SndFloatInterpolator::kExponential, 0.5f, 0.5f, 0.3f, 0.5f},
        {7, 0.2f, 0.8f, 0.5f, 0.0f},
        {7, 0.2f, 0.8f, 1.0f, 0.8f},
    };
    for (const auto& item : cases) {
        const SndFloatInterpolator curve(item.type, item.start, item.end);
        EXPECT_NEAR(curve.interpolate(item.t), item.value, 1e-6f)
            << "type " << item.type << " " << item.start << "->" << item.end << " at " << item.t;
    }
}

TEST_F(SoundEngineTest, ASourceFaderSetsTheEndGainThenStopsTheSource)
{
    ASSERT_TRUE(loadTone(0));
    audio::SndSoundSource* source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    audio::SndSoundSourceFader* fader = audio::SndSoundSourceFader::create(source, 0, 1.0f, 0.0f);
    ASSERT_NE(fader, nullptr);
    fader->setStopTargetWhenComplete(true);
    ASSERT_TRUE(source->play());

    // A quarter of the way from 1.0 to 0.0 is 0.75. The stop flag must not act before the progress
    // reaches 1.
    fader->modify(0.25f);
    EXPECT_FLOAT_EQ(source->gain(), 0.75f);
    EXPECT_TRUE(source->isPlaying());
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(source->gain(), 0.0f);
    EXPECT_FALSE(source->isPlaying());

    // Without the flag the end leaves the source playing.
    fader->setStopTargetWhenComplete(false);
    // The same fader is used again with a new end. A progress of 2.0 lands on 0.4 and does not run
    // past it.
    fader->setEndValue(0.4f);
    ASSERT_TRUE(source->play());
    fader->modify(2.0f);
    EXPECT_FLOAT_EQ(source->gain(), 0.4f);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(SoundEngineTest, PanPitchAndMasterGainModifiers)
{
    ASSERT_TRUE(loadTone(0));
    audio::SndSoundSource* source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    audio::SndSoundSourcePanner* panner = audio::SndSoundSourcePanner::create(source, 0, -1.0f, 1.0f);
    // Three quarters of the way from -1 to 1: -1 + 0.75 x 2 = 0.5.
    panner->modify(0.75f);
    EXPECT_FLOAT_EQ(source->pan(), 0.5f);

    audio::SndSoundSourcePitchBender* bender = audio::SndSoundSourcePitchBender::create(source, 0, 1.0f, 2.0f);
    // The new start replaces the 1.0 given to create(), and progress 0 yields exactly the start.
    bender->setStartValue(0.5f);
    EXPECT_FLOAT_EQ(bender->startValue(), 0.5f);
    bender->modify(0.0f);
    EXPECT_FLOAT_EQ(source->pitch(), 0.5f);

    const uint32_t playing = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    audio::SndSoundEngineFader* fader = audio::SndSoundEngineFader::create(engine, 1, 1.0f, 0.0f);
    EXPECT_EQ(fader->interpolationType(), 1);
    // On the engine's fader the flag reaches the sounds themselves: the one started above has
    // stopped once the master gain arrives at 0.
    fader->setStopTargetWhenComplete(true);
    fader->modify(0.5f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.0f);
    EXPECT_FALSE(isPlaying(playing));
}

TEST_F(SoundEngineTest, AModifierKeepsItsTargetAlive)
{
    // Counts are compared with the one at the start, because the fixture and the engine may hold
    // references of their own.
    const unsigned int before = engine->getReferenceCount();
    audio::SndSoundEngineFader* fader = audio::SndSoundEngineFader::create(engine, 0, 0.2f, 0.8f);
    EXPECT_EQ(engine->getReferenceCount(), before + 1);
    EXPECT_FLOAT_EQ(fader->endValue(), 0.8f);
    EXPECT_EQ(fader->target(), engine);
    // The pool held the only reference to the fader, so this deletes it and the engine's count
    // falls back. The fader pointer must not be used from here on.
    engine::ReleasePoolStack::destroyInstance();
    EXPECT_EQ(engine->getReferenceCount(), before);
    // Without a target there is nothing to modify, and create() answers null.
    EXPECT_EQ(audio::SndSoundEngineFader::create(nullptr, 0, 0.0f, 1.0f), nullptr);
}

TEST(SndLongAudioSourceFader, FadesTheKeptVolumeAndPausesAtTheEnd)
{
    // No file is loaded, so the volume read below is the one the source keeps for itself, not that
    // of a player.
    audio::SndLongAudioSource* music = audio::SndLongAudioSource::create();
    audio::SndLongAudioSourceFader* fader = audio::SndLongAudioSourceFader::create(music, 0, 1.0f, 0.0f);
    fader->setStopTargetWhenComplete(true);
    fader->modify(0.5f);
    EXPECT_FLOAT_EQ(music->volume(), 0.5f);
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(music->volume(), 0.0f);
    EXPECT_TRUE(music->paused());
    // The pool goes first, taking the fader with it, and only then does the test drop its own
    // reference to the music source.
    engine::ReleasePoolStack::destroyInstance();
    music->release();
}

// Records every switch it is given.
class RecordingTarget : public audio::SndAudioInterruptProtocol {
public:
    // The log is borrowed and must outlive the target. Sharing one log between targets shows the
    // order of calls across them.
    explicit RecordingTarget(std::vector<std::string>* log, const char* name)
        : _log(log)
        , _name(name)
    {
    }
    bool mute() const override { return _mute; }
    void setMute(bool mute) override
    {
        _mute = mute;
        _log->push_back(_name + (mute ? " mute" : " unmute"));
    }
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override
    {
        _enabled = enabled;
        _log->push_back(_name + (enabled ? " enable" : " disable"));
    }

private:
    std::vector<std::string>* _log;
    std::string _name;
    bool _mute = false;
    bool _enabled = true;
};

TEST(SndAudioInterruptTargetGroup, PassesChangesToEveryMemberInOrder)
{
    std::vector<std::string> log;
    auto* first = new RecordingTarget(&log, "a");
    auto* second = new RecordingTarget(&log, "b");
    audio::SndAudioInterruptTargetGroup* group = audio::SndAudioInterruptTargetGroup::create();
    audio::SndAudioInterruptTargetGroup* nested = audio::SndAudioInterruptTargetGroup::create();
    group->addAudioInterruptTarget(first);
    // The group is muted before the nested group joins. The nested group takes that value on
    // joining and passes it on to the second target, which is why that one ends up muted without a
    // direct call.
    group->setMute(true);
    // A member added later takes the group's values.
    group->addAudioInterruptTarget(nested);
    nested->addAudioInterruptTarget(second);
    EXPECT_TRUE(second->mute());
    log.clear();

    // Setting the value the group already has reaches no member, so the log stays empty.
    group->setMute(true);
    EXPECT_TRUE(log.empty());
    group->setMute(false);
    group->setEnabled(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a unmute", "b unmute", "a disable", "b disable"}));

    group->removeAudioInterruptTarget(first);
    log.clear();
    group->setEnabled(true);
    EXPECT_EQ(log, (std::vector<std::string>{"b enable"}));
    // The first target is back to the test's own reference, while the second is held by the test
    // and by the nested group.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    // Destroying the pool frees both groups, and the nested one lets go of the second target. The
    // releases after it then drop the last references.
    engine::ReleasePoolStack::destroyInstance();
    first->release();
    second->release();
}

} // namespace
