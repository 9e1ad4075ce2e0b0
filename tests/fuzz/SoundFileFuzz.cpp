// libFuzzer target: any bytes as a sound file the converting reader opens (libsndfile:
// Ogg Vorbis, FLAC, AIFF, AU, CAF, MP3, ...), kept in a memory file. A sound it takes
// is whole 16-bit frames, mono or stereo, at a rate above 0.
// Refused files log a line each: run with -close_fd_mask=1 to keep the output quiet.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include <AL/al.h>

#include "engine/audio/ios/SndAudioFileReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int fd = memfd_create("sound-file-fuzz", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0) {
        return 0;
    }
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
        return 0;
    }
    audio::SndDecodedSound sound;
    if (!audio::sndloadConvertedAudioData(path, sound)) {
        if (!sound.data.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    const size_t frameBytes = sound.format == AL_FORMAT_STEREO16 ? 4 : 2;
    if ((sound.format != AL_FORMAT_MONO16 && sound.format != AL_FORMAT_STEREO16) || sound.data.empty()
        || sound.data.size() % frameBytes != 0 || sound.frequency <= 0) {
        __builtin_trap();
    }
    return 0;
}
