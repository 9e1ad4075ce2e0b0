#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "engine/audio/ios/SndAudioInterruptProtocol.h"
#include "engine/audio/ios/SndLongAudioSourceDelegate.h"

namespace engine {
class Scheduler;
}

namespace audio {

class SndLongAudioSource;
class SndSoundEngine;

// The shared owner of the device's audio: picks the audio session's category from an
// audio mode (which decides whether music may play), owns the sound engine for effects
// and two long sources (channel 0, the background music, and channel 1), and keeps
// sound alive across interruptions and, when asked, across losing and regaining focus.
// Main thread, except sharedManager and initAsynchronously.
class SndAudioManager : public SndAudioInterruptProtocol, public SndLongAudioSourceDelegate {
public:
    // Manager states.
    static constexpr int kStateNotInitialised = 0;
    static constexpr int kStateInitialising = 1;
    static constexpr int kStateInitialised = 2;
    // Audio modes: 0 effects only, over other audio; 1 music too, alone; 2 (the default,
    // and any unknown value) music only when no other audio plays at the time; 3
    // playback; 4 playback and recording.
    static constexpr int kDefaultMode = 2;
    // What losing focus does (setResignBehavior).
    static constexpr int kResignDoNothing = 0;
    static constexpr int kResignStopAndResume = 1;
    static constexpr int kResignStop = 2;
    // Channels of the long sources.
    static constexpr int kChannelCount = 2;
    // Reactivation after an interruption: tries every half second, ten times at most.
    static constexpr float kReactivationInterval = 0.5f;
    static constexpr int kReactivationRetries = 10;

    // Created on first use, in the configured mode (kDefaultMode unless configure was
    // called), posting kSndN_AudioManagerInitialised. Waits for an asynchronous start.
    static SndAudioManager* sharedManager();
    static int sharedManagerState();
    // The mode of the next creation.
    static void configure(int mode);
    // In state 0 only: configures the mode and creates the manager on a thread of its own.
    static void initAsynchronously(int mode);
    // Releases the shared manager; the next sharedManager makes a new one.
    static void end();

    ~SndAudioManager() override;

    void setMode(int mode);
    int mode() const { return _mode; }
    const std::string& audioSessionCategory() const { return _audioSessionCategory; }
    bool isOtherAudioPlaying() const;
    // True when there is no output device.
    bool isDeviceMuted() const;
    bool audioSessionSetCategory(const std::string& category);
    bool audioSessionSetActive(bool active);
    bool audioSessionActive() const { return _audioSessionActive; }

    SndSoundEngine* soundEngine() const { return _soundEngine; }
    SndLongAudioSource* backgroundMusic() const { return _backgroundMusic; }
    // Whether the mode lets music play.
    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }
    // Null for a channel other than 0 and 1.
    SndLongAudioSource* audioSourceForChannel(int channel) const;
    SndLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);

    void preloadBackgroundMusic(const std::string& filePath);
    // Loads the file; loops without end or plays once; starts it only when music may
    // play and the manager is not muted.
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    // Called on the main thread when the background music has played out.
    void setBackgroundMusicCompletionListener(std::function<void()> listener);
    void sndAudioSourceDidFinishPlaying(SndLongAudioSource* source) override;

    // With autoHandle, follows the application's focus notifications from then on.
    void setResignBehavior(int resignBehavior, bool autoHandle);
    int resignBehavior() const { return _resignBehavior; }
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    // The audio session's interruption calls.
    void beginInterruption() { audioSessionInterrupted(); }
    void endInterruption() { audioSessionResumed(); }
    void audioSessionInterrupted();
    // Never waits: the OpenAL context comes back at once, and a refused reactivation
    // is tried again on the Scheduler.
    void audioSessionResumed();
    void badAlContextHandler();
    bool interrupted() const { return _interrupted; }

private:
    SndAudioManager() = default;
    bool init(int mode);
    void restoreOpenALContext();
    void retryActivation(float dt);
    void stopActivationRetries();
    void forEachChannel(const std::function<void(SndLongAudioSource*)>& action) const;

    static std::mutex s_classLock;

    SndSoundEngine* _soundEngine = nullptr;                       // retained
    SndLongAudioSource* _audioSourceChannels[kChannelCount] = {}; // retained
    SndLongAudioSource* _backgroundMusic = nullptr;
    int _mode = kDefaultMode;
    std::string _audioSessionCategory;
    bool _willPlayBackgroundMusic = false;
    bool _mute = false;
    bool _enabled = true;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool _isObservingAppEvents = false;
    int _resignBehavior = kResignDoNothing;
    std::function<void()> _backgroundMusicCompletionListener;
    // Where reactivation retries run (retained while they do), and how many are left.
    engine::Scheduler* _retryScheduler = nullptr;
    int _activationRetriesLeft = 0;
};

} // namespace audio
