/*
 * Turns file names into paths and hands each command to the shared SimpleAudioEngine_objc, which
 * is fetched anew for each call, so no pointer to it is kept past destroyInstance. Effects to play
 * or preload go through fullPath, where a missing name waits out its back-off; unloading and music
 * skip that wait. The platform side keeps a second back-off, keyed by full path, for files that
 * are found but do not load.
 */
#include "engine/audio/SimpleAudioEngine.h"

#include <algorithm>

#include "engine/audio/ios/SimpleAudioEngine_objc.h"
#include "engine/audio/ios/SndTypes.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace audio {

namespace {

SimpleAudioEngine* s_instance = nullptr;

float clampVolume(float volume)
{
    return std::min(std::max(volume, 0.0f), 1.0f);
}

SimpleAudioEngine_objc* platform()
{
    return SimpleAudioEngine_objc::sharedEngine();
}

} // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance()
{
    if (s_instance == nullptr) {
        s_instance = new SimpleAudioEngine();
    }
    return s_instance;
}

// The remembered names go with the instance; the platform side is taken down even when no instance
// was made. A later getInstance starts afresh.
void SimpleAudioEngine::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
    SimpleAudioEngine_objc::end();
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

// With a file that stays missing, request 1 looks and logs, 2 is refused, 3 looks again, 4 and 5
// are refused, and 6 looks again. A refusal and a miss both return an empty string, so callers
// can't tell them apart.
std::string SimpleAudioEngine::fullPath(const std::string& filePath)
{
    if (!_missingFiles.mayTry(filePath)) {
        return std::string();
    }
    const std::string path = effectPath(filePath);
    if (path.empty()) {
        if (_missingFiles.failed(filePath)) {
            engine::log("audio: no sound file %s; it is looked for again now and then", filePath.c_str());
        }
        return std::string();
    }
    // Also clears the failure count, so if the file goes missing later the wait starts at one
    // request and the miss is logged again.
    _missingFiles.forget(filePath);
    return path;
}

std::string SimpleAudioEngine::effectPath(const std::string& filePath)
{
    // A relative name that resolves to nothing comes back relative.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(filePath);
    return path.empty() || !files->isAbsolutePath(path) ? std::string() : path;
}

// No back-off here: the platform side gets each music request, even with a name that resolves to
// nothing.
std::string SimpleAudioEngine::musicPath(const std::string& filePath)
{
    return engine::FileUtils::getInstance()->fullPathForFilename(filePath);
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath)
{
    platform()->preloadBackgroundMusic(musicPath(filePath));
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop)
{
    platform()->playBackgroundMusic(musicPath(filePath), loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData)
{
    (void)releaseData;
    platform()->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    platform()->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    platform()->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    platform()->rewindBackgroundMusic();
}

bool SimpleAudioEngine::willPlayBackgroundMusic()
{
    return platform()->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying()
{
    return platform()->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume()
{
    return platform()->backgroundMusicVolume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    platform()->setBackgroundMusicVolume(clampVolume(volume));
}

float SimpleAudioEngine::getEffectsVolume()
{
    return platform()->effectsVolume();
}

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    platform()->setEffectsVolume(clampVolume(volume));
}

uint32_t SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain)
{
    const std::string path = fullPath(filePath);
    // Returns before platform() is called, so a missing effect does not bring up the audio stack.
    if (path.empty()) {
        return kSndSoundNotPlayed;
    }
    return platform()->playEffect(path, loop, pitch, pan, gain);
}

void SimpleAudioEngine::pauseEffect(uint32_t soundId)
{
    platform()->pauseEffect(soundId);
}

void SimpleAudioEngine::pauseAllEffects()
{
    platform()->pauseAllEffects();
}

void SimpleAudioEngine::resumeEffect(uint32_t soundId)
{
    platform()->resumeEffect(soundId);
}

void SimpleAudioEngine::resumeAllEffects()
{
    platform()->resumeAllEffects();
}

void SimpleAudioEngine::stopEffect(uint32_t soundId)
{
    platform()->stopEffect(soundId);
}

void SimpleAudioEngine::stopAllEffects()
{
    platform()->stopAllEffects();
}

void SimpleAudioEngine::preloadEffect(const std::string& filePath)
{
    // Asked for on purpose: looked for now, whatever an earlier failure said.
    _missingFiles.forget(filePath);
    const std::string path = fullPath(filePath);
    if (!path.empty()) {
        platform()->preloadEffect(path);
    }
}

// Uses effectPath, not fullPath: an unload must not be refused by the back-off, nor count a
// missing file as a failure that delays the next play.
void SimpleAudioEngine::unloadEffect(const std::string& filePath)
{
    _missingFiles.forget(filePath);
    const std::string path = effectPath(filePath);
    if (!path.empty()) {
        platform()->unloadEffect(path);
    }
}

} // namespace audio
