/*
 * Plays effects through the facade and checks the answer three ways: the returned id, whether a
 * sound with that id is playing, and what was logged. Files are written or removed between calls,
 * so a play that still works must have used a buffer already in memory, and one that still fails
 * must not have looked at the disk. The back-off tests count plays rather than time, because the
 * wait after a failed load is measured in plays. The later tests go below the facade to the
 * platform engine, the buffer manager and a stack without an output device.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "engine/audio/LoadBackoff.h"
#include "engine/audio/ios/SndAudioManager.h"
#include "engine/audio/ios/SndBufferManager.h"
#include "engine/audio/ios/SndSoundSource.h"
#include "engine/audio/ios/SndTypes.h"
#include "hostkit/AudioDevice.h"
#include "tests/unit/audio/AudioStackFixture.h"

namespace {

using audio::kSndSoundNotPlayed;
using audiotest::AudioStackTest;

// The engine has two different failure answers, so comparing with only one of them would take the
// other for a playing sound.
bool isSoundId(uint32_t id)
{
    return id != kSndSoundNotPlayed && id != audio::kSndNoSourceAvailable;
}

// Values outside the range are stored as the nearest limit, so -0.2 reads back as 0 and 1.5 as 1.
// The limits themselves pass through unchanged.
TEST_F(AudioStackTest, EffectsVolumeIsClampedToZeroToOne)
{
    const struct {
        float set;
        float stored;
    } cases[] = {{-0.2f, 0.0f}, {0.4f, 0.4f}, {1.5f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& item : cases) {
        facade()->setEffectsVolume(item.set);
        EXPECT_FLOAT_EQ(facade()->getEffectsVolume(), item.stored) << item.set;
    }
}

TEST_F(AudioStackTest, AnEffectByNameIsDecodedOnceAndPlayedOnGroupZero)
{
    // 22050 frames at 22050 Hz make one second, long enough for this play, which does not loop, to
    // be still sounding at the checks below.
    const std::string name = addResource("sounds/click.wav", audiotest::toneWave(22050, 1, 22050));
    const uint32_t first = facade()->playEffect(name);
    ASSERT_TRUE(isSoundId(first));
    EXPECT_TRUE(isPlaying(first));
    // The buffer stays: the file is not read again.
    std::remove(resources.file(name).c_str());
    // This one loops, so it cannot run out by itself, and a false answer from isPlaying can only
    // come from the call just made.
    const uint32_t second = facade()->playEffect(name, true, 1.0f, 0.0f, 0.5f);
    ASSERT_TRUE(isSoundId(second));
    EXPECT_TRUE(isPlaying(second));

    facade()->pauseEffect(second);
    EXPECT_FALSE(isPlaying(second));
    EXPECT_TRUE(isPlaying(first));
    facade()->resumeEffect(second);
    EXPECT_TRUE(isPlaying(second));
    facade()->stopEffect(first);
    EXPECT_FALSE(isPlaying(first));
    // The first effect is already stopped here, so the calls for all effects are judged by the
    // second one alone.
    facade()->pauseAllEffects();
    EXPECT_FALSE(isPlaying(second));
    facade()->resumeAllEffects();
    EXPECT_TRUE(isPlaying(second));
    facade()->stopAllEffects();
    EXPECT_FALSE(isPlaying(second));
}

// Effects of 24- and 32-bit samples (integer or float) play, as music of them does.
TEST_F(AudioStackTest, EffectsOfTwentyFourAndThirtyTwoBitSamplesPlay)
{
    // The tags are the WAVE format codes: 1 for integer PCM and 3 for IEEE float.
    const struct {
        const char* name;
        uint16_t tag;
        uint16_t bits;
    } cases[] = {{"sounds/deep24.wav", 1, 24}, {"sounds/deep32.wav", 1, 32}, {"sounds/float32.wav", 3, 32}};
    for (const auto& item : cases) {
        audiotest::WaveSpec spec;
        spec.tag = item.tag;
        spec.bits = item.bits;
        spec.channels = 2;
        // The byte count is frames times channels times bytes per sample: 22050 * 2 * 3 = 132300
        // for 24 bits and 176400 for 32. Repeating the byte 0x10 gives a valid sample in each
        // format, and read as a 32-bit float it is a tiny finite number, not a NaN.
        spec.samples.assign(static_cast<size_t>(22050) * 2 * item.bits / 8, '\x10');
        const std::string name = addResource(item.name, audiotest::wave(spec));
        const uint32_t id = facade()->playEffect(name);
        EXPECT_TRUE(isSoundId(id)) << item.name;
        EXPECT_TRUE(isPlaying(id)) << item.name;
    }
}

TEST_F(AudioStackTest, AMissingEffectIsLoggedOnceAndNotLookedForAtEveryPlay)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(facade()->playEffect("sounds/later.wav"), kSndSoundNotPlayed);
    const std::string firstLog = testing::internal::GetCapturedStdout();
    EXPECT_NE(firstLog.find("no sound file sounds/later.wav"), std::string::npos) << firstLog;

    // The file exists from here on, yet the next play still fails and logs nothing. That shows the
    // play was turned away by the remembered failure, without a new search.
    addResource("sounds/later.wav", audiotest::toneWave(100, 1, 8000));
    testing::internal::CaptureStdout();
    EXPECT_EQ(facade()->playEffect("sounds/later.wav"), kSndSoundNotPlayed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Plays of an effect that does not load until `fixed` plays have been made (from 1);
// answers the first play that sounded, or 0.
int firstSoundingPlay(audio::SimpleAudioEngine* facade, const std::string& name, int fixed,
    const std::function<void()>& fix, int plays)
{
    // The fix runs just before play number `fixed`, so with 41 exactly 40 plays meet the broken
    // state. The loop ends at the first id that sounds, which leaves one effect playing at most.
    for (int play = 1; play <= plays; ++play) {
        if (play == fixed) {
            fix();
        }
        if (isSoundId(facade->playEffect(name))) {
            return play;
        }
    }
    return 0;
}

// A failure may pass (a full buffer table, an OpenAL error, a file still being written):
// the effect comes back after a while, without being tried at every play meanwhile.
TEST_F(AudioStackTest, AnEffectThatFailedIsTriedAgainAfterABackOff)
{
    // The first 60 bytes of this file serve as the torn version, which the reader refuses as
    // truncated. The whole file later replaces it under the same name.
    const std::string good = audiotest::toneWave(100, 1, 8000);
    const struct {
        const char* name;
        std::string first; // "" for no file at all
    } cases[] = {
        {"sounds/torn.wav", good.substr(0, 60)},
        {"sounds/absent.wav", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.first.empty()) {
            addResource(c.name, c.first);
        }
        testing::internal::CaptureStdout();
        // Still failing after 40 plays: tried a few times, far fewer than played.
        const int sounded = firstSoundingPlay(facade(), c.name, 41, [&] { addResource(c.name, good); }, 80);
        const std::string log = testing::internal::GetCapturedStdout();
        // Play 41 is the first with a good file but still falls inside a wait, so the effect
        // sounds later than that, at most kMaxWait plays on. An effect that never came back would
        // give 0 and fail here too.
        EXPECT_GT(sounded, 41);
        EXPECT_LE(sounded, 41 + audio::LoadBackoff::kMaxWait);
        // Each try at the torn file logs one line that can be counted. The absent file has no such
        // line, so its tries are not counted.
        if (!c.first.empty()) {
            size_t tries = 0;
            // Searching on from one past the last match keeps the same line from being counted
            // twice.
            for (size_t at = log.find("torn.wav: truncated"); at != std::string::npos;
                 at = log.find("torn.wav: truncated", at + 1)) {
                ++tries;
            }
            // At least two tries prove that the effect is not given up after its first failure,
            // and at most eight in some 40 failing plays prove that the waits hold most plays
            // back.
            EXPECT_GE(tries, 2u) << log;
            EXPECT_LE(tries, 8u) << log;
        }
    }
}

// Preloading or unloading an effect is asking for it on purpose: the next play tries it.
TEST_F(AudioStackTest, PreloadOrUnloadLetsAFailedEffectBeTriedAtOnce)
{
    const std::string good = audiotest::toneWave(100, 1, 8000);
    const struct {
        const char* name;
        std::string first; // "" for no file at all
        // A pointer to member lets one loop body run both calls, each against a torn and an absent
        // file.
        void (audio::SimpleAudioEngine::*call)(const std::string&);
    } cases[] = {
        {"sounds/torn1.wav", good.substr(0, 60), &audio::SimpleAudioEngine::preloadEffect},
        {"sounds/torn2.wav", good.substr(0, 60), &audio::SimpleAudioEngine::unloadEffect},
        {"sounds/absent1.wav", "", &audio::SimpleAudioEngine::preloadEffect},
        {"sounds/absent2.wav", "", &audio::SimpleAudioEngine::unloadEffect},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.first.empty()) {
            addResource(c.name, c.first);
        }
        testing::internal::CaptureStdout();
        // Five failed plays put the effect into its back-off before the file is mended, so the
        // call below has a wait to clear.
        for (int play = 0; play < 5; ++play) {
            EXPECT_EQ(facade()->playEffect(c.name), kSndSoundNotPlayed);
        }
        testing::internal::GetCapturedStdout();
        addResource(c.name, good);
        (facade()->*c.call)(c.name);
        EXPECT_TRUE(isSoundId(facade()->playEffect(c.name)));
    }
}

// Covers a file that is found but cannot be decoded. The log must name the file and the reason,
// and the second play, made during the back-off, must be silent.
TEST_F(AudioStackTest, ACorruptEffectIsRefusedWithItsReasonOnce)
{
    const std::string name = addResource("sounds/broken.wav", audiotest::toneWave(100, 1, 8000).substr(0, 60));
    testing::internal::CaptureStdout();
    EXPECT_EQ(facade()->playEffect(name), kSndSoundNotPlayed);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("broken.wav: truncated"), std::string::npos) << log;

    testing::internal::CaptureStdout();
    EXPECT_EQ(facade()->playEffect(name), kSndSoundNotPlayed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(AudioStackTest, PreloadKeepsTheEffectAndUnloadLetsItGo)
{
    const std::string name = addResource("sounds/coin.wav", audiotest::toneWave(4000, 2, 8000));
    facade()->preloadEffect(name);
    // With the file gone, the play below can only succeed from the buffer that the preload filled.
    std::remove(resources.file(name).c_str());
    const uint32_t playing = facade()->playEffect(name, true);
    ASSERT_TRUE(isSoundId(playing));
    EXPECT_TRUE(isPlaying(playing));

    // Unloading also stops the loop that is using the buffer. The play after it has neither buffer
    // nor file, so it must fail.
    facade()->unloadEffect(name);
    EXPECT_FALSE(isPlaying(playing));
    testing::internal::CaptureStdout();
    EXPECT_EQ(facade()->playEffect(name), kSndSoundNotPlayed);
    testing::internal::GetCapturedStdout();
}

TEST_F(AudioStackTest, MuteAndEnableReachTheSoundEngine)
{
    const std::string name = addResource("sounds/pot.wav", audiotest::toneWave(8000, 1, 8000));
    audio::SimpleAudioEngine_objc* platform = audio::SimpleAudioEngine_objc::sharedEngine();
    facade()->setEffectsVolume(0.7f);
    // Mute has to reach both the sound engine and the audio manager, while the effects volume the
    // game reads stays at 0.7 instead of dropping to 0.
    platform->setMute(true);
    EXPECT_TRUE(soundEngine()->mute());
    EXPECT_TRUE(platform->audioManager()->mute());
    EXPECT_FLOAT_EQ(facade()->getEffectsVolume(), 0.7f);
    platform->setMute(false);
    EXPECT_FALSE(soundEngine()->mute());

    const uint32_t looping = facade()->playEffect(name, true);
    // Disabling does more than refuse new plays: it also ends the loop that is already sounding.
    platform->setEnabled(false);
    EXPECT_FALSE(soundEngine()->enabled());
    EXPECT_FALSE(isPlaying(looping));
    EXPECT_EQ(facade()->playEffect(name), kSndSoundNotPlayed);
    platform->setEnabled(true);
    EXPECT_TRUE(isSoundId(facade()->playEffect(name)));
}

TEST_F(AudioStackTest, ASoundSourceForAFileIsAttachedToItsBuffer)
{
    const std::string name = addResource("sounds/bell.wav", audiotest::toneWave(8000, 1, 8000));
    // soundSourceForFile gets a full path here, whereas playEffect takes the resource name.
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(name);
    audio::SndSoundSource* source = audio::SimpleAudioEngine_objc::sharedEngine()->soundSourceForFile(path);
    ASSERT_NE(source, nullptr);
    // 8000 frames at 8000 Hz last one second, which shows that the source is attached to this
    // file's buffer.
    EXPECT_FLOAT_EQ(source->durationInSeconds(), 1.0f);
    EXPECT_TRUE(source->play());
    testing::internal::CaptureStdout();
    EXPECT_EQ(audio::SimpleAudioEngine_objc::sharedEngine()->soundSourceForFile(resources.file("x.wav")), nullptr);
    testing::internal::GetCapturedStdout();
}

TEST_F(AudioStackTest, TheBufferManagerHandsOutIdsInOrderAndReusesFreedOnes)
{
    // A manager made for this test keeps its own table of paths and ids, but loads its buffers
    // into the stack's sound engine.
    audio::SndBufferManager manager(soundEngine());
    std::vector<std::string> paths;
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) {
        paths.push_back(resources.write(name, audiotest::toneWave(200, 1, 8000)));
    }
    // The second argument tells whether to load a file that has no buffer yet. With false the call
    // only looks up, and answers -1 for an unknown file.
    EXPECT_EQ(manager.bufferForFile(paths[0], false), -1);
    EXPECT_EQ(manager.bufferForFile(paths[0], true), 0);
    EXPECT_EQ(manager.bufferForFile(paths[1], true), 1);
    EXPECT_EQ(manager.bufferForFile(paths[2], true), 2);
    EXPECT_EQ(manager.bufferForFile(paths[1], false), 1);

    // Releasing frees id 1 in the manager and unloads the engine's buffer as well. The fourth file
    // then gets 1, the freed id, and not 3.
    manager.releaseBufferForFile(paths[1]);
    EXPECT_FALSE(soundEngine()->validateBufferId(1));
    EXPECT_EQ(manager.bufferForFile(paths[1], false), -1);
    EXPECT_EQ(manager.bufferForFile(paths[3], true), 1);

    testing::internal::CaptureStdout();
    EXPECT_EQ(manager.bufferForFile(resources.file("missing.wav"), true), -1);
    testing::internal::GetCapturedStdout();
    // The failed load above used up no id, so the next file still gets 3.
    EXPECT_EQ(manager.bufferForFile(paths[1], true), 3);
}

TEST_F(AudioStackTest, WithoutADeviceEverythingAnswersNoSound)
{
    const std::string effect = addResource("sounds/click.wav", audiotest::toneWave(800, 1, 8000));
    audiotest::encodeTone(resources.file("music.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 4410, 1, 22050);
    // The name must be set before the first call that builds the stack, because the missing device
    // has to be met when the engine starts.
    hostkit::AudioDevice::setDeviceName("no such output");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(soundEngine()->functioning());
    EXPECT_EQ(facade()->playEffect(effect), audio::kSndSoundNotPlayed);
    facade()->preloadEffect(effect);
    // None of these calls has a sound to act on. They must simply return, and the two volumes must
    // still be remembered.
    facade()->stopEffect(0x21);
    facade()->pauseAllEffects();
    facade()->resumeAllEffects();
    facade()->setEffectsVolume(0.4f);
    EXPECT_FLOAT_EQ(facade()->getEffectsVolume(), 0.4f);
    facade()->playBackgroundMusic("music.mp3", true);
    EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
    facade()->setBackgroundMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(facade()->getBackgroundMusicVolume(), 0.5f);
    facade()->pauseBackgroundMusic();
    facade()->resumeBackgroundMusic();
    facade()->stopBackgroundMusic();
    const std::string log = testing::internal::GetCapturedStdout();
    hostkit::AudioDevice::setDeviceName("");
    EXPECT_NE(log.find("no audio device"), std::string::npos);
    // The effect is not blamed for the missing device: it plays once there is one.
    audio::SimpleAudioEngine::destroyInstance();
    EXPECT_TRUE(isSoundId(facade()->playEffect(effect)));
}

} // namespace
