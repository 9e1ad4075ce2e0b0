/*
 * Owns the effect buffers and splits the work between two shared objects: music, mute and enabling
 * go to the SndAudioManager, effects to its sound engine. An effect's path becomes a buffer id in
 * bufferForEffect, and that id is then played or given a source; pausing, resuming and stopping
 * one effect work on the sound id that playing returned. sharedEngine builds and initialises the
 * one instance on first use, and the other methods rely on the pointers init sets.
 */
#include "engine/audio/ios/SimpleAudioEngine_objc.h"

#include <mutex>

#include "engine/audio/ios/SndAudioManager.h"
#include "engine/audio/ios/SndBufferManager.h"
#include "engine/audio/ios/SndLongAudioSource.h"
#include "engine/audio/ios/SndSoundEngine.h"
#include "engine/audio/ios/SndTypes.h"
#include "engine/core/Log.h"

namespace audio {

namespace {

// Effects played by path and sources handed out by soundSourceForFile share this group.
constexpr int kEffectsSourceGroup = 0;

std::mutex s_classLock;
SimpleAudioEngine_objc* s_sharedEngine = nullptr;

} // namespace

SimpleAudioEngine_objc* SimpleAudioEngine_objc::sharedEngine()
{
    const std::lock_guard<std::mutex> lock(s_classLock);
    if (s_sharedEngine == nullptr) {
        s_sharedEngine = new SimpleAudioEngine_objc();
        s_sharedEngine->init();
    }
    return s_sharedEngine;
}

// The pointer is taken and cleared under the lock but released after it, so a teardown here does
// not run with s_classLock held. The release comes before SndAudioManager::end() so that this side
// lets go of its shared instance first.
void SimpleAudioEngine_objc::end()
{
    SimpleAudioEngine_objc* engine = nullptr;
    {
        const std::lock_guard<std::mutex> lock(s_classLock);
        engine = s_sharedEngine;
        s_sharedEngine = nullptr;
    }
    if (engine != nullptr) {
        engine->release();
    }
    SndAudioManager::end();
}

bool SimpleAudioEngine_objc::init()
{
    _audioManager = SndAudioManager::sharedManager();
    // Retained here and released in the destructor, as the sound engine is, so both last as long
    // as this object uses them.
    _audioManager->retain();
    _soundEngine = _audioManager->soundEngine();
    _soundEngine->retain();
    _bufferManager = std::make_unique<SndBufferManager>(_soundEngine);
    _mute = false;
    _enabled = true;
    return true;
}

SimpleAudioEngine_objc::~SimpleAudioEngine_objc()
{
    // The buffer manager was built on the sound engine, so it goes while that is still retained.
    _bufferManager.reset();
    _soundEngine->release();
    _audioManager->release();
}

void SimpleAudioEngine_objc::preloadBackgroundMusic(const std::string& filePath)
{
    _audioManager->preloadBackgroundMusic(filePath);
}

// Loops, unlike SimpleAudioEngine::playBackgroundMusic, whose loop defaults to false.
void SimpleAudioEngine_objc::playBackgroundMusic(const std::string& filePath)
{
    _audioManager->playBackgroundMusic(filePath, true);
}

void SimpleAudioEngine_objc::playBackgroundMusic(const std::string& filePath, bool loop)
{
    _audioManager->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngine_objc::stopBackgroundMusic()
{
    _audioManager->stopBackgroundMusic();
}

void SimpleAudioEngine_objc::pauseBackgroundMusic()
{
    _audioManager->pauseBackgroundMusic();
}

void SimpleAudioEngine_objc::resumeBackgroundMusic()
{
    _audioManager->resumeBackgroundMusic();
}

void SimpleAudioEngine_objc::rewindBackgroundMusic()
{
    _audioManager->rewindBackgroundMusic();
}

bool SimpleAudioEngine_objc::isBackgroundMusicPlaying() const
{
    return _audioManager->isBackgroundMusicPlaying();
}

bool SimpleAudioEngine_objc::willPlayBackgroundMusic() const
{
    return _audioManager->willPlayBackgroundMusic();
}

float SimpleAudioEngine_objc::backgroundMusicVolume() const
{
    return _audioManager->backgroundMusic()->volume();
}

void SimpleAudioEngine_objc::setBackgroundMusicVolume(float volume)
{
    _audioManager->backgroundMusic()->setVolume(volume);
}

float SimpleAudioEngine_objc::effectsVolume() const
{
    return _soundEngine->masterGain();
}

void SimpleAudioEngine_objc::setEffectsVolume(float volume)
{
    _soundEngine->setMasterGain(volume);
}

// Returns the buffer id, where 0 is valid, or a negative value when the load fails or the path
// waits out its back-off. A failure is recorded only while the sound engine functions; otherwise
// it adds no wait, and a path with none pending is tried again on the next request.
int SimpleAudioEngine_objc::bufferForEffect(const std::string& filePath)
{
    if (!_failedFiles.mayTry(filePath)) {
        return -1;
    }
    const int bufferId = _bufferManager->bufferForFile(filePath, true);
    if (bufferId >= 0) {
        _failedFiles.forget(filePath);
    } else if (_soundEngine->functioning() && _failedFiles.failed(filePath)) {
        engine::log("audio: effect %s does not load; it is tried again now and then", filePath.c_str());
    }
    return bufferId;
}

uint32_t SimpleAudioEngine_objc::playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain)
{
    const int bufferId = bufferForEffect(filePath);
    if (bufferId < 0) {
        return kSndSoundNotPlayed;
    }
    return _soundEngine->playSound(bufferId, kEffectsSourceGroup, pitch, pan, gain, loop);
}

void SimpleAudioEngine_objc::stopEffect(uint32_t soundId)
{
    _soundEngine->stopSound(soundId);
}

void SimpleAudioEngine_objc::pauseEffect(uint32_t soundId)
{
    _soundEngine->pauseSound(soundId);
}

void SimpleAudioEngine_objc::resumeEffect(uint32_t soundId)
{
    _soundEngine->resumeSound(soundId);
}

void SimpleAudioEngine_objc::pauseAllEffects()
{
    _soundEngine->pauseAllSounds();
}

void SimpleAudioEngine_objc::resumeAllEffects()
{
    _soundEngine->resumeAllSounds();
}

void SimpleAudioEngine_objc::stopAllEffects()
{
    _soundEngine->stopAllSounds();
}

// Clearing the back-off first makes the load run now. The id is dropped, but a failure is still
// recorded, so the next play may be refused once.
void SimpleAudioEngine_objc::preloadEffect(const std::string& filePath)
{
    _failedFiles.forget(filePath);
    bufferForEffect(filePath);
}

void SimpleAudioEngine_objc::unloadEffect(const std::string& filePath)
{
    _failedFiles.forget(filePath);
    _bufferManager->releaseBufferForFile(filePath);
}

SndSoundSource* SimpleAudioEngine_objc::soundSourceForFile(const std::string& filePath)
{
    const int bufferId = bufferForEffect(filePath);
    return bufferId < 0 ? nullptr : _soundEngine->soundSourceForSound(bufferId, kEffectsSourceGroup);
}

void SimpleAudioEngine_objc::setMute(bool mute)
{
    // Only changes are passed on; init sets _mute to false, so unmuting a new engine does nothing.
    if (mute == _mute) {
        return;
    }
    _mute = mute;
    _audioManager->setMute(mute);
}

void SimpleAudioEngine_objc::setEnabled(bool enabled)
{
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    _audioManager->setEnabled(enabled);
}

} // namespace audio
