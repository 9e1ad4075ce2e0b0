/*
 * Checks which calls the sound functions make on the audio engine, by putting a recording engine
 * in its place and comparing the lines it wrote. The music switch, the click count and the last
 * music asked for are state outside the fixture, so each test begins from a reset.
 * initMusicSwitch() has to read the stored switch before anything can sound, and musicOn() and
 * musicOff() then change both the switch and its stored value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/UserDefault.h"
#include "game/core/Sound.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/unit/game/core/RecordingAudioEngine.h"

namespace {

using Calls = std::vector<std::string>;

class SoundTest : public ::testing::Test {
protected:
    SoundTest()
    {
        resetSoundState();
        setSoundEngine(&audio);
    }
    // The sound code holds a bare pointer to audio, so it is taken back here, before the members
    // are destroyed.
    ~SoundTest() override
    {
        setSoundEngine(nullptr);
        resetSoundState();
    }

    // Reads the store directly, to tell the saved switch from the one in memory; a missing key
    // counts as on.
    static bool storedSwitch() { return engine::UserDefault::getInstance()->getBoolForKey("music", true); }

    settingstest::FreshFolders folders;
    gametest::RecordingAudioEngine audio;
};

TEST_F(SoundTest, ClicksAlternateBetweenTheTwoKeySounds)
{
    initMusicSwitch();
    playClickSound();
    playClickSound();
    playClickSound();
    EXPECT_EQ(audio.calls,
        (Calls{"effect sounds/anjian1.wav once 1.000000 0.000000 1.000000",
            "effect sounds/anjian2.wav once 1.000000 0.000000 1.000000",
            "effect sounds/anjian1.wav once 1.000000 0.000000 1.000000"}));
}

TEST_F(SoundTest, EffectNamesWithoutADotAreWaveFilesOfTheSoundsFolder)
{
    initMusicSwitch();
    playSound("jinbi", false);
    playSound("effects/boom.mp3", true);
    playSound("qipao", false);
    // A name with a dot is used as it stands; the others gain the folder and ".wav".
    EXPECT_EQ(audio.effectFiles(), (Calls{"sounds/jinbi.wav", "effects/boom.mp3", "sounds/qipao.wav"}));
    EXPECT_NE(audio.calls[1].find(" loop "), std::string::npos) << audio.calls[1];
}

TEST_F(SoundTest, NothingSoundsBeforeTheSwitchIsRead)
{
    // initMusicSwitch() has not run yet, so these three calls must not reach the engine.
    playMusic("beijing2.mp3", true);
    playSound("jinbi", false);
    playClickSound();
    EXPECT_TRUE(audio.calls.empty());

    // A fresh store has no "music" key: the switch is on.
    initMusicSwitch();
    EXPECT_TRUE(isMusicOn());
    playClickSound();
    // The click before counted: this is the second.
    EXPECT_EQ(audio.effectFiles(), (Calls{"sounds/anjian2.wav"}));
}

TEST_F(SoundTest, MusicAskedForWhileOffStartsLoopedWhenSwitchedOn)
{
    engine::UserDefault::getInstance()->setBoolForKey("music", false);
    initMusicSwitch();
    // Asked for without a loop, yet musicOn() below starts it looped: while off, only the file
    // matters.
    playMusic("beijing.mp3", false);
    playSound("jinbi", false);
    EXPECT_TRUE(audio.calls.empty());

    musicOn();
    EXPECT_EQ(audio.calls, (Calls{"music beijing.mp3 loop"}));
    EXPECT_TRUE(storedSwitch());
}

TEST_F(SoundTest, MusicReplacesTheRunningTrackWithItsOwnLoopSetting)
{
    initMusicSwitch();
    playMusic("beijing2.mp3", true);
    playMusic("beijing.mp3", false);
    stopMusic();
    // The second track follows the first without a stop call in between.
    EXPECT_EQ(audio.calls, (Calls{"music beijing2.mp3 loop", "music beijing.mp3 once", "stop music"}));
}

TEST_F(SoundTest, MusicOffSilencesEverythingAndIsRememberedAcrossARestart)
{
    initMusicSwitch();
    playMusic("beijing.mp3", true);
    musicOff();
    EXPECT_EQ(audio.calls, (Calls{"music beijing.mp3 loop", "stop music", "stop effects"}));
    EXPECT_FALSE(isMusicOn());

    settingstest::FreshFolders::restart();
    // Clears the switch in memory, so the "off" seen below can only come from the store.
    resetSoundState();
    audio.calls.clear();
    initMusicSwitch();
    EXPECT_FALSE(isMusicOn());
    EXPECT_FALSE(storedSwitch());
    playClickSound();
    playMusic("beijing2.mp3", true);
    EXPECT_TRUE(audio.calls.empty());
}

TEST_F(SoundTest, SwitchingOnBeforeAnyMusicWasAskedForPlaysNothing)
{
    initMusicSwitch();
    // The switch was already on and there is no remembered file, so no music call is made.
    musicOn();
    EXPECT_TRUE(audio.calls.empty());
    EXPECT_TRUE(storedSwitch());
}

TEST_F(SoundTest, MissingNamesAreRefusedWithALogLine)
{
    initMusicSwitch();
    playMusic("beijing.mp3", true);
    settingstest::LogCapture log;
    playMusic(nullptr, true);
    playMusic("", true);
    playSound(nullptr, false);
    playSound("", false);
    // Refused names neither stop nor replace the music that is playing.
    EXPECT_EQ(audio.calls, (Calls{"music beijing.mp3 loop"}));
    EXPECT_TRUE(log.contains("music: no file given"));
    EXPECT_TRUE(log.contains("sound: no effect name given"));

    // The remembered music is still the last good one.
    musicOff();
    // Drops the earlier lines, so the one compared below comes from musicOn() alone.
    audio.calls.clear();
    musicOn();
    EXPECT_EQ(audio.calls, (Calls{"music beijing.mp3 loop"}));
}

} // namespace
