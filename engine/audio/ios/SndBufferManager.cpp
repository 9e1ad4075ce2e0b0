/*
 * Maps file paths to buffer ids and loads or unloads the engine's buffers to match. A lookup that
 * misses takes an id, freed ones first, and records the path once the engine has loaded it. The
 * engine is retained for the manager's whole life.
 */
#include "engine/audio/ios/SndBufferManager.h"

#include "engine/audio/ios/SndSoundEngine.h"

namespace audio {

namespace {
constexpr size_t kInitialCapacity = 64;
}

SndBufferManager::SndBufferManager(SndSoundEngine* soundEngine)
    : _soundEngine(soundEngine)
{
    _soundEngine->retain();
    _loadedBuffers.reserve(kInitialCapacity);
}

SndBufferManager::~SndBufferManager()
{
    _soundEngine->release();
}

int SndBufferManager::bufferForFile(const std::string& filePath, bool create)
{
    const auto loaded = _loadedBuffers.find(filePath);
    if (loaded != _loadedBuffers.end()) {
        return loaded->second;
    }
    if (!create) {
        return -1;
    }
    // The most recently freed id goes out first; the counter moves on when none is free, which
    // keeps ids dense.
    int bufferId = 0;
    if (_freedBuffers.empty()) {
        bufferId = _nextBufferId++;
    } else {
        bufferId = _freedBuffers.back();
        _freedBuffers.pop_back();
    }
    if (!_soundEngine->loadBuffer(bufferId, filePath)) {
        // The id holds no sound, so the next new file may take it.
        _freedBuffers.push_back(bufferId);
        return -1;
    }
    _loadedBuffers.emplace(filePath, bufferId);
    return bufferId;
}

void SndBufferManager::releaseBufferForFile(const std::string& filePath)
{
    const auto loaded = _loadedBuffers.find(filePath);
    if (loaded == _loadedBuffers.end()) {
        return;
    }
    _soundEngine->unloadBuffer(loaded->second);
    _freedBuffers.push_back(loaded->second);
    _loadedBuffers.erase(loaded);
}

} // namespace audio
