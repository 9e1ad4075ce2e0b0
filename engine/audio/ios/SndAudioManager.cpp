/*
 * Holds the audio session state, the sound engine and a fixed set of long sources, the first of
 * which plays background music. The shared manager is built on request under s_classLock, by the
 * caller or by the thread that initAsynchronously starts; end joins that thread before letting the
 * manager go. The mode decides the session category and whether music may play, and is applied
 * again when the app returns from being resigned. Interruptions have their own flag: they take
 * away the OpenAL context and the session, and resuming brings back the context first, then the
 * session, with timed retries if needed.
 */
#include "engine/audio/ios/SndAudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <thread>

#include "engine/audio/ios/SndAsynchInitialiser.h"
#include "engine/audio/ios/SndLongAudioSource.h"
#include "engine/audio/ios/SndSoundEngine.h"
#include "engine/audio/ios/SndTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TimerTargetSelector.h"
#include "engine/director/Director.h"
#include "hostkit/AudioDevice.h"
#include "hostkit/AudioSession.h"
#include "hostkit/NotificationCenter.h"

namespace audio {

// Guards the shared pointer, the state and the configured mode below. It is not recursive, so code
// that runs while it is held must not call sharedManager, sharedManagerState or configure.
std::mutex SndAudioManager::s_classLock;

namespace {

constexpr const char* kWillResignActive = "UIApplicationWillResignActiveNotification";
constexpr const char* kDidBecomeActive = "UIApplicationDidBecomeActiveNotification";
constexpr const char* kWillTerminate = "UIApplicationWillTerminateNotification";

SndAudioManager* s_sharedManager = nullptr;
bool s_configured = false;
int s_configuredMode = SndAudioManager::kDefaultMode;
int s_managerState = SndAudioManager::kStateNotInitialised;

// The thread of an asynchronous start; joined before the manager is used or ended, and
// at the latest when the program ends.
struct InitialiserThread {
    std::mutex mutex;
    std::thread thread;

    void join()
    {
        // The thread is moved out under the lock but waited for without it, so the mutex is never
        // held for the length of a start. A second caller finds nothing joinable and returns. The
        // initialiser thread itself also returns, since a thread cannot join itself.
        std::thread finished;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!thread.joinable() || thread.get_id() == std::this_thread::get_id()) {
                return;
            }
            finished = std::move(thread);
        }
        finished.join();
    }
    ~InitialiserThread() { join(); }
};

InitialiserThread& initialiserThread()
{
    // Built on first use; its destructor does the join at program end.
    static InitialiserThread thread;
    return thread;
}

} // namespace

// ---- The shared manager -------------------------------------------------------------

SndAudioManager* SndAudioManager::sharedManager()
{
    bool created = false;
    SndAudioManager* manager = nullptr;
    {
        // Held through the whole of init, so a second thread asking meanwhile waits here and then
        // gets the finished manager, not a half-built one.
        const std::lock_guard<std::mutex> lock(s_classLock);
        if (s_sharedManager == nullptr) {
            s_sharedManager = new SndAudioManager();
            s_sharedManager->init(s_configured ? s_configuredMode : kDefaultMode);
            s_managerState = kStateInitialised;
            created = true;
        }
        manager = s_sharedManager;
    }
    // Posted after the lock is released, so an observer may call sharedManager without blocking on
    // itself. Only the call that built the manager posts.
    if (created) {
        hostkit::NotificationCenter::defaultCenter().post(kSndN_AudioManagerInitialised);
    }
    return manager;
}

int SndAudioManager::sharedManagerState()
{
    const std::lock_guard<std::mutex> lock(s_classLock);
    return s_managerState;
}

// Takes effect at the next build; a manager that already exists keeps its mode.
void SndAudioManager::configure(int mode)
{
    const std::lock_guard<std::mutex> lock(s_classLock);
    s_configuredMode = mode;
    s_configured = true;
}

void SndAudioManager::initAsynchronously(int mode)
{
    const std::lock_guard<std::mutex> lock(s_classLock);
    if (s_managerState != kStateNotInitialised) {
        return;
    }
    // Set before the thread starts, so a second call returns above. The new thread waits in
    // sharedManager until this function lets go of s_classLock.
    s_managerState = kStateInitialising;
    s_configuredMode = mode;
    s_configured = true;
    InitialiserThread& starter = initialiserThread();
    const std::lock_guard<std::mutex> threadLock(starter.mutex);
    // The thread object must not be joinable at this point, because assigning over a running one
    // terminates the program. For that reason end joins before it sets the state back.
    starter.thread = std::thread([] { SndAsynchInitialiser().main(); });
}

