#pragma once

#include <string>

namespace audio {

// One file to load into one buffer id (SndSoundEngine::loadBuffersAsynchronously).
class SndBufferLoadRequest {
public:
    SndBufferLoadRequest(int soundId, std::string filePath);

    int soundId() const { return _soundId; }
    const std::string& filePath() const { return _filePath; }

private:
    int _soundId;
    std::string _filePath;
};

} // namespace audio
