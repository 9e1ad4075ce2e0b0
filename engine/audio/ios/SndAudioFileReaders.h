#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <AL/al.h>

namespace audio {

// A sound decoded whole, as OpenAL takes it.
struct SndDecodedSound {
    std::vector<unsigned char> data;
    // AL_FORMAT_MONO8, AL_FORMAT_MONO16, AL_FORMAT_STEREO8 or AL_FORMAT_STEREO16.
    ALenum format = 0;
    // Hertz, the file's rate truncated.
    ALsizei frequency = 0;
};

// The sound-file readers. Each fills out and answers true, or logs why the file was
// refused and answers false (out is then empty).

// By extension: "wav" (any case) or none goes to sndloadPCMFileData, anything else to
// sndloadConvertedAudioData.
bool sndloadAudioData(const std::string& path, SndDecodedSound& out);
// A RIFF WAVE file of linear PCM with 1 or 2 channels: 8 or 16 bits as stored; 24- or
// 32-bit integers and 32- or 64-bit floats through the converting reader music uses,
// as 16-bit samples.
bool sndloadPCMFileData(const std::string& path, SndDecodedSound& out);
// sndloadPCMFileData on the bytes of a whole file; name is only for the log.
bool sndloadPCMData(const unsigned char* bytes, size_t size, const std::string& name, SndDecodedSound& out);
// Any file the system decoder reads with 1 or 2 channels, as 16-bit PCM at its own rate.
bool sndloadConvertedAudioData(const std::string& path, SndDecodedSound& out);

} // namespace audio
