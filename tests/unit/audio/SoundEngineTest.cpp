/*
 * Drives the sound engine directly, without the facade, and compares its answers with the state
 * OpenAL reports for the same sources. Buffers are loaded first, then played by buffer id and
 * group, and the returned sound id is the handle for pausing, stopping and looking up the source.
 * Much of it concerns who owns a source: sources are taken over when a group is full, unless the
 * group is non-interruptible or the source has been handed out. The rest covers growth of the
 * buffer table, gain kept under mute, a lost context, loading on another thread and running with
 * no device.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include <AL/alc.h>

#include "engine/audio/ios/SndBufferLoadRequest.h"
#include "engine/audio/ios/SndSoundSource.h"
#include "engine/audio/ios/SndTypes.h"
#include "hostkit/AudioDevice.h"
#include "hostkit/NotificationCenter.h"
#include "tests/support/TempDir.h"
#include "tests/unit/audio/SoundEngineFixture.h"

namespace {

using audio::kSndNoSourceAvailable;
using audio::kSndSoundNotPlayed;
using audio::SndSoundEngine;
using audiotest::SoundEngineTest;

// Counts one notification while alive.
class NotificationCount {
public:
    explicit NotificationCount(const char* name)
    {
        // The observer is registered under this object's address and its callback writes to the
        // object, so the destructor must remove it before the memory goes.
        hostkit::NotificationCenter::defaultCenter().addObserver(this, name, [this] { ++count; });
    }
    ~NotificationCount() { hostkit::NotificationCenter::defaultCenter().removeObserver(this); }
    // Atomic, because the loading test polls the count while the loader thread may be raising it.
    std::atomic<int> count{0};
};

// Pins the starting state that later tests count from: 32 sources in group 0 and a buffer table of
// 64, which gives ids 0 to 63.
TEST_F(SoundEngineTest, StartsWithOneInterruptibleGroupOfThirtyTwoSources)
{
    EXPECT_EQ(engine->sourceTotal(), 32);
    EXPECT_EQ(engine->sourceGroupTotal(), 1);
    EXPECT_EQ(engine->bufferTotal(), 64);
    EXPECT_TRUE(engine->getGainWorks());
    EXPECT_TRUE(engine->enabled());
    EXPECT_FALSE(engine->mute());
    EXPECT_NE(engine->openALContext(), nullptr);
}

// With 32 sources looping, play 33 finds none free and takes the first one over. The new id has
// the same index in its low bits but differs above them, and that difference lets the engine
// recognise the old id as stale.
TEST_F(SoundEngineTest, TheThirtyThirdLoopTakesOverTheFirstSourceAndItsStaleIdStopsNothing)
{
    ASSERT_TRUE(loadTone(0));
    std::vector<uint32_t> ids;
    ALuint firstSource = 0;
    for (int i = 0; i < 33; ++i) {
        ids.push_back(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true));
        ASSERT_NE(ids.back(), kSndSoundNotPlayed);
        ASSERT_NE(ids.back(), kSndNoSourceAvailable);
        // The source has to be noted right after the first play, since ids[0] no longer leads to
        // any source once it is taken over.
        firstSource = i == 0 ? engine->sourceForSound(ids[0]) : firstSource;
    }
    EXPECT_EQ(engine->sourceForSound(ids[32]), firstSource);
    std::set<int> indices;
    for (int i = 0; i < 32; ++i) {
        indices.insert(sourceIndexOf(ids[static_cast<size_t>(i)]));
        // Looks at ids 1 to 32, which are all the loops but the one that lost its source.
        EXPECT_TRUE(isPlaying(ids[static_cast<size_t>(i + 1)])) << i + 1;
    }
    EXPECT_EQ(indices.size(), 32u);
    EXPECT_EQ(sourceIndexOf(ids[32]), sourceIndexOf(ids[0]));
    EXPECT_NE(ids[32], ids[0]);
    EXPECT_EQ(engine->sourceForSound(ids[0]), 0u);

    testing::internal::CaptureStdout();
    // Calls with a stale id are logged and ignored. Without that check they would stop or pause
    // the newer loop on the same source.
    engine->stopSound(ids[0]);
    engine->pauseSound(ids[0]);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no longer plays"), std::string::npos);
    EXPECT_TRUE(isPlaying(ids[32]));

    engine->stopSound(ids[32]);
    EXPECT_FALSE(isPlaying(ids[32]));
    EXPECT_TRUE(isPlaying(ids[1]));
}

TEST_F(SoundEngineTest, GroupsTakeConsecutiveSourcesAndAFullNonInterruptibleGroupRefuses)
{
    const int sizes[] = {8, 24};
    ASSERT_TRUE(engine->defineSourceGroups(sizes, 2));
    ASSERT_EQ(engine->sourceGroupTotal(), 2);
    ASSERT_TRUE(loadTone(3));
    // Group 0 has sources 0 to 7, so the first free one in group 1 is source 8.
    EXPECT_EQ(sourceIndexOf(engine->playSound(3, 1, 1.0f, 0.0f, 1.0f, false)), 8);

    engine->setSourceGroupNonInterruptible(0, true);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 8; ++i) {
        ids.push_back(engine->playSound(3, 0, 1.0f, 0.0f, 1.0f, true));
        EXPECT_EQ(sourceIndexOf(ids.back()), i);
    }
    // The ninth loop gets kSndNoSourceAvailable and not kSndSoundNotPlayed: the request was valid,
    // but no source could be given up for it.
    EXPECT_EQ(engine->playSound(3, 0, 1.0f, 0.0f, 1.0f, true), kSndNoSourceAvailable);
    for (const uint32_t id : ids) {
        EXPECT_TRUE(isPlaying(id));
    }
    // A stopped member is handed out again.
    engine->stopSound(ids[5]);
    EXPECT_EQ(sourceIndexOf(engine->playSound(3, 0, 1.0f, 0.0f, 1.0f, true)), 5);

    // ids[5] is stale by now, and isPlaying answers false for it because it has no source. The
    // other seven are false because the group was stopped.
    engine->stopSourceGroup(0);
    for (const uint32_t id : ids) {
        EXPECT_FALSE(isPlaying(id));
    }
}

TEST_F(SoundEngineTest, GroupDefinitionsThatCannotBeMetAreRefused)
{
    // In order: no groups, an empty group, one group above the 32 sources, a sum of 33 and a
    // negative size.
    const std::vector<std::vector<int>> refused = {{}, {0, 32}, {33}, {16, 16, 1}, {-1, 8}};
    for (const std::vector<int>& sizes : refused) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(engine->defineSourceGroups(sizes.data(), static_cast<int>(sizes.size())));
        EXPECT_NE(testing::internal::GetCapturedStdout().find("refused"), std::string::npos);
        // A refused definition leaves the existing single group in place.
        EXPECT_EQ(engine->sourceGroupTotal(), 1);
    }
    // The two numbers alone would fit, so it is the text entry that gets the whole list refused.
    // In the next list 28.0 shows that a floating-point size is accepted, and 4 + 28 uses all 32
    // sources.
    const engine::VariantVector numbers = {engine::Variant(4), engine::Variant("x"), engine::Variant(4)};
    EXPECT_FALSE(engine->defineSourceGroups(numbers));
    EXPECT_TRUE(engine->defineSourceGroups(engine::VariantVector{engine::Variant(4), engine::Variant(28.0)}));
    EXPECT_EQ(engine->sourceGroupTotal(), 2);
}

TEST_F(SoundEngineTest, BadGroupsAndBuffersAreNotPlayed)
{
    ASSERT_TRUE(loadTone(1));
    testing::internal::CaptureStdout();
    // Only group 0 exists, so groups 1 and -1 are both out of range. The calls after these use a
    // valid group with a buffer that is empty, negative or far past the table.
    EXPECT_EQ(engine->playSound(1, 1, 1.0f, 0.0f, 1.0f, false), kSndSoundNotPlayed);
    EXPECT_EQ(engine->playSound(1, -1, 1.0f, 0.0f, 1.0f, false), kSndSoundNotPlayed);
    EXPECT_EQ(engine->playSound(2, 0, 1.0f, 0.0f, 1.0f, false), kSndSoundNotPlayed);
    EXPECT_EQ(engine->playSound(-5, 0, 1.0f, 0.0f, 1.0f, false), kSndSoundNotPlayed);
    EXPECT_EQ(engine->playSound(100000, 0, 1.0f, 0.0f, 1.0f, false), kSndSoundNotPlayed);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("not loaded"), std::string::npos);
}

TEST_F(SoundEngineTest, BufferTableGrowsInStepsOfSixteenPastTheId)
{
    ASSERT_TRUE(loadTone(64, 100));
    // Id 64 is one past a table of 64, and one step of 16 makes 80. Id 100 then needs two more
    // steps, 96 and 112, before it fits.
    EXPECT_EQ(engine->bufferTotal(), 80);
    ASSERT_TRUE(loadTone(100, 100));
    EXPECT_EQ(engine->bufferTotal(), 112);
    EXPECT_TRUE(engine->validateBufferId(100));
    // Growing makes room but loads nothing, so id 99 lies inside the table and is still not valid.
    EXPECT_FALSE(engine->validateBufferId(99));

    SndSoundEngine* other = new SndSoundEngine();
    other->init();
    const std::vector<int16_t> samples(16, 0);
    // From 64 one step gives 80, whose last id is 79, so id 80 takes a second step to 96. This
    // guards the case where the id equals the new size.
    EXPECT_TRUE(other->loadBufferFromData(80, samples.data(), AL_FORMAT_MONO16, 32, 8000));
    EXPECT_EQ(other->bufferTotal(), 96);
    testing::internal::CaptureStdout();
    // The highest valid id is below kMaxBufferTotal, so an id equal to it is refused and the table
    // keeps its size.
    EXPECT_FALSE(
        other->loadBufferFromData(SndSoundEngine::kMaxBufferTotal, samples.data(), AL_FORMAT_MONO16, 32, 8000));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("refused to grow"), std::string::npos);
    EXPECT_EQ(other->bufferTotal(), 96);
    other->release();
}

// The duration is the size divided by rate, channels and bytes per sample: 176400 / (44100 * 2 *
// 2) is one second and 4000 / 8000 is half a second.
TEST_F(SoundEngineTest, DurationFollowsSizeRateAndFormat)
{
    const struct {
        ALenum format;
        ALsizei size;
        ALsizei rate;
        float seconds;
    } cases[] = {
        {AL_FORMAT_STEREO16, 176400, 44100, 1.0f},
        {AL_FORMAT_MONO16, 44100, 22050, 1.0f},
        {AL_FORMAT_STEREO8, 16000, 8000, 1.0f},
        {AL_FORMAT_MONO8, 4000, 8000, 0.5f},
    };
    // The vector is as long as the largest case, and the smaller ones read only its beginning. In
    // unsigned 8-bit sound 0x80 is the silent middle level.
    const std::vector<unsigned char> bytes(176400, 0x80);
    int bufferId = 0;
    for (const auto& item : cases) {
        ASSERT_TRUE(engine->loadBufferFromData(bufferId, bytes.data(), item.format, item.size, item.rate));
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(bufferId), item.seconds) << bufferId;
        EXPECT_EQ(engine->bufferSizeInBytes(bufferId), item.size);
        EXPECT_EQ(engine->bufferFrequencyInHertz(bufferId), item.rate);
        ++bufferId;
    }
    // After the loop bufferId is 4, the first id not loaded, and the getters answer -1 for it
    // instead of 0.
    EXPECT_EQ(engine->bufferDurationInSeconds(bufferId), -1.0f);
    EXPECT_EQ(engine->bufferSizeInBytes(bufferId), -1);
    EXPECT_EQ(engine->bufferFrequencyInHertz(-1), -1);
}

TEST_F(SoundEngineTest, FailedDataLeavesAFailedBufferThatLoadsAgainLater)
{
    const std::vector<int16_t> samples(64, 100);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(engine->loadBufferFromData(5, nullptr, AL_FORMAT_MONO16, 128, 8000));
    // The data is good this time and only the format is unknown, so the refusal comes from OpenAL
    // itself and the log names the buffer.
    EXPECT_FALSE(engine->loadBufferFromData(5, samples.data(), 0x1234, 128, 8000));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("OpenAL refused sound buffer 5"), std::string::npos);
    EXPECT_FALSE(engine->validateBufferId(5));
    EXPECT_TRUE(engine->loadBufferFromData(5, samples.data(), AL_FORMAT_MONO16, 128, 8000));
    EXPECT_TRUE(engine->validateBufferId(5));
}

TEST_F(SoundEngineTest, UnloadingStopsAndDetachesTheSourcesThatPlayIt)
{
    ASSERT_TRUE(loadTone(2));
    const uint32_t id = engine->playSound(2, 0, 1.0f, 0.0f, 1.0f, true);
    ASSERT_TRUE(isPlaying(id));
    // OpenAL does not delete a buffer while a source is attached to it, so unloading has to stop
    // and detach the sources first.
    ASSERT_TRUE(engine->unloadBuffer(2));
    EXPECT_FALSE(isPlaying(id));
    // Starts at -1 so that a query that fails cannot pass for the expected 0, which means no
    // buffer is attached.
    ALint attached = -1;
    alGetSourcei(engine->sourceForSound(id), AL_BUFFER, &attached);
    EXPECT_EQ(attached, 0);
    EXPECT_FALSE(engine->validateBufferId(2));
    EXPECT_EQ(engine->playSound(2, 0, 1.0f, 0.0f, 1.0f, false), kSndSoundNotPlayed);
    // The table holds ids 0 to 63, so 64 is just outside it.
    EXPECT_FALSE(engine->unloadBuffer(64));
    ASSERT_TRUE(loadTone(2));
    EXPECT_TRUE(isPlaying(engine->playSound(2, 0, 1.0f, 0.0f, 1.0f, false)));
}

// Mute sets OpenAL's listener gain to 0 but keeps the wanted gain apart, and masterGain answers
// with the kept value.
TEST_F(SoundEngineTest, MuteKeepsTheMasterGainToRestore)
{
    engine->setMasterGain(0.5f);
    engine->setMute(true);
    ALfloat listener = -1.0f;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);

    engine->setMute(true);
    // A gain set while muted is only remembered: the listener stays at 0, and unmuting brings 0.3
    // and not the earlier 0.5.
    engine->setMasterGain(0.3f);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.3f);
}

TEST_F(SoundEngineTest, SilencedGroupsAndADisabledEngineRefuseToPlay)
{
    ASSERT_TRUE(loadTone(0));
    const uint32_t playing = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    // Passing true silences the group: its loop stops and new plays are refused until false is
    // passed.
    engine->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    EXPECT_FALSE(isPlaying(playing));
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSndSoundNotPlayed);
    engine->setSourceGroupEnabled(0, false);
    const uint32_t again = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    EXPECT_TRUE(isPlaying(again));

    engine->setEnabled(false);
    EXPECT_FALSE(isPlaying(again));
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSndSoundNotPlayed);
    engine->setEnabled(true);
    EXPECT_TRUE(isPlaying(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false)));
}

TEST_F(SoundEngineTest, PauseAndResumeByIdAndForAll)
{
    ASSERT_TRUE(loadTone(0));
    const uint32_t first = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    const uint32_t second = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    engine->pauseSound(first);
    EXPECT_FALSE(isPlaying(first));
    EXPECT_TRUE(isPlaying(second));
    engine->resumeSound(first);
    EXPECT_TRUE(isPlaying(first));

    engine->pauseAllSounds();
    EXPECT_FALSE(isPlaying(first));
    EXPECT_FALSE(isPlaying(second));
    // Stopped while everything is paused, so resuming all sounds must bring back the first and
    // leave this one alone.
    engine->stopSound(second);
    engine->resumeAllSounds();
    EXPECT_TRUE(isPlaying(first));
    // A stopped sound is not resumed.
    engine->resumeSound(second);
    EXPECT_FALSE(isPlaying(second));
    engine->stopAllSounds();
    EXPECT_FALSE(isPlaying(first));
}

TEST_F(SoundEngineTest, AHandedOutSourceIsLockedUntilItGoes)
{
    ASSERT_TRUE(loadTone(0));
    audio::SndSoundSource* source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    // The handed-out source is owned by the release pool. Retaining it keeps it, and with it the
    // lock, alive when the pool is emptied on the next line.
    source->retain();
    engine::ReleasePoolStack::destroyInstance();
    EXPECT_EQ(source->soundId(), 0);
    EXPECT_FLOAT_EQ(source->durationInSeconds(), 1.0f);
    // Only 31 sources are left for 40 plays, so the engine has to take some over, and even then it
    // must pass by the locked one.
    for (int i = 0; i < 40; ++i) {
        EXPECT_NE(sourceIndexOf(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false)), source->sourceIndex());
    }
    EXPECT_EQ(engine->soundSourceForSound(7, 0), nullptr);
    // This was the last reference, so the source returns to its group, and 32 plays now reach 32
    // different indices.
    source->release();
    std::set<int> indices;
    for (int i = 0; i < 32; ++i) {
        indices.insert(sourceIndexOf(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false)));
    }
    EXPECT_EQ(indices.size(), 32u);
}

TEST_F(SoundEngineTest, ASoundSourceKeepsItsGainWhileMutedAndRefusesToPlayWhenDisabled)
{
    ASSERT_TRUE(loadTone(0));
    audio::SndSoundSource* source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    EXPECT_FLOAT_EQ(source->gain(), 1.0f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.0f);
    EXPECT_FALSE(source->looping());
    source->setPan(-0.5f);
    EXPECT_FLOAT_EQ(source->pan(), -0.5f);
    source->setGain(0.6f);
    // OpenAL's gain for the source drops to 0 while gain() still answers 0.6. The value set during
    // the mute, 0.2, is the one in force afterwards.
    source->setMute(true);
    ALfloat gain = -1.0f;
    alGetSourcef(source->sourceId(), AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.0f);
    EXPECT_FLOAT_EQ(source->gain(), 0.6f);
    source->setGain(0.2f);
    source->setMute(false);
    EXPECT_FLOAT_EQ(source->gain(), 0.2f);

    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->isPlaying());
    // Disabling stops the source at once, and play answers false until it is enabled again.
    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(source->play());
    source->setEnabled(true);
    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->pause());
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->rewind());
    EXPECT_EQ(source->lastError(), AL_NO_ERROR);

    ASSERT_TRUE(loadTone(1, 22050));
    // OpenAL refuses to change the buffer of a playing or paused source, and the rewind above has
    // left this one in its initial state. The new buffer's 22050 frames at 44100 Hz give half a
    // second.
    source->setSoundId(1);
    EXPECT_EQ(source->soundId(), 1);
    EXPECT_FLOAT_EQ(source->durationInSeconds(), 0.5f);
}

TEST_F(SoundEngineTest, AStartWithoutACurrentContextIsReportedForTheManagerToRestore)
{
    ASSERT_TRUE(loadTone(0));
    NotificationCount badContext(audio::kSndN_BadAlContext);
    // With no current context every OpenAL call fails, so the source cannot start. The play
    // answers kSndNoSourceAvailable and posts one notice.
    alcMakeContextCurrent(nullptr);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSndNoSourceAvailable);
    EXPECT_EQ(badContext.count, 1);
    // The engine's context is made current again for the checks that follow and for TearDown,
    // which also need OpenAL. The next play works and posts no further notice.
    alcMakeContextCurrent(engine->openALContext());
    EXPECT_TRUE(isPlaying(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false)));
    EXPECT_EQ(badContext.count, 1);
}

TEST_F(SoundEngineTest, FilesLoadOnALoaderThreadWithProgressAndACompletionNotice)
{
    testfiles::TempDir dir;
    const std::string first = dir.write("a.wav", audiotest::toneWave(800, 1, 8000));
    const std::string second = dir.write("b.wav", audiotest::toneWave(400, 2, 8000));
    // The observer must be in place before the loading starts, or a fast load could finish
    // unnoticed.
    NotificationCount complete(audio::kSndN_AsynchLoadComplete);
    testing::internal::CaptureStdout();
    // The ids are out of order, one lies past the table and one file is missing. The missing file
    // must not keep the batch from completing or its progress from reaching 1.
    engine->loadBuffersAsynchronously({{0, first}, {70, second}, {1, dir.file("missing.wav")}});
    // The wait ends after ten seconds, so a notice that never comes fails the test instead of
    // hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (complete.count == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(complete.count, 1);
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    // 800 frames at 8000 Hz are 0.1 seconds. The stereo file has 400 frames and lasts 0.05, since
    // a frame holds one sample for each channel.
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(0), 0.1f);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(70), 0.05f);
    EXPECT_FALSE(engine->validateBufferId(1));
    EXPECT_EQ(engine->bufferTotal(), 80);
}

// A plain test and not one of the fixture, whose SetUp fails without a device. An engine whose
// init failed must still take each call below, answer with its failure value and remember the
// master gain.
TEST(SoundEngineWithoutDevice, EverythingAnswersNoSound)
{
    hostkit::AudioDevice::setDeviceName("no such output");
    testing::internal::CaptureStdout();
    SndSoundEngine* engine = new SndSoundEngine();
    EXPECT_FALSE(engine->init());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no audio device"), std::string::npos);
    hostkit::AudioDevice::setDeviceName("");

    EXPECT_FALSE(engine->functioning());
    EXPECT_EQ(engine->sourceTotal(), 0);
    const std::vector<int16_t> samples(64, 0);
    EXPECT_FALSE(engine->loadBufferFromData(0, samples.data(), AL_FORMAT_MONO16, 128, 8000));
    EXPECT_FALSE(engine->loadBuffer(0, "/nonexistent.wav"));
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kSndSoundNotPlayed);
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
    const int one = 1;
    EXPECT_FALSE(engine->defineSourceGroups(&one, 1));
    EXPECT_FALSE(engine->unloadBuffer(0));
    engine->stopSound(0x20);
    engine->pauseAllSounds();
    engine->resumeAllSounds();
    engine->stopSourceGroup(0);
    engine->setSourceGroupEnabled(0, true);
    engine->setMasterGain(0.25f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.25f);
    engine->setMute(true);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.25f);
    engine->release();
}

} // namespace
