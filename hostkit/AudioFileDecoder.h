#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

namespace hostkit {

class SndfileLibrary;

// Reads any sound file the system's decoder knows (libsndfile: WAV, AIFF, CAF, FLAC,
// Ogg Vorbis, Opus, MP3, ...) as interleaved signed 16-bit samples in native byte order
// at the file's own rate: the stand-in for the platform's converting file reader.
class AudioFileDecoder {
public:
    // Null, with a log line naming the file and the reason, when it cannot be opened.
    static std::unique_ptr<AudioFileDecoder> open(const std::string& path);

    ~AudioFileDecoder();
    AudioFileDecoder(const AudioFileDecoder&) = delete;
    AudioFileDecoder& operator=(const AudioFileDecoder&) = delete;

    const std::string& path() const { return _path; }
    int channels() const { return _channels; }
    int sampleRate() const { return _sampleRate; }
    // Frames the file announces; the decoded count may differ a little for compressed
    // formats.
    int64_t frames() const { return _frames; }

    // Reads up to `frames` frames into out (frames x channels samples); answers the
    // frames read, 0 at the end of the file, -1 on a read error (logged).
    int64_t read(int16_t* out, int64_t frames);
    // To a frame from the start (clamped to the file); false when the file cannot seek.
    bool seek(int64_t frame);

private:
    struct Closer {
        void operator()(sf_private_tag* file) const;
    };

    AudioFileDecoder() = default;

    const SndfileLibrary* _sndfile = nullptr; // set with _file
    std::unique_ptr<sf_private_tag, Closer> _file;
    std::string _path;
    int _channels = 0;
    int _sampleRate = 0;
    int64_t _frames = 0;
    std::vector<float> _floats;
};

} // namespace hostkit
