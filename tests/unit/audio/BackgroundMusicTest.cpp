/*
 * Runs background music through the whole audio stack, from the facade down to the player and the
 * OpenAL device, and checks what a game would observe: playing or not, position, volume, session
 * category and current context. Music plays in real time on the device, while ends of files and
 * activation retries arrive only when the Scheduler is stepped. Tests therefore either poll with
 * waitFor(), which does both, or step the Scheduler by hand with large time steps. The configured
 * mode, the session's refusals and the Director outlive a single test, so the fixture puts them
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <AL/alc.h>

#include <chrono>
#include <thread>

#include "engine/audio/ios/SndAudioManager.h"
#include "engine/audio/ios/SndLongAudioSource.h"
#include "engine/audio/ios/SndTypes.h"
#include "engine/core/Scheduler.h"
#include "engine/director/Director.h"
#include "hostkit/AudioDevice.h"
#include "hostkit/AudioPlayer.h"
#include "hostkit/AudioSession.h"
#include "hostkit/NotificationCenter.h"
#include "tests/unit/audio/AudioStackFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using audio::SndAudioManager;

// The stack with music files in its resources and a Director whose Scheduler carries
// the ends of files to the main thread.
class BackgroundMusicTest : public audiotest::AudioStackTest {
protected:
    void SetUp() override
    {
        // The base class must run first, since it creates the resource root the files are meant
        // for. The old Director is dropped so that no timer of an earlier test is still scheduled.
        AudioStackTest::SetUp();
        engine::Director::destroyInstance();
        // 88200 frames at 44100 Hz make two seconds of stereo, long enough to pause and restart in
        // the middle. The other file is 11025 frames at 22050 Hz, half a second of mono, short
        // enough to wait for its end.
        ASSERT_TRUE(audiotest::encodeTone(resources.file("beijing2.mp3"), kMp3, 88200, 2, 44100));
        ASSERT_TRUE(audiotest::encodeTone(resources.file("other.mp3"), kMp3, 11025, 1, 22050));
    }
    void TearDown() override
    {
        // The audio stack is taken down while the Director and its Scheduler still exist. The mode
        // and the refusals are static or shared state, reset here so that the next test starts
        // from the defaults.
        AudioStackTest::TearDown();
        SndAudioManager::configure(SndAudioManager::kDefaultMode);
        hostkit::AudioSession::sharedInstance().refuseActivations(0);
        engine::Director::destroyInstance();
        // The base class has already emptied the pool once. This second time covers whatever was
        // put there since.
        engine::ReleasePoolStack::destroyInstance();
    }

    SndAudioManager* manager() { return audio::SimpleAudioEngine_objc::sharedEngine()->audioManager(); }
    audio::SndLongAudioSource* music() { return manager()->backgroundMusic(); }
    // Null as long as no file is loaded, so tests check it before they use it.
    hostkit::AudioPlayer* player() { return music()->audioSourcePlayer(); }

    // Steps the Scheduler until the condition holds or the time is up.
    template <class Condition>
    bool waitFor(Condition condition, std::chrono::milliseconds limit)
    {
        // The condition is tested before the clock, so one that already holds succeeds whatever
        // the limit. A false result means that it held at no step within the limit, which some
        // tests expect.
        const auto deadline = Clock::now() + limit;
        while (!condition()) {
            if (Clock::now() > deadline) {
                return false;
            }
            // The sleep lets the device play on, and the update then delivers pending callbacks on
            // this thread. Without the update, the end of a file would never reach the listener.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            engine::Director::getInstance()->getScheduler()->update(0.002f);
        }
        return true;
    }

    static constexpr int kMp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
};

TEST_F(BackgroundMusicTest, MusicStartsAtOnceAndFollowsPauseResumeAndStop)
{
    facade()->playBackgroundMusic("beijing2.mp3", true);
    ASSERT_NE(player(), nullptr);
    // The OpenAL source is already playing when the call returns: no start-up delay to wait for.
    EXPECT_TRUE(player()->isPlaying());
    EXPECT_TRUE(facade()->isBackgroundMusicPlaying());
    EXPECT_TRUE(waitFor([this] { return player()->currentTime() > 0.0; }, std::chrono::milliseconds(1000)));
    // -1 loops without end, and 0 below plays the file once.
    EXPECT_EQ(music()->numberOfLoops(), -1);

    facade()->pauseBackgroundMusic();
    EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
    // The position must stand still over 60 ms of real time and then move past the same point,
    // which tells a resume from a restart.
    const double pausedAt = player()->currentTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_DOUBLE_EQ(player()->currentTime(), pausedAt);
    facade()->resumeBackgroundMusic();
    EXPECT_TRUE(facade()->isBackgroundMusicPlaying());
    EXPECT_TRUE(waitFor([&] { return player()->currentTime() > pausedAt; }, std::chrono::milliseconds(1000)));

    facade()->stopBackgroundMusic(true);
    EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
    // Stopping is final: a resume afterwards must not bring the music back, and only a new play
    // call does, from the start.
    facade()->resumeBackgroundMusic();
    EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
    facade()->playBackgroundMusic("beijing2.mp3", false);
    EXPECT_TRUE(facade()->isBackgroundMusicPlaying());
    EXPECT_LT(player()->currentTime(), 0.1);
    EXPECT_EQ(music()->numberOfLoops(), 0);
}

TEST_F(BackgroundMusicTest, TheSameFileRestartsAndAnotherReplacesThePlayer)
{
    facade()->playBackgroundMusic("beijing2.mp3", true);
    hostkit::AudioPlayer* first = player();
    // Playback has to be past 0.15 s first. Only then does a position below 0.1 s prove that the
    // file went back to its start.
    ASSERT_TRUE(waitFor([&] { return first->currentTime() > 0.15; }, std::chrono::milliseconds(2000)));
    facade()->playBackgroundMusic("beijing2.mp3", true);
    // The loaded file keeps its player, so the pointer is unchanged.
    EXPECT_EQ(player(), first);
    EXPECT_LT(player()->currentTime(), 0.1);
    EXPECT_TRUE(facade()->isBackgroundMusicPlaying());

    facade()->playBackgroundMusic("other.mp3", true);
    // The path is compared rather than the pointer, because a new player could be given the
    // address of the old one. The variable first must not be followed after this call.
    EXPECT_NE(player()->path().find("other.mp3"), std::string::npos);
    EXPECT_EQ(music()->audioSourceFilePath(), resources.file("other.mp3"));
    EXPECT_TRUE(facade()->isBackgroundMusicPlaying());
}

// Every music player plays on one context of the device: two play at once, one going
// leaves the other playing, and the context goes when the device closes.
TEST_F(BackgroundMusicTest, MusicPlayersShareOneContextThatGoesWithTheDevice)
{
    std::shared_ptr<ALCdevice> device = hostkit::AudioDevice::acquire();
    ASSERT_TRUE(device);
    ALCcontext* context = hostkit::AudioDevice::musicContext(device);
    ASSERT_NE(context, nullptr);
    // Asking again with the same device gives the same context, and no device gives none.
    EXPECT_EQ(hostkit::AudioDevice::musicContext(device), context);
    EXPECT_EQ(hostkit::AudioDevice::musicContext(nullptr), nullptr);

    std::unique_ptr<hostkit::AudioPlayer> first = hostkit::AudioPlayer::open(resources.file("beijing2.mp3"));
    std::unique_ptr<hostkit::AudioPlayer> second = hostkit::AudioPlayer::open(resources.file("other.mp3"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // The second file lasts only half a second, so without looping it could end before the check
    // that it survives the first player.
    first->setNumberOfLoops(-1);
    second->setNumberOfLoops(-1);
    ASSERT_TRUE(first->play());
    ASSERT_TRUE(second->play());
    ASSERT_TRUE(waitFor([&] { return first->currentTime() > 0.05 && second->currentTime() > 0.05; },
        std::chrono::milliseconds(2000)));
    // Destroying one player must not stop or destroy the context that the other still plays on.
    first.reset();
    const double at = second->currentTime();
    EXPECT_TRUE(waitFor([&] { return second->currentTime() > at + 0.05; }, std::chrono::milliseconds(2000)))
        << "the other player goes on";
    EXPECT_EQ(hostkit::AudioDevice::musicContext(device), context);

    second.reset();
    device.reset(); // the last holder: the device closes, and its music context with it
    // Null is the answer for a context that no longer exists, which shows that closing the device
    // also destroyed it.
    EXPECT_EQ(alcGetContextsDevice(context), nullptr);
}

TEST_F(BackgroundMusicTest, MusicVolumeIsClampedAndKeptWhileMuted)
{
    // Values are clamped to the range from 0 to 1. The order of the rows matters: the last one
    // leaves 0.6 as the stored volume, which the new player must take over below.
    const struct {
        float set;
        float stored;
    } cases[] = {{1.5f, 1.0f}, {-0.3f, 0.0f}, {0.6f, 0.6f}};
    for (const auto& item : cases) {
        facade()->setBackgroundMusicVolume(item.set);
        EXPECT_FLOAT_EQ(facade()->getBackgroundMusicVolume(), item.stored) << item.set;
    }
    facade()->playBackgroundMusic("beijing2.mp3", true);
    EXPECT_FLOAT_EQ(player()->volume(), 0.6f);
    // Muting silences the player but not the stored volume. A volume set while muted is only
    // remembered, here 0.3, and reaches the player on unmuting.
    manager()->setMute(true);
    EXPECT_FLOAT_EQ(player()->volume(), 0.0f);
    facade()->setBackgroundMusicVolume(0.3f);
    EXPECT_FLOAT_EQ(facade()->getBackgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(player()->volume(), 0.0f);
    // A new file while muted stays silent too.
    facade()->playBackgroundMusic("other.mp3", true);
    EXPECT_FLOAT_EQ(player()->volume(), 0.0f);
    manager()->setMute(false);
    EXPECT_FLOAT_EQ(player()->volume(), 0.3f);
}

TEST_F(BackgroundMusicTest, ReplayingTheLoadedFileNeverStartsMusicThatMayNotPlay)
{
    facade()->playBackgroundMusic("beijing2.mp3", true);
    // The file stays known as the loaded one, so the play call below takes the replay path and not
    // the loading path. Both have to respect the mute.
    facade()->stopBackgroundMusic();
    manager()->setMute(true);
    facade()->playBackgroundMusic("beijing2.mp3", true);
    EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
    facade()->rewindBackgroundMusic();
    manager()->setMute(false);
    // Music is stopped again so that the mode checks below start from silence.
    facade()->stopBackgroundMusic();

    // Mode 0 allows no background music at all, so neither playing, preloading nor a pause
    // followed by a resume may start it.
    manager()->setMode(0);
    EXPECT_FALSE(facade()->willPlayBackgroundMusic());
    EXPECT_EQ(manager()->audioSessionCategory(), hostkit::AudioSession::kCategoryAmbient);
    facade()->playBackgroundMusic("beijing2.mp3", true);
    EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
    facade()->preloadBackgroundMusic("beijing2.mp3");
    EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
    facade()->pauseBackgroundMusic();
    facade()->resumeBackgroundMusic();
    EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
}

TEST_F(BackgroundMusicTest, ModesChooseTheCategoryAndWhetherMusicPlays)
{
    // Each row is a mode with its session category and whether music may play. The unknown mode 9
    // behaves like mode 1.
    const struct {
        int mode;
        const char* category;
        bool music;
    } cases[] = {
        {0, hostkit::AudioSession::kCategoryAmbient, false},
        {1, hostkit::AudioSession::kCategorySoloAmbient, true},
        // Other audio never plays on Linux.
        {2, hostkit::AudioSession::kCategorySoloAmbient, true},
        {3, hostkit::AudioSession::kCategoryPlayback, true},
        {4, hostkit::AudioSession::kCategoryPlayAndRecord, true},
        {9, hostkit::AudioSession::kCategorySoloAmbient, true},
    };
    for (const auto& item : cases) {
        manager()->setMode(item.mode);
        EXPECT_EQ(manager()->audioSessionCategory(), item.category) << item.mode;
        // The category must have reached the session itself and not just the manager's own record.
        EXPECT_EQ(hostkit::AudioSession::sharedInstance().category(), item.category) << item.mode;
        EXPECT_EQ(manager()->willPlayBackgroundMusic(), item.music) << item.mode;
    }
    EXPECT_FALSE(manager()->isDeviceMuted());
}

TEST_F(BackgroundMusicTest, AConfiguredModeAppliesFromTheStart)
{
    // This has to come before the first facade() call, because the mode is read when the manager
    // is created.
    SndAudioManager::configure(0);
    EXPECT_FALSE(facade()->willPlayBackgroundMusic());
    facade()->playBackgroundMusic("beijing2.mp3", true);
    // The file is still loaded and has a player. It just isn't started.
    EXPECT_NE(player(), nullptr);
    EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
}

TEST_F(BackgroundMusicTest, MusicPlayedOnceEndsAndTellsTheListenerOnTheMainThread)
{
    int finished = 0;
    const std::thread::id mainThread = std::this_thread::get_id();
    // The listener runs from the Scheduler step inside waitFor(), which is why it sees the test's
    // own thread and the counter needs no lock.
    manager()->setBackgroundMusicCompletionListener([&] {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        ++finished;
    });
    facade()->playBackgroundMusic("other.mp3", false);
    ASSERT_TRUE(waitFor([&] { return finished > 0; }, std::chrono::milliseconds(5000)));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
    // After its natural end the player stands at the start again, ready for another play.
    EXPECT_DOUBLE_EQ(player()->currentTime(), 0.0);

    // Looping music is still playing after its length.
    facade()->playBackgroundMusic("other.mp3", true);
    // A wait that is meant to fail: 900 ms is well over the half second of the file, so a loop
    // reported as an end would be counted here.
    EXPECT_FALSE(waitFor([&] { return finished > 1; }, std::chrono::milliseconds(900)));
    EXPECT_TRUE(facade()->isBackgroundMusicPlaying());
}

TEST_F(BackgroundMusicTest, AMissingOrBrokenMusicFileLeavesNoPlayer)
{
    // Repeated 0x11 bytes never contain the run of set bits that begins an MPEG frame, so the file
    // exists but can't be decoded.
    resources.write("broken.mp3", std::string(3000, '\x11'));
    for (const char* name : {"none.mp3", "broken.mp3"}) {
        testing::internal::CaptureStdout();
        facade()->playBackgroundMusic(name, true);
        // The failure is reported on standard output with the name of the file.
        EXPECT_NE(testing::internal::GetCapturedStdout().find(name), std::string::npos);
        EXPECT_EQ(player(), nullptr);
        EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
        // Without a player, every one of these calls must do nothing harmful, and the volume is
        // still kept for a later file.
        facade()->pauseBackgroundMusic();
        facade()->resumeBackgroundMusic();
        facade()->rewindBackgroundMusic();
        facade()->setBackgroundMusicVolume(0.25f);
        EXPECT_FLOAT_EQ(facade()->getBackgroundMusicVolume(), 0.25f);
        EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
    }
}

TEST_F(BackgroundMusicTest, AnInterruptionTakesTheContextAwayAndItsEndBringsItBack)
{
    SndAudioManager* audio = manager();
    ALCcontext* effects = audio->soundEngine()->openALContext();
    audio->audioSessionSetActive(true);
    // Beginning an interruption leaves no OpenAL context current and the session inactive. A
    // second beginning changes nothing, and a single end is enough to undo both.
    audio->beginInterruption();
    EXPECT_TRUE(audio->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(audio->audioSessionActive());
    audio->beginInterruption();
    EXPECT_TRUE(audio->interrupted());

    audio->endInterruption();
    EXPECT_FALSE(audio->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), effects);
    EXPECT_TRUE(audio->audioSessionActive());
    // An end without a beginning does nothing.
    alcMakeContextCurrent(nullptr);
    audio->endInterruption();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    // The context is made current again by hand, since the unmatched end did not restore it and
    // the teardown still has OpenAL work to do.
    alcMakeContextCurrent(effects);
}

TEST_F(BackgroundMusicTest, ARefusedReactivationIsRetriedOnTheSchedulerWithoutWaiting)
{
    SndAudioManager* audio = manager();
    audio->beginInterruption();
    // The session turns down the next two activations. The first refusal is used up by the attempt
    // inside endInterruption() itself.
    hostkit::AudioSession::sharedInstance().refuseActivations(2);
    const auto before = Clock::now();
    audio->endInterruption();
    // Blocking for even one retry interval (0.5 s) would show; a loaded machine's
    // scheduling jitter would not.
    EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(450));
    // The context comes back at once even though the session is still refused, so sound effects
    // need not wait for the retries.
    EXPECT_EQ(alcGetCurrentContext(), audio->soundEngine()->openALContext());
    EXPECT_FALSE(audio->audioSessionActive());

    // Half a second apart: the first step starts the timer, each later one tries once.
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // Step 1 starts the timer, step 2 meets the second refusal and step 3 succeeds, hence 3. The
    // bound of 20 keeps the loop from running forever if no retry ever succeeds.
    int steps = 0;
    while (!audio->audioSessionActive() && steps < 20) {
        scheduler->update(0.5f);
        ++steps;
    }
    EXPECT_EQ(steps, 3);
    // Deactivated on purpose, the session must stay that way: the retry timer ended with its
    // success and may not switch it on again.
    audio->audioSessionSetActive(false);
    scheduler->update(0.5f);
    EXPECT_FALSE(audio->audioSessionActive());

    // Ten tries at most, then the manager carries on without.
    audio->beginInterruption();
    // 50 refusals are more than the manager will ever use up, so all of its attempts fail, and 30
    // steps are enough to get past the last one.
    hostkit::AudioSession::sharedInstance().refuseActivations(50);
    audio->endInterruption();
    testing::internal::CaptureStdout();
    for (int i = 0; i < 30; ++i) {
        scheduler->update(0.5f);
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("could not be activated"), std::string::npos);
    // Activation would now succeed, but the manager has given up, so another step must not try
    // again. The context is current all the same.
    hostkit::AudioSession::sharedInstance().refuseActivations(0);
    scheduler->update(0.5f);
    EXPECT_FALSE(audio->audioSessionActive());
    EXPECT_EQ(alcGetCurrentContext(), audio->soundEngine()->openALContext());
}

TEST_F(BackgroundMusicTest, AnEffectStartedWithoutAContextBringsTheContextBack)
{
    // 4000 frames at 8000 Hz last half a second, so the effect is still playing when its state is
    // read below.
    const std::string name = addResource("click.wav", audiotest::toneWave(4000, 1, 8000));
    facade()->preloadEffect(name);
    manager()->beginInterruption();
    // The first call finds no context and plays nothing, but it ends the interruption on the way.
    // The next call then plays normally.
    EXPECT_EQ(facade()->playEffect(name), audio::kSndNoSourceAvailable);
    EXPECT_FALSE(manager()->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), manager()->soundEngine()->openALContext());
    EXPECT_TRUE(isPlaying(facade()->playEffect(name)));
}

TEST_F(BackgroundMusicTest, LosingFocusStopsMusicAndRegainingItResumesWhatPlayed)
{
    facade()->playBackgroundMusic("beijing2.mp3", true);
    manager()->setResignBehavior(SndAudioManager::kResignStopAndResume, true);
    hostkit::NotificationCenter& center = hostkit::NotificationCenter::defaultCenter();
    // Posting calls the observers before it returns, so the effects can be checked right away
    // without stepping the Scheduler.
    center.post("UIApplicationWillResignActiveNotification");
    EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
    EXPECT_TRUE(music()->systemPaused());
    // While the application is inactive the session is switched to the ambient category.
    EXPECT_EQ(hostkit::AudioSession::sharedInstance().category(), hostkit::AudioSession::kCategoryAmbient);
    center.post("UIApplicationDidBecomeActiveNotification");
    EXPECT_TRUE(facade()->isBackgroundMusicPlaying());
    EXPECT_FALSE(music()->systemPaused());

    // With this behaviour, becoming active again does not restart the music. It has to be played
    // anew.
    manager()->setResignBehavior(SndAudioManager::kResignStop, true);
    center.post("UIApplicationWillResignActiveNotification");
    center.post("UIApplicationDidBecomeActiveNotification");
    EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
    facade()->playBackgroundMusic("beijing2.mp3", true);
    center.post("UIApplicationWillTerminateNotification");
    EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
}

TEST_F(BackgroundMusicTest, DisablingLeavesTheMusicPausedAtItsStart)
{
    facade()->playBackgroundMusic("beijing2.mp3", true);
    // Some progress is needed first, or a position of 0 after disabling would prove nothing.
    ASSERT_TRUE(waitFor([this] { return player()->currentTime() > 0.05; }, std::chrono::milliseconds(2000)));
    audio::SimpleAudioEngine_objc::sharedEngine()->setEnabled(false);
    EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
    EXPECT_DOUBLE_EQ(player()->currentTime(), 0.0);
    // While disabled, neither a play nor a rewind starts the music. Once enabled again, a new play
    // call does.
    facade()->playBackgroundMusic("beijing2.mp3", true);
    facade()->rewindBackgroundMusic();
    EXPECT_FALSE(facade()->isBackgroundMusicPlaying());
    audio::SimpleAudioEngine_objc::sharedEngine()->setEnabled(true);
    facade()->playBackgroundMusic("beijing2.mp3", true);
    EXPECT_TRUE(facade()->isBackgroundMusicPlaying());
}

TEST(AudioManagerStart, AnAsynchronousStartEndsInitialisedWithANotice)
{
    // Atomic, because the start may finish, and send its notice, on another thread. The counter's
    // address also identifies the observer when it is removed.
    std::atomic<int> notices{0};
    hostkit::NotificationCenter::defaultCenter().addObserver(&notices, audio::kSndN_AudioManagerInitialised,
        [&notices] { ++notices; });
    SndAudioManager::initAsynchronously(1);
    // Whether the start is still running or already done depends on timing, so only the state
    // before any start is ruled out.
    EXPECT_NE(SndAudioManager::sharedManagerState(), SndAudioManager::kStateNotInitialised);
    // The manager returned here is fully initialised, as the next checks rely on.
    SndAudioManager* manager = SndAudioManager::sharedManager();
    EXPECT_EQ(SndAudioManager::sharedManagerState(), SndAudioManager::kStateInitialised);
    EXPECT_EQ(manager->mode(), 1);
    EXPECT_TRUE(manager->soundEngine()->functioning());
    // A second start while one exists does nothing.
    SndAudioManager::initAsynchronously(0);
    // The same manager remains, and the mode 0 asked for in the second call is ignored.
    EXPECT_EQ(SndAudioManager::sharedManager(), manager);
    SndAudioManager::end();
    EXPECT_EQ(SndAudioManager::sharedManagerState(), SndAudioManager::kStateNotInitialised);
    EXPECT_EQ(notices, 1);
    // The observer refers to a local variable, so it has to go before the test returns. There is
    // no fixture here, so the test also ends the manager and resets the mode itself.
    hostkit::NotificationCenter::defaultCenter().removeObserver(&notices);
    SndAudioManager::configure(SndAudioManager::kDefaultMode);
}

} // namespace
