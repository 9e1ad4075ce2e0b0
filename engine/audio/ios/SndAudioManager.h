#pragma once

#include <mutex>

#include "engine/audio/ios/SndAudioInterruptProtocol.h"

namespace audio {

class SndSoundEngine;

// The shared owner of the device's audio: the sound engine for effects. Main thread.
class SndAudioManager : public SndAudioInterruptProtocol {
public:
    // Manager states.
    static constexpr int kStateNotInitialised = 0;
    static constexpr int kStateInitialising = 1;
    static constexpr int kStateInitialised = 2;
    // The mode used unless configure was called first.
    static constexpr int kDefaultMode = 2;

    // Created on first use (posting kSndN_AudioManagerInitialised).
    static SndAudioManager* sharedManager();
    static int sharedManagerState();
    // The mode of the next creation.
    static void configure(int mode);
    // Releases the shared manager; the next sharedManager makes a new one.
    static void end();

    ~SndAudioManager() override;

    SndSoundEngine* soundEngine() const { return _soundEngine; }

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

private:
    SndAudioManager() = default;
    bool init(int mode);

    static std::mutex s_classLock;

    SndSoundEngine* _soundEngine = nullptr; // retained
    int _mode = kDefaultMode;
    bool _mute = false;
    bool _enabled = true;
};

} // namespace audio
