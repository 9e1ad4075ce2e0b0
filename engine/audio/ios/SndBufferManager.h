#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace audio {

class SndSoundEngine;

// Sound files by path to the engine's buffer ids: a file is loaded into a free buffer
// on first use; ids of unloaded files are handed out again before new ones. Keeps the
// engine alive. Main thread.
class SndBufferManager {
public:
    explicit SndBufferManager(SndSoundEngine* soundEngine);
    ~SndBufferManager();
    SndBufferManager(const SndBufferManager&) = delete;
    SndBufferManager& operator=(const SndBufferManager&) = delete;

    // The id of the loaded file; with create, loads it when it is not loaded yet. -1 when
    // there is none or the file does not load (its id is then free again).
    int bufferForFile(const std::string& filePath, bool create);
    // Unloads the file's buffer and frees its id.
    void releaseBufferForFile(const std::string& filePath);

private:
    SndSoundEngine* _soundEngine;
    std::unordered_map<std::string, int> _loadedBuffers;
    std::vector<int> _freedBuffers;
    int _nextBufferId = 0;
};

} // namespace audio