void SndAudioManager::end()
{
    // Must come before s_classLock is taken: the initialiser thread needs that lock to build the
    // manager, and waiting for it with the lock held would deadlock.
    initialiserThread().join();
    SndAudioManager* manager = nullptr;
    {
        const std::lock_guard<std::mutex> lock(s_classLock);
        manager = s_sharedManager;
        s_sharedManager = nullptr;
        s_managerState = kStateNotInitialised;
    }
    // Released outside the lock, because the destructor stops music, talks to the session and
    // takes down the engine, which is too much to run under a lock that is not recursive.
    if (manager != nullptr) {
        manager->release();
    }
}

// ---- Life cycle ---------------------------------------------------------------------

bool SndAudioManager::init(int mode)
{
    _mode = mode;
    _backgroundMusicCompletionListener = nullptr;
    _isObservingAppEvents = false;
    _mute = false;
    _resigned = false;
    _interrupted = false;
    _enabled = true;
    _audioSessionActive = false;
    setMode(mode);
    _soundEngine = new SndSoundEngine();
    _soundEngine->init();
    // An engine that does not function does not fail init; the manager and its channels are still
    // set up, just without this head start.
    if (_soundEngine->functioning()) {
        // Music's context too, so that after an asynchronous start the first music does
        // not wait for it.
        hostkit::AudioDevice::musicContext(hostkit::AudioDevice::acquire());
    }
    for (int channel = 0; channel < kChannelCount; ++channel) {
        _audioSourceChannels[channel] = SndLongAudioSource::create();
    }
    // Another name for channel 0, not a second reference, so the destructor releases it once,
    // through the array. Loading another file on channel 0 replaces the music.
    _backgroundMusic = _audioSourceChannels[0];
    _backgroundMusic->setBackgroundMusic(true);
    _backgroundMusic->setDelegate(this);
    hostkit::NotificationCenter::defaultCenter().addObserver(this, kSndN_BadAlContext,
        [this] { badAlContextHandler(); });
    return true;
}

// Music, retries and observers are stopped first, while the sources and the engine they may touch
// still exist.
SndAudioManager::~SndAudioManager()
{
    stopBackgroundMusic();
    stopActivationRetries();
    hostkit::NotificationCenter::defaultCenter().removeObserver(this);
    audioSessionSetActive(false);
    // The long sources go before the engine: their contexts sit on the device it holds.
    for (SndLongAudioSource*& source : _audioSourceChannels) {
        source->release();
        source = nullptr;
    }
    _soundEngine->release();
}

// ---- Modes and the audio session ----------------------------------------------------

void SndAudioManager::setMode(int mode)
{
    _mode = mode;
    switch (mode) {
    case 0:
        _audioSessionCategory = hostkit::AudioSession::kCategoryAmbient;
        _willPlayBackgroundMusic = false;
        break;
    case 1:
        _audioSessionCategory = hostkit::AudioSession::kCategorySoloAmbient;
        _willPlayBackgroundMusic = true;
        break;
    case 3:
        _audioSessionCategory = hostkit::AudioSession::kCategoryPlayback;
        _willPlayBackgroundMusic = true;
        break;
    case 4:
        _audioSessionCategory = hostkit::AudioSession::kCategoryPlayAndRecord;
        _willPlayBackgroundMusic = true;
        break;
    default:
        // With another app's audio playing, this app's music stays off and the ambient category
        // lets both be heard; otherwise solo ambient is taken and music may play. The answer holds
        // until setMode runs again, as it does when the app becomes active after resigning.
        _willPlayBackgroundMusic = !isOtherAudioPlaying();
        _audioSessionCategory = _willPlayBackgroundMusic ? hostkit::AudioSession::kCategorySoloAmbient
                                                         : hostkit::AudioSession::kCategoryAmbient;
        break;
    }
    audioSessionSetCategory(_audioSessionCategory);
}

bool SndAudioManager::isOtherAudioPlaying() const
{
    return hostkit::AudioSession::sharedInstance().isOtherAudioPlaying();
}

bool SndAudioManager::isDeviceMuted() const
{
    // An empty route is taken to mean that the device is muted.
    return hostkit::AudioSession::sharedInstance().currentRoute().empty();
}

