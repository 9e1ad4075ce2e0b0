/*
 * Stores the buffer id and takes the path over by moving it.
 */
#include "engine/audio/ios/SndBufferLoadRequest.h"

#include <utility>

namespace audio {

SndBufferLoadRequest::SndBufferLoadRequest(int soundId, std::string filePath)
    : _soundId(soundId)
    , _filePath(std::move(filePath))
{
}

} // namespace audio
