#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

// The fields of a RIFF WAVE file, valid 16-bit mono unless changed.
struct WaveSpec {
    const char* riff = "RIFF";
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    // 0: channels x bits / 8.
    uint16_t blockAlign = 0;
    bool extensible = false;
    // Chunk bytes (header included) placed before the format chunk.
    std::string before;
    std::string samples;
    // The data chunk claims this many bytes more than it holds.
    uint32_t missingBytes = 0;
};

inline void putLE(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

inline std::string chunk(const char* id, const std::string& body)
{
    std::string out(id, 4);
    putLE(out, static_cast<uint32_t>(body.size()), 4);
    out += body;
    if (body.size() % 2 != 0) {
        out.push_back('\0');
    }
    return out;
}

inline std::string wave(const WaveSpec& spec)
{
    const auto frameBytes = static_cast<uint16_t>(spec.channels * spec.bits / 8);
    const uint16_t align = spec.blockAlign != 0 ? spec.blockAlign : frameBytes;
    std::string format;
    putLE(format, spec.extensible ? 0xFFFE : spec.tag, 2);
    putLE(format, spec.channels, 2);
    putLE(format, spec.rate, 4);
    putLE(format, spec.rate * align, 4);
    putLE(format, align, 2);
    putLE(format, spec.bits, 2);
    if (spec.extensible) {
        putLE(format, 22, 2);
        putLE(format, spec.bits, 2);
        putLE(format, spec.channels == 2 ? 3 : 4, 4);
        putLE(format, spec.tag, 2);
        format += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    std::string data("data", 4);
    putLE(data, static_cast<uint32_t>(spec.samples.size()) + spec.missingBytes, 4);
    data += spec.samples;
    std::string body("WAVE", 4);
    body += spec.before + chunk("fmt ", format) + data;
    std::string file(spec.riff, 4);
    putLE(file, static_cast<uint32_t>(body.size()), 4);
    return file + body;
}

// Interleaved 16-bit samples of a sine tone, the same on every channel.
inline std::vector<int16_t> toneSamples(int frames, int channels, int rate, double hertz = 440.0,
    double amplitude = 12000.0)
{
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(frames * channels));
    for (int i = 0; i < frames; ++i) {
        const auto value = static_cast<int16_t>(amplitude * std::sin(2.0 * M_PI * hertz * i / rate));
        samples.insert(samples.end(), static_cast<size_t>(channels), value);
    }
    return samples;
}

inline std::string bytesOf(const std::vector<int16_t>& samples)
{
    return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(int16_t));
}

// A 16-bit WAVE file of a tone.
inline std::string toneWave(int frames, int channels, int rate, double amplitude = 12000.0)
{
    WaveSpec spec;
    spec.channels = static_cast<uint16_t>(channels);
    spec.rate = static_cast<uint32_t>(rate);
    spec.samples = bytesOf(toneSamples(frames, channels, rate, 440.0, amplitude));
    return wave(spec);
}

// Writes a tone through the system's encoder (libsndfile) in the given major format,
// for example SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; false when it cannot.
inline bool encodeTone(const std::string& path, int format, int frames, int channels, int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    // Normalised floats: every encoder scales them alike.
    std::vector<float> samples;
    for (const int16_t sample : toneSamples(frames, channels, rate)) {
        samples.push_back(static_cast<float>(sample) / 32768.0f);
    }
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return written == frames;
}

} // namespace audiotest
