/*
 * Unpacks compressed memory into malloc'd buffers that the caller must release with free. Streams
 * of unknown size go through zlib with a buffer that grows as needed; TXZ containers state their
 * size, so they go through libdeflate into one exact buffer. On failure the buffer is freed and
 * the caller's pointer, if given, is left null. Output size is capped on both paths.
 */
#include "engine/core/InflateUtils.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

#include "engine/core/Log.h"

namespace engine {

namespace {

// In zlib, 15 is the largest window and adding 32 makes it accept either a zlib or a gzip header.
constexpr int kWindowBitsAutoDetect = 15 + 32;

uint32_t readBigEndian32(const unsigned char* bytes)
{
    // Each byte is widened to unsigned first, since shifting a promoted int by 24 could reach its
    // sign bit. Bytes 00 00 01 02 give 258.
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16)
        | (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

uint16_t readBigEndian16(const unsigned char* bytes)
{
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// A TXZ payload declares its length, so it is inflated in one call by libdeflate,
// several times faster than zlib's streaming inflate (sheets are unpacked at every load).
bool inflateWhole(const unsigned char* in, size_t inLength, unsigned char* out, size_t outLength)
{
    const std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) {
        return false;
    }
    size_t produced = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress(decompressor.get(), in, inLength, out, outLength, &produced);
    // libdeflate can succeed with fewer bytes than the buffer holds when given a place to report
    // the count, so the count must match as well.
    return result == LIBDEFLATE_SUCCESS && produced == outLength;
}

// Owns a zlib inflate stream for the length of one call.
class InflateStream {
public:
    InflateStream() = default;
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    ~InflateStream()
    {
        // inflateEnd is due only for a stream that inflateInit2 opened.
        if (_open) {
            inflateEnd(&_stream);
        }
    }

    int open(const unsigned char* in, uInt inLength)
    {
        // The cast only satisfies zlib's field type; inflate reads the input and does not write to
        // it.
        _stream.next_in = const_cast<Bytef*>(in);
        _stream.avail_in = inLength;
        const int status = inflateInit2(&_stream, kWindowBitsAutoDetect);
        _open = status == Z_OK;
        return status;
    }

    z_stream& get() { return _stream; }

private:
    z_stream _stream{};
    bool _open = false;
};

// Runs inflate into out, growing it by doubling up to the output cap.
int inflateInto(z_stream& stream, unsigned char*& out, int64_t& capacity, int64_t& produced)
{
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(capacity);
    for (;;) {
        const int status = inflate(&stream, Z_NO_FLUSH);
        switch (status) {
        case Z_STREAM_END:
            // avail_out covers the whole unused tail, so the difference is the total across all
            // growth steps. Input after the end of the first stream is ignored.
            produced = capacity - stream.avail_out;
            return Z_OK;
        // No preset dictionary is supplied, so a stream that asks for one is reported as bad data.
        case Z_NEED_DICT:
            return Z_DATA_ERROR;
        case Z_DATA_ERROR:
        case Z_MEM_ERROR:
        case Z_STREAM_ERROR:
            return status;
        // Z_OK and Z_BUF_ERROR come here; the space left in the buffer tells which way to go.
        default:
            break;
        }
        if (stream.avail_out > 0) {
            // Output space is left, so inflate stopped for want of input: the stream
            // was cut short.
            return Z_BUF_ERROR;
        }
        if (capacity >= InflateUtils::kMaxOutputSize) {
            log("InflateUtils: inflated data exceeds %lld bytes, refused",
                static_cast<long long>(InflateUtils::kMaxOutputSize));
            return Z_MEM_ERROR;
        }
        const int64_t grown = std::min(capacity * 2, InflateUtils::kMaxOutputSize);
        // A failed realloc leaves the old block valid, and out still points to it for the caller
        // to free.
        auto* bigger = static_cast<unsigned char*>(std::realloc(out, static_cast<size_t>(grown)));
        if (bigger == nullptr) {
            return Z_MEM_ERROR;
        }
        out = bigger;
        // The block may have moved, and the first capacity bytes are full. Growing from 100 to 200
        // resumes at offset 100 with 100 bytes free.
        stream.next_out = out + capacity;
        stream.avail_out = static_cast<uInt>(grown - capacity);
        capacity = grown;
    }
}

} // namespace

int InflateUtils::inflateMemoryWithHint(const unsigned char* in, int64_t inLength, unsigned char** out,
    int64_t* outLength, int64_t firstOutputSize)
{
    if (out == nullptr || outLength == nullptr) {
        return Z_STREAM_ERROR;
    }
    *out = nullptr;
    *outLength = 0;
    // zlib counts input in a uInt, so a longer length would be cut by the cast below.
    if (in == nullptr || inLength <= 0 || inLength > std::numeric_limits<uInt>::max()) {
        return Z_BUF_ERROR;
    }

    // The lower bound matters because doubling zero would never grow: a hint of 0 starts at 1,
    // then 2, then 4.
    int64_t capacity = std::clamp<int64_t>(firstOutputSize, 1, kMaxOutputSize);
    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(capacity)));
    if (buffer == nullptr) {
        return Z_MEM_ERROR;
    }

