#pragma once

#include <cstddef>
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
    // The same over the bytes of a whole file, which must outlive the decoder; name
    // stands for the file in log lines.
    static std::unique_ptr<AudioFileDecoder> openMemory(const unsigned char* bytes, size_t size,
        const std::string& name);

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

    // The bytes a decoder opened from memory reads.
    struct MemorySource {
        const unsigned char* bytes = nullptr;
        int64_t size = 0;
        int64_t offset = 0;
    };

    AudioFileDecoder() = default;
    // Takes the opened file (null: the open failed, logged with why) and its layout.
    static std::unique_ptr<AudioFileDecoder> adopt(std::unique_ptr<AudioFileDecoder> decoder, sf_private_tag* file,
        const std::string& name, int channels, int sampleRate, int64_t frames);

    const SndfileLibrary* _sndfile = nullptr; // set with _file
    // Declared before _file, so the file closes while the bytes it reads are there.
    std::unique_ptr<MemorySource> _memory;
    std::unique_ptr<sf_private_tag, Closer> _file;
    std::string _path;
    int _channels = 0;
    int _sampleRate = 0;
    int64_t _frames = 0;
    std::vector<float> _floats;
};

} // namespace hostkit