bool SndAudioManager::audioSessionSetCategory(const std::string& category)
{
    return hostkit::AudioSession::sharedInstance().setCategory(category);
}

bool SndAudioManager::audioSessionSetActive(bool active)
{
    // The flag follows the session only on success, so after a failed call it still tells the last
    // state that was reached.
    if (!hostkit::AudioSession::sharedInstance().setActive(active)) {
        return false;
    }
    _audioSessionActive = active;
    return true;
}

// ---- Long sources and background music ----------------------------------------------

SndLongAudioSource* SndAudioManager::audioSourceForChannel(int channel) const
{
    if (channel < 0 || channel >= kChannelCount) {
        engine::log("audio: no long audio source on channel %d", channel);
        return nullptr;
    }
    return _audioSourceChannels[channel];
}

SndLongAudioSource* SndAudioManager::audioSourceLoad(const std::string& filePath, int channel)
{
    SndLongAudioSource* source = audioSourceForChannel(channel);
    if (source != nullptr) {
        source->load(filePath);
    }
    return source;
}

void SndAudioManager::forEachChannel(const std::function<void(SndLongAudioSource*)>& action) const
{
    for (SndLongAudioSource* source : _audioSourceChannels) {
        action(source);
    }
}

void SndAudioManager::preloadBackgroundMusic(const std::string& filePath)
{
    _backgroundMusic->load(filePath);
}

void SndAudioManager::playBackgroundMusic(const std::string& filePath, bool loop)
{
    _backgroundMusic->load(filePath);
    // -1 repeats without end and 0 plays once. The file is loaded and the loop count set even when
    // the mode or mute keeps play from being called.
    _backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
    if (_willPlayBackgroundMusic && !_mute) {
        _backgroundMusic->play();
    }
}

void SndAudioManager::stopBackgroundMusic()
{
    _backgroundMusic->stop();
}

void SndAudioManager::pauseBackgroundMusic()
{
    _backgroundMusic->pause();
}

void SndAudioManager::resumeBackgroundMusic()
{
    // Needs a paused source, so music that was stopped or never started is not begun by a resume.
    if (_willPlayBackgroundMusic && !_mute && _backgroundMusic->paused()) {
        _backgroundMusic->resume();
    }
}

void SndAudioManager::rewindBackgroundMusic()
{
    _backgroundMusic->rewind();
}

bool SndAudioManager::isBackgroundMusicPlaying() const
{
    return _backgroundMusic->isPlaying();
}

void SndAudioManager::setMute(bool mute)
{
    if (mute == _mute) {
        return;
    }
    _mute = mute;
    _soundEngine->setMute(mute);
    forEachChannel([mute](SndLongAudioSource* source) { source->setMute(mute); });
}

void SndAudioManager::setEnabled(bool enabled)
{
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    _soundEngine->setEnabled(enabled);
    forEachChannel([enabled](SndLongAudioSource* source) { source->setEnabled(enabled); });
}

void SndAudioManager::setBackgroundMusicCompletionListener(std::function<void()> listener)
{
    _backgroundMusicCompletionListener = std::move(listener);
}

// init makes the manager the delegate of the background-music source alone, so the source is not
// compared here.
void SndAudioManager::sndAudioSourceDidFinishPlaying(SndLongAudioSource* source)
{
    (void)source;
    if (_backgroundMusicCompletionListener) {
        _backgroundMusicCompletionListener();
    }
}

// ---- Focus --------------------------------------------------------------------------

void SndAudioManager::setResignBehavior(int resignBehavior, bool autoHandle)
{
    _resignBehavior = resignBehavior;
    // The observers are added once at most. A later call can change the behaviour, but passing
    // autoHandle as false does not remove them.
    if (!autoHandle || _isObservingAppEvents) {
        return;
    }
    hostkit::NotificationCenter& center = hostkit::NotificationCenter::defaultCenter();
    center.addObserver(this, kWillResignActive, [this] { applicationWillResignActive(); });
    center.addObserver(this, kDidBecomeActive, [this] { applicationDidBecomeActive(); });
    center.addObserver(this, kWillTerminate, [this] { applicationWillTerminate(); });
    _isObservingAppEvents = true;
}

