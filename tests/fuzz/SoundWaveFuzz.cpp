#include <cstddef>
#include <cstdint>

#include <AL/al.h>

#include "engine/audio/ios/SndAudioFileReaders.h"

// Any bytes as a WAVE file: refused, or whole frames of a format OpenAL takes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    audio::SndDecodedSound sound;
    if (!audio::sndloadPCMData(data, size, "fuzz", sound)) {
        return 0;
    }
    const size_t frameBytes = sound.format == AL_FORMAT_MONO8 ? 1 : sound.format == AL_FORMAT_STEREO16 ? 4 : 2;
    if (sound.data.empty() || sound.data.size() % frameBytes != 0 || sound.data.size() > size || sound.frequency <= 0) {
        __builtin_trap();
    }
    return 0;
}
