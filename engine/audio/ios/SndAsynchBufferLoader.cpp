/*
 * Turns its list of requests into loadBuffer calls on the sound engine, which holds the progress
 * value as well; this object keeps just the list and the engine pointer.
 */
#include "engine/audio/ios/SndAsynchBufferLoader.h"

#include <utility>

#include "engine/audio/ios/SndSoundEngine.h"
#include "engine/audio/ios/SndTypes.h"
#include "hostkit/NotificationCenter.h"

namespace audio {

SndAsynchBufferLoader::SndAsynchBufferLoader(std::vector<SndBufferLoadRequest> loadRequests,
    SndSoundEngine* soundEngine)
    : _loadRequests(std::move(loadRequests))
    , _soundEngine(soundEngine)
{
}

void SndAsynchBufferLoader::main()
{
    _soundEngine->setAsynchLoadProgress(0.0f);
    if (!_loadRequests.empty()) {
        const float step = 1.0f / static_cast<float>(_loadRequests.size());
        for (const SndBufferLoadRequest& request : _loadRequests) {
            _soundEngine->loadBuffer(request.soundId(), request.filePath());
            _soundEngine->setAsynchLoadProgress(_soundEngine->asynchLoadProgress() + step);
        }
    }
    // Adding a rounded step such as 1/3 need not land on exactly 1, so the end value is set
    // outright. An empty list comes here straight from 0.
    _soundEngine->setAsynchLoadProgress(1.0f);
    hostkit::NotificationCenter::defaultCenter().post(kSndN_AsynchLoadComplete);
}

} // namespace audio
