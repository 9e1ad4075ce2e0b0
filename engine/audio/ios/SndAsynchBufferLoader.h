#pragma once

#include <vector>

#include "engine/audio/ios/SndBufferLoadRequest.h"

namespace audio {

class SndSoundEngine;

// Loads a list of files into their buffers, one after the other, on whatever thread
// runs main (the engine's loader thread), and reports progress through the engine.
class SndAsynchBufferLoader {
public:
    // The engine is not retained: it waits for its loaders before it goes.
    SndAsynchBufferLoader(std::vector<SndBufferLoadRequest> loadRequests, SndSoundEngine* soundEngine);

    // Progress 0, then 1 / (number of requests) more after each file, 1.0 at the end;
    // finally posts kSndN_AsynchLoadComplete.
    void main();

private:
    std::vector<SndBufferLoadRequest> _loadRequests;
    SndSoundEngine* _soundEngine;
};

} // namespace audio