void SndAudioManager::applicationWillResignActive()
{
    _resigned = true;
    audioSessionSetCategory(hostkit::AudioSession::kCategoryAmbient);
    // Any other behaviour leaves the sources as they are and changes only the session category.
    if (_resignBehavior == kResignStop) {
        forEachChannel([](SndLongAudioSource* source) { source->stop(); });
    } else if (_resignBehavior == kResignStopAndResume) {
        forEachChannel([](SndLongAudioSource* source) {
            // Read before stop, as a stopped source no longer counts as playing. Sources that were
            // silent get false, which also clears a mark from an earlier resign.
            source->setSystemPaused(source->isPlaying());
            source->stop();
        });
    }
}

void SndAudioManager::applicationDidBecomeActive()
{
    // iOS also reports the app active at launch, with no resign before it; there is nothing to
    // restore then.
    if (!_resigned) {
        return;
    }
    _resigned = false;
    // Puts back the category that resigning replaced and, in the default modes, looks again for
    // other audio, so the test below uses a fresh answer.
    setMode(_mode);
    if (_resignBehavior != kResignStopAndResume || !_willPlayBackgroundMusic) {
        return;
    }
    forEachChannel([](SndLongAudioSource* source) {
        if (source->systemPaused()) {
            // A stopped source does not resume; it plays on from where it stopped.
            source->play();
            source->setSystemPaused(false);
        }
    });
}

void SndAudioManager::applicationWillTerminate()
{
    stopBackgroundMusic();
}

// ---- Interruptions ------------------------------------------------------------------

void SndAudioManager::audioSessionInterrupted()
{
    // A repeated notice is ignored until audioSessionResumed clears the flag.
    if (_interrupted) {
        return;
    }
    _interrupted = true;
    // A retry left over from the previous interruption could otherwise activate the session in the
    // middle of this one.
    stopActivationRetries();
    audioSessionSetActive(false);
    if (alcGetCurrentContext() != nullptr) {
        alcMakeContextCurrent(nullptr);
        alGetError();
    }
}

void SndAudioManager::audioSessionResumed()
{
    if (!_interrupted) {
        return;
    }
    _interrupted = false;
    // Done before activation and whatever its result, so OpenAL calls have a context again even
    // while the session is still being retried.
    restoreOpenALContext();
    if (audioSessionSetActive(true)) {
        return;
    }
    // Tried again later on the Scheduler, never by waiting here.
    _activationRetriesLeft = kReactivationRetries;
    // Retained so that stopActivationRetries can still unschedule on this same object. A non-null
    // pointer also marks that retries are pending.
    _retryScheduler = engine::Director::getInstance()->getScheduler();
    _retryScheduler->retain();
    // The repeat count leaves out the first call, so one less than the number of tries is passed:
    // 3 tries would be 1 call and 2 repeats.
    _retryScheduler->schedule(engine::scheduleSelector(&SndAudioManager::retryActivation), this, kReactivationInterval,
        static_cast<unsigned int>(kReactivationRetries - 1), 0.0f, false);
}

// Runs once per interval. Success or the last failed try ends the series through
// stopActivationRetries; after the last failure the session simply stays inactive.
void SndAudioManager::retryActivation(float dt)
{
    (void)dt;
    --_activationRetriesLeft;
    if (audioSessionSetActive(true)) {
        stopActivationRetries();
    } else if (_activationRetriesLeft <= 0) {
        engine::log("audio: the audio session could not be activated again; carrying on");
        stopActivationRetries();
    }
}

void SndAudioManager::stopActivationRetries()
{
    // With no retries pending this does nothing, so it can be called from the destructor and at
    // each interruption without checking first.
    if (_retryScheduler == nullptr) {
        return;
    }
    _retryScheduler->unschedule(engine::scheduleSelector(&SndAudioManager::retryActivation), this);
    _retryScheduler->release();
    _retryScheduler = nullptr;
    _activationRetriesLeft = 0;
}

void SndAudioManager::restoreOpenALContext()
{
    // A context that is already current is left alone, and an engine without one has nothing to
    // restore.
    if (alcGetCurrentContext() == nullptr && _soundEngine->openALContext() != nullptr) {
        alcMakeContextCurrent(_soundEngine->openALContext());
        // Reading the error clears it, so one left from before is not blamed on the next OpenAL
        // call.
        alGetError();
    }
}

// A lost context during an interruption is treated as the end of that interruption and takes the
// normal resume path. Outside one, the notice is ignored.
void SndAudioManager::badAlContextHandler()
{
    if (_interrupted && alcGetCurrentContext() == nullptr) {
        audioSessionResumed();
    }
}

} // namespace audio
