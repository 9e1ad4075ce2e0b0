/*
 * Turns a sound file into one block of samples with the OpenAL format and rate that go with it.
 * The extension picks the path: WAVE files are read whole into memory, checked chunk by chunk and
 * their samples copied out as stored, while other files go to AudioFileDecoder, which is read in
 * pieces until it gives no more. WAVE samples wider than 16 bits or in floating point cross from
 * the first path to the second after the checks. Refusals on both paths go through refuse, so a
 * failed load leaves no partial samples behind.
 */
#include "engine/audio/ios/SndAudioFileReaders.h"

#include <strings.h>
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/Log.h"
#include "hostkit/AudioFileDecoder.h"

namespace audio {

namespace {

constexpr uint16_t kWaveFormatPCM = 1;
constexpr uint16_t kWaveFormatFloat = 3;
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;
// "RIFF", a 4-byte size and "WAVE". The size field is not checked; the real length of the file
// bounds the walk instead.
constexpr size_t kRiffHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kPlainFormatSize = 16;
constexpr size_t kExtensibleFormatSize = 40;
// The GUID of an extensible format after its two leading bytes (the plain format tag).
constexpr unsigned char kExtensibleGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00,
    0x38, 0x9B, 0x71};
// OpenAL takes sizes as ALsizei.
constexpr int64_t kMaxSoundBytes = INT_MAX;
constexpr int64_t kDecodeChunkFrames = 4096;

uint16_t readLE16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t readLE32(const unsigned char* p)
{
    // Widened before shifting, because a top byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
        | (static_cast<uint32_t>(p[3]) << 24);
}

ALenum openALFormat(int channels, int bits)
{
    // Relies on the four format values being consecutive: mono 8, mono 16, stereo 8, stereo 16.
    // Stereo at 16 bits adds 2 + 1 to AL_FORMAT_MONO8 and gives AL_FORMAT_STEREO16.
    return static_cast<ALenum>(AL_FORMAT_MONO8 + (channels > 1 ? 2 : 0) + (bits == 16 ? 1 : 0));
}

// Answers false so that a caller can refuse and return in one statement.
bool refuse(const std::string& name, const char* why, SndDecodedSound& out)
{
    out = SndDecodedSound();
    engine::log("audio: refused sound file %s: %s", name.c_str(), why);
    return false;
}

// What the format chunk of a WAVE file says.
struct WaveFormat {
    uint16_t tag = 0;
    int channels = 0;
    uint32_t sampleRate = 0;
    // Bytes in one frame, that is one sample for each channel. Once checkFormat has passed it is
    // at least 1, so it can be used as a divisor.
    int blockAlign = 0;
    int bits = 0;
    // Samples OpenAL does not take as they are (24- or 32-bit integers, floats): they go
    // through the converting reader, as music does, to 16 bits.
    bool converted = false;
};

// Why a format chunk is not one OpenAL takes as it is, or null when it is.
const char* checkFormat(const unsigned char* chunk, size_t size, WaveFormat& format)
{
    if (size < kPlainFormatSize) {
        return "short format chunk";
    }
    format.tag = readLE16(chunk);
    format.channels = readLE16(chunk + 2);
    format.sampleRate = readLE32(chunk + 4);
    format.blockAlign = readLE16(chunk + 12);
    format.bits = readLE16(chunk + 14);
    if (format.tag == kWaveFormatExtensible) {
        if (size < kExtensibleFormatSize
            || std::memcmp(chunk + 26, kExtensibleGuidTail, sizeof(kExtensibleGuidTail)) != 0) {
            return "unknown extensible format";
        }
        // The extensible tag only announces the longer layout. The real tag is the first two bytes
        // of the GUID at offset 24, and the tests below must see that one.
        format.tag = readLE16(chunk + 24);
    }
    if (format.tag != kWaveFormatPCM && format.tag != kWaveFormatFloat) {
        return "not linear PCM";
    }
    if (format.channels < 1 || format.channels > 2) {
        return "only mono and stereo are played";
    }
    if (format.tag == kWaveFormatFloat && format.bits != 32 && format.bits != 64) {
        return "only 32-bit and 64-bit floating-point samples are played";
    }
    if (format.tag == kWaveFormatPCM && format.bits != 8 && format.bits != 16 && format.bits != 24
        && format.bits != 32) {
        return "only 8-, 16-, 24- and 32-bit samples are played";
    }
    format.converted = format.tag == kWaveFormatFloat || format.bits > 16;
    // The upper bound keeps the later cast to the signed ALsizei from overflowing.
    if (format.sampleRate == 0 || format.sampleRate > INT_MAX) {
        return "bad sample rate";
    }
    // For example, 24-bit stereo must say 2 * 24 / 8 = 6 bytes. The samples are later cut to whole
    // frames by this value, so it has to agree with the other two fields.
    if (format.blockAlign != format.channels * format.bits / 8) {
        return "frame size does not match the channels";
    }
    return nullptr;
}

// Walks the chunks; on success dataOffset and dataSize locate the samples. Answers why
// the file is refused, or null.
const char* locateSamples(const unsigned char* bytes, size_t size, WaveFormat& format, size_t& dataOffset,
    size_t& dataSize)
{
    if (size >= 4 && std::memcmp(bytes, "RIFX", 4) == 0) {
        return "big-endian samples";
    }
    if (size < kRiffHeaderSize || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        return "not a RIFF WAVE file";
    }
    bool haveFormat = false;
    size_t offset = kRiffHeaderSize;
    // offset never passes size, so the subtraction cannot wrap. In a plain file the format chunk
    // starts at 12 and takes 8 + 16 bytes, the data header follows at 36 and the samples start at
    // 44.
    while (size - offset >= kChunkHeaderSize) {
        const unsigned char* header = bytes + offset;
        const size_t chunkSize = readLE32(header + 4);
        const size_t available = size - offset - kChunkHeaderSize;
        // Tested ahead of the general length check so that cut-off samples get their own message.
        // The walk ends at the first data chunk; whatever follows it is not looked at.
        if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat) {
                return "samples before the format chunk";
            }
            if (chunkSize > available) {
                return "truncated: the data chunk is longer than the file";
            }
            dataOffset = offset + kChunkHeaderSize;
            dataSize = chunkSize;
            return nullptr;
        }
        if (chunkSize > available) {
            return "truncated: a chunk is longer than the file";
        }
        if (std::memcmp(header, "fmt ", 4) == 0) {
            // chunkSize is already known to fit in the file, so checkFormat can read up to that
            // many bytes. A second format chunk ahead of the data replaces the first.
            if (const char* why = checkFormat(header + kChunkHeaderSize, chunkSize, format)) {
                return why;
            }
            haveFormat = true;
        }
        // Chunks are padded to an even length.
        const size_t next = kChunkHeaderSize + chunkSize + (chunkSize & 1);
        // Since the chunk itself fits, this happens only when an odd-sized last chunk lacks its
        // padding byte. A chunk of 5 bytes needs 8 + 5 + 1 = 14.
        if (next > size - offset) {
            break;
        }
        offset += next;
    }
    return haveFormat ? "no data chunk" : "no format chunk";
}

bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes, const char*& why)
{
    // The deleter closes the file on each return, and is not run when fopen gave null.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    struct stat info {};
    // The open handle is asked, not the path, so the size belongs to the file being read.
    // Directories and devices are turned away here, as they have no usable size.
    if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "cannot be opened";
        return false;
    }
    if (info.st_size > kMaxSoundBytes) {
        why = "too large";
        return false;
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    // An empty file passes with no bytes and is refused later by sndloadPCMData.
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        why = "cannot be read";
        return false;
    }
    return true;
}

// Every frame the decoder gives, as 16-bit samples.
bool readConverted(hostkit::AudioFileDecoder& decoder, const std::string& name, SndDecodedSound& out)
{
    const int channels = decoder.channels();
    if (channels > 2) {
        return refuse(name, "only mono and stereo are played", out);
    }
    // Two bytes for each 16-bit sample, so a full stereo chunk is 4096 * 4 = 16384 bytes.
    const int64_t frameBytes = 2 * channels;
    std::vector<int16_t> chunk(static_cast<size_t>(kDecodeChunkFrames * channels));
    out = SndDecodedSound();
    for (;;) {
        const int64_t frames = decoder.read(chunk.data(), kDecodeChunkFrames);
        // An error in mid-file drops what was decoded so far; only 0 counts as the proper end.
        if (frames < 0) {
            return refuse(name, "decoding failed", out);
        }
        if (frames == 0) {
            break;
        }
        const int64_t bytes = frames * frameBytes;
        // Checked before the bytes are added, and in 64 bits, so the total can neither overflow
        // nor pass the limit.
        if (static_cast<int64_t>(out.data.size()) + bytes > kMaxSoundBytes) {
            return refuse(name, "too large", out);
        }
        const auto* first = reinterpret_cast<const unsigned char*>(chunk.data());
        out.data.insert(out.data.end(), first, first + bytes);
    }
    if (out.data.empty()) {
        return refuse(name, "no samples", out);
    }
    out.format = openALFormat(channels, 16);
    out.frequency = decoder.sampleRate();
    return true;
}

