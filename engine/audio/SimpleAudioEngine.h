#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/LoadBackoff.h"

namespace audio {

// The game's whole audio interface: background music and sound effects by file name.
// Names are resolved through engine::FileUtils and the commands go to the platform
// side (SimpleAudioEngine_objc), which brings up the audio stack on first use. An
// effect whose name resolves to no file is looked up again only after a back-off
// (LoadBackoff), or at once after its preloadEffect or unloadEffect. Main thread.
class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // Takes the audio stack down and forgets the remembered names (tests start clean).
    static void destroyInstance();

    virtual ~SimpleAudioEngine();

    // Music: one streamed track. A name that resolves to no file leaves no music.
    virtual void preloadBackgroundMusic(const std::string& filePath);
    virtual void playBackgroundMusic(const std::string& filePath, bool loop = false);
    // Release data or not, the same.
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    // Whether the audio mode lets music play.
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    virtual void setBackgroundMusicVolume(float volume);

    // Volumes are clamped to 0..1.
    virtual float getEffectsVolume();
    virtual void setEffectsVolume(float volume);

    // The sound id, or kSndSoundNotPlayed / kSndNoSourceAvailable (engine/audio/ios/SndTypes.h).
    virtual uint32_t playEffect(const std::string& filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
        float gain = 1.0f);
    // By id: a stale id (its source plays something newer) is refused.
    virtual void pauseEffect(uint32_t soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(uint32_t soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(uint32_t soundId);
    virtual void stopAllEffects();
    // Both let an effect that failed be tried again at once.
    virtual void preloadEffect(const std::string& filePath);
    virtual void unloadEffect(const std::string& filePath);

protected:
    SimpleAudioEngine() = default;

private:
    // The full path of the name; "" (logged once) when there is no such file, or while
    // the name waits out its back-off.
    std::string fullPath(const std::string& filePath);
    // The full path, or "" when there is no such file; nothing is remembered.
    static std::string effectPath(const std::string& filePath);
    // The full path, or the name as it is when there is no such file.
    static std::string musicPath(const std::string& filePath);

    LoadBackoff _missingFiles;
};

} // namespace audio