    InflateStream stream;
    int status = stream.open(in, static_cast<uInt>(inLength));
    int64_t produced = 0;
    if (status == Z_OK) {
        status = inflateInto(stream.get(), buffer, capacity, produced);
    }
    if (status != Z_OK) {
        std::free(buffer);
        return status;
    }
    *out = buffer;
    *outLength = produced;
    return Z_OK;
}

int64_t InflateUtils::inflateMemory(const unsigned char* in, int64_t inLength, unsigned char** out)
{
    int64_t length = 0;
    const int status = inflateMemoryWithHint(in, inLength, out, &length, kDefaultOutputHint);
    // A failure and an empty stream both return 0 here; callers needing the difference must use
    // inflateMemoryWithHint.
    if (status != Z_OK || out == nullptr || *out == nullptr) {
        return 0;
    }
    if (length == 0) {
        // A valid stream of nothing: no data to hand out.
        std::free(*out);
        *out = nullptr;
    }
    return length;
}

bool InflateUtils::isTXZBuffer(const unsigned char* bytes, int64_t length)
{
    // The length test comes first, so the tag bytes are read only from a buffer of at least header
    // size. Both '!' and 'p' are recognised, though inflateTXZBuffer refuses 'p'.
    return bytes != nullptr && length >= kTXZHeaderSize && bytes[0] == 'T' && bytes[1] == 'X' && bytes[2] == 'Z'
        && (bytes[3] == '!' || bytes[3] == 'p');
}

bool InflateUtils::isGZipBuffer(const unsigned char* bytes, int64_t length)
{
    return bytes != nullptr && length >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

int InflateUtils::inflateTXZBuffer(const unsigned char* bytes, int64_t length, unsigned char** out)
{
    if (out == nullptr) {
        return -1;
    }
    *out = nullptr;
    if (!isTXZBuffer(bytes, length)) {
        return -1;
    }
    if (bytes[3] == 'p') {
        log("InflateUtils: enciphered TXZ containers are not supported");
        return -1;
    }
    // Header fields are big-endian: compression at byte 4, version at 6 and unpacked size at 12,
    // so kTXZHeaderSize must cover byte 15.
    const uint16_t compression = readBigEndian16(bytes + 4);
    const uint16_t version = readBigEndian16(bytes + 6);
    if (compression != 0 || version > 2) {
        log("InflateUtils: TXZ compression %u version %u not supported", compression, version);
        return -1;
    }
    const uint32_t declared = readBigEndian32(bytes + 12);
    if (declared == 0 || declared > kMaxOutputSize) {
        log("InflateUtils: TXZ declares %u bytes, refused", declared);
        return -1;
    }
    // Checked before the declared size is allocated: a short payload cannot fill it.
    const int64_t payload = length - kTXZHeaderSize;
    // Widened to 64 bits for the comparison. An empty payload allows 0 bytes, so any declared size
    // is refused.
    if (static_cast<int64_t>(declared) > payload * kMaxDeflateRatio) {
        log("InflateUtils: TXZ declares %u bytes, more than its %lld bytes of payload can unpack to; refused", declared,
            static_cast<long long>(payload));
        return -1;
    }

    auto* buffer = static_cast<unsigned char*>(std::malloc(declared));
    if (buffer == nullptr) {
        return -1;
    }
    if (!inflateWhole(bytes + kTXZHeaderSize, static_cast<size_t>(length - kTXZHeaderSize), buffer, declared)) {
        log("InflateUtils: TXZ payload does not unpack to its declared %u bytes", declared);
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    // Success is a positive size, as zero was refused above, which keeps it distinct from -1.
    return static_cast<int>(declared);
}

} // namespace engine
