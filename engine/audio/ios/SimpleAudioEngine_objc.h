#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/LoadBackoff.h"
#include "engine/audio/ios/SndAudioInterruptProtocol.h"

namespace audio {

class SndAudioManager;
class SndBufferManager;
class SndSoundEngine;
class SndSoundSource;

// The platform half of the simple audio engine: owns the audio stack (through the
// shared audio manager), plays music through the manager's background-music source and
// effects by full path through the buffer manager on source group 0. Main thread.
class SimpleAudioEngine_objc : public SndAudioInterruptProtocol {
public:
    // Created on first use, which brings up the whole audio stack.
    static SimpleAudioEngine_objc* sharedEngine();
    // Takes the audio stack down; the next sharedEngine builds it again.
    static void end();

    ~SimpleAudioEngine_objc() override;

    // Music, through the audio manager's background-music source.
    void preloadBackgroundMusic(const std::string& filePath);
    // Loops without end.
    void playBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    bool willPlayBackgroundMusic() const;
    float backgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);

    float effectsVolume() const;
    void setEffectsVolume(float volume);
    // The sound id, or kSndSoundNotPlayed when the file does not load. A file that
    // failed to load is tried again after a back-off (LoadBackoff).
    uint32_t playEffect(const std::string& filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
        float gain = 1.0f);
    void stopEffect(uint32_t soundId);
    void pauseEffect(uint32_t soundId);
    void resumeEffect(uint32_t soundId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    // Both let a file that failed be tried again at once; preloading tries it now.
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);
    // A free-standing source for the file on group 0, or null. Autoreleased.
    SndSoundSource* soundSourceForFile(const std::string& filePath);

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    SndAudioManager* audioManager() const { return _audioManager; }
    SndSoundEngine* soundEngine() const { return _soundEngine; }

private:
    SimpleAudioEngine_objc() = default;
    bool init();
    // The loaded buffer of the file, loading it on first use; -1 when it does not load
    // or waits out its back-off.
    int bufferForEffect(const std::string& filePath);

    SndAudioManager* _audioManager = nullptr; // retained
    SndSoundEngine* _soundEngine = nullptr;   // retained
    std::unique_ptr<SndBufferManager> _bufferManager;
    LoadBackoff _failedFiles;
    bool _mute = false;
    bool _enabled = true;
};

} // namespace audio