bool hasPCMExtension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "fx.v2/hit" has no extension and counts
    // as WAVE, as does "hit." with nothing after its dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return true;
    }
    const std::string extension = path.substr(dot + 1);
    return extension.empty() || strcasecmp(extension.c_str(), "wav") == 0;
}

} // namespace

bool sndloadAudioData(const std::string& path, SndDecodedSound& out)
{
    return hasPCMExtension(path) ? sndloadPCMFileData(path, out) : sndloadConvertedAudioData(path, out);
}

bool sndloadPCMFileData(const std::string& path, SndDecodedSound& out)
{
    std::vector<unsigned char> bytes;
    const char* why = nullptr;
    if (!readWholeFile(path, bytes, why)) {
        return refuse(path, why, out);
    }
    return sndloadPCMData(bytes.data(), bytes.size(), path, out);
}

// The checks come first for converted formats too, so a WAVE file is refused for the same reasons
// whichever way its samples are then read.
bool sndloadPCMData(const unsigned char* bytes, size_t size, const std::string& name, SndDecodedSound& out)
{
    WaveFormat format;
    size_t dataOffset = 0;
    size_t dataSize = 0;
    if (bytes == nullptr) {
        return refuse(name, "no bytes", out);
    }
    if (const char* why = locateSamples(bytes, size, format, dataOffset, dataSize)) {
        return refuse(name, why, out);
    }
    // OpenAL takes whole frames only.
    dataSize -= dataSize % static_cast<size_t>(format.blockAlign);
    // Also catches a chunk shorter than one frame: 3 bytes at 4 bytes a frame are cut to 0, while
    // 10 bytes would leave 8.
    if (dataSize == 0) {
        return refuse(name, "no samples", out);
    }
    if (format.converted) {
        // The decoder gets the whole file, header included, and finds the samples itself;
        // dataOffset and dataSize are not used on this path.
        const std::unique_ptr<hostkit::AudioFileDecoder> decoder =
            hostkit::AudioFileDecoder::openMemory(bytes, size, name);
        return decoder ? readConverted(*decoder, name, out) : refuse(name, "the decoder cannot read it", out);
    }
    out.data.assign(bytes + dataOffset, bytes + dataOffset + dataSize);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    // WAVE stores the low byte first, while OpenAL expects 16-bit samples in the machine's own
    // order. Single-byte samples have no order to change.
    if (format.bits == 16) {
        for (size_t i = 0; i + 1 < out.data.size(); i += 2) {
            std::swap(out.data[i], out.data[i + 1]);
        }
    }
#endif
    out.format = openALFormat(format.channels, format.bits);
    out.frequency = static_cast<ALsizei>(format.sampleRate);
    return true;
}

bool sndloadConvertedAudioData(const std::string& path, SndDecodedSound& out)
{
    const std::unique_ptr<hostkit::AudioFileDecoder> decoder = hostkit::AudioFileDecoder::open(path);
    if (!decoder) {
        return refuse(path, "the decoder cannot read it", out);
    }
    return readConverted(*decoder, path, out);
}

} // namespace audio
