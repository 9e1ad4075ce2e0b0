/*
 * Checks InflateUtils on streams compressed here with zlib itself: plain zlib and gzip data, and
 * TXZ containers, which put a 16-byte header before a zlib stream. The helpers make a payload,
 * compress it and wrap it; the tests then compare the inflated bytes, or spoil one thing and
 * expect a refusal. A returned buffer belongs to the caller and goes to free. On failure the
 * output pointer is null, with a length of 0 from inflateMemory and -1 from inflateTXZBuffer.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "engine/core/InflateUtils.h"

using engine::InflateUtils;
using Bytes = std::vector<unsigned char>;

namespace {

// Compressible but not trivial data.
Bytes payload(size_t size)
{
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) {
        // Without the i / 1024 term the bytes would repeat every 251; it shifts the pattern by one
        // in each new kilobyte, so a misplaced block would not match.
        data[i] = static_cast<unsigned char>((i * 31 + i / 1024) % 251);
    }
    return data;
}

// windowBits 15 writes a zlib stream, 31 a gzip one.
Bytes deflateWith(const Bytes& data, int windowBits)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound is the worst case for this input, so a single deflate call with Z_FINISH can reach
    // the end of the stream.
    Bytes out(deflateBound(&stream, data.size()));
    // The cast is for zlib's non-const field; deflate only reads its input.
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cuts the worst-case buffer down to the bytes really written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A zlib stream of count zero bytes, written without holding them all.
Bytes zerosStream(size_t count)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, Z_BEST_SPEED), Z_OK);
    const Bytes zeros(1 << 20, 0);
    Bytes out;
    unsigned char chunk[1 << 16];
    // The exit test sits at the bottom so that the last piece, even an empty one when count is 0,
    // still goes through with Z_FINISH.
    for (size_t left = count;;) {
        const size_t take = std::min(left, zeros.size());
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = static_cast<uInt>(take);
        left -= take;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled chunk may mean that more output is waiting; room left over means
        // this piece has been used up.
        do {
            stream.next_out = chunk;
            stream.avail_out = sizeof chunk;
            deflate(&stream, flush);
            out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        } while (stream.avail_out == 0);
        if (left == 0) {
            break;
        }
    }
    deflateEnd(&stream);
    return out;
}

// Owns the inflated buffer. It is passed by reference, because a copy would free the same buffer
// again.
struct Inflated {
    int64_t length = 0;
    unsigned char* bytes = nullptr;
    ~Inflated() { std::free(bytes); }
};

void inflateInto(const Bytes& in, Inflated& result)
{
    result.length = InflateUtils::inflateMemory(in.data(), static_cast<int64_t>(in.size()), &result.bytes);
}

TEST(InflateUtilsTest, ZlibAndGzipStreamsInflateExactly)
{
    const Bytes data = payload(600 * 1024);
    for (const int windowBits : {15, 31}) {
        Inflated result;
        inflateInto(deflateWith(data, windowBits), result);
        ASSERT_EQ(result.length, 614400) << "window bits " << windowBits;
        ASSERT_NE(result.bytes, nullptr);
        EXPECT_EQ(std::memcmp(result.bytes, data.data(), data.size()), 0);
    }
}

TEST(InflateUtilsTest, SmallFirstOutputSizeGrows)
{
    const Bytes data = payload(5000);
    const Bytes stream = deflateWith(data, 15);
    unsigned char* out = nullptr;
    // Starts at -1 so that a length the call never wrote can't pass. The hint of 1 byte forces the
    // output buffer to grow until 5,000 bytes fit.
    int64_t length = -1;
    ASSERT_EQ(InflateUtils::inflateMemoryWithHint(stream.data(), static_cast<int64_t>(stream.size()), &out, &length, 1),
        Z_OK);
    EXPECT_EQ(length, 5000);
    EXPECT_EQ(std::memcmp(out, data.data(), data.size()), 0);
    std::free(out);
}

TEST(InflateUtilsTest, BadStreamsGiveZeroAndNullOutput)
{
    // The fixed seed gives the same noise on each run.
    std::mt19937 generator(1234);
    Bytes noise(4096);
    for (unsigned char& byte : noise) {
        byte = static_cast<unsigned char>(generator());
    }
    const Bytes whole = deflateWith(payload(600 * 1024), 15);
    // Valid up to the cut, so the failure comes only when the input runs out before the stream's
    // end.
    const Bytes firstHalf(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    Bytes corrupted = deflateWith(payload(1000), 31);
    // A gzip stream ends with the uncompressed size, four bytes with the lowest first. 1000 is
    // 0x03E8, so this turns the 03 into FC. The compressed data still decodes, and only the
    // trailer check can notice.
    corrupted[corrupted.size() - 3] ^= 0xFF; // breaks the gzip trailer's checksum

    const Bytes* inputs[] = {&noise, &firstHalf, &corrupted};
    for (const Bytes* input : inputs) {
        Inflated result;
        result.bytes = reinterpret_cast<unsigned char*>(1); // must be overwritten with null
        inflateInto(*input, result);
        EXPECT_EQ(result.length, 0);
        EXPECT_EQ(result.bytes, nullptr);
    }

    unsigned char* out = nullptr;
    int64_t length = 0;
    // The version with a hint returns zlib's code, so a cut stream can be told from other
    // failures; inflateMemory reports just 0.
    EXPECT_EQ(InflateUtils::inflateMemoryWithHint(firstHalf.data(), static_cast<int64_t>(firstHalf.size()), &out,
                  &length, 1024),
        Z_BUF_ERROR);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(InflateUtils::inflateMemory(nullptr, 10, &out), 0);
    EXPECT_EQ(InflateUtils::inflateMemory(whole.data(), 0, &out), 0);
}

TEST(InflateUtilsTest, OutputOverTheCapIsRefused)
{
    // Zeros shrink about a thousandfold, so a small input is enough to reach the output limit.
    const auto cap = static_cast<size_t>(InflateUtils::kMaxOutputSize);
    Inflated fits;
    inflateInto(zerosStream(cap), fits);
    EXPECT_EQ(fits.length, InflateUtils::kMaxOutputSize);

    Inflated refused;
    // One byte past the limit is refused outright; no output cut to the limit is returned.
    inflateInto(zerosStream(cap + 1), refused);
    EXPECT_EQ(refused.length, 0);
    EXPECT_EQ(refused.bytes, nullptr);
}

TEST(InflateUtilsTest, GzipAndTXZRecognition)
{
    const unsigned char gzip[] = {0x1F, 0x8B};
    EXPECT_TRUE(InflateUtils::isGZipBuffer(gzip, 2));
    // One byte can't hold the two-byte mark, so the length must be checked before the second byte
    // is read.
    EXPECT_FALSE(InflateUtils::isGZipBuffer(gzip, 1));
    const unsigned char txz[16] = {'T', 'X', 'Z', '!'};
    EXPECT_TRUE(InflateUtils::isTXZBuffer(txz, 16));
    // The four letters are present, but a buffer shorter than the 16-byte header doesn't count as
    // a container.
    EXPECT_FALSE(InflateUtils::isTXZBuffer(txz, 15));
    const unsigned char other[16] = {'T', 'X', 'Z', '?'};
    EXPECT_FALSE(InflateUtils::isTXZBuffer(other, 16));
    EXPECT_FALSE(InflateUtils::isTXZBuffer(nullptr, 16));
}

void putBigEndian(Bytes& bytes, size_t offset, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        // Highest byte first: 3000 is 0x0BB8, so with a width of 2 the shifts by 8 and 0 write 0B,
        // then B8.
        bytes[offset + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * (width - 1 - i)));
    }
}

Bytes txz(char kind, uint16_t compression, uint16_t version, uint32_t declared, const Bytes& data)
{
    // The vector starts zeroed, so bytes 8 to 11, which no field below writes, stay 0.
    Bytes container(16);
    container[0] = 'T';
    container[1] = 'X';
    container[2] = 'Z';
    container[3] = static_cast<unsigned char>(kind);
    putBigEndian(container, 4, compression, 2);
    putBigEndian(container, 6, version, 2);
    putBigEndian(container, 12, declared, 4);
    const Bytes stream = deflateWith(data, 15);
    container.insert(container.end(), stream.begin(), stream.end());
    return container;
}

Bytes prefix(Bytes bytes, size_t length)
{
    bytes.resize(length);
    return bytes;
}

TEST(InflateUtilsTest, TXZContainers)
{
    const Bytes data = payload(3000);
    // The three accepted versions; the table below shows 3 being refused.
    for (const uint16_t version : {0, 1, 2}) {
        const Bytes container = txz('!', 0, version, 3000, data);
        unsigned char* out = nullptr;
        ASSERT_EQ(InflateUtils::inflateTXZBuffer(container.data(), static_cast<int64_t>(container.size()), &out), 3000);
        EXPECT_EQ(std::memcmp(out, data.data(), data.size()), 0);
        std::free(out);
    }

    Bytes truncated = txz('!', 0, 0, 3000, data);
    // Cuts only the end of the zlib stream; the header stays whole and still declares 3000.
    truncated.resize(truncated.size() - 10);
    // Most rows change one thing in the accepted container. The declared length must match
    // exactly: for 3,000 bytes of data both 2999 and 3001 are refused.
    const struct {
        const char* name;
        Bytes container;
    } refused[] = {
        {"version 3", txz('!', 0, 3, 3000, data)},
        {"compression 1", txz('!', 1, 0, 3000, data)},
        {"enciphered", txz('p', 0, 0, 3000, data)},
        {"declared too long", txz('!', 0, 0, 3001, data)},
        {"declared too short", txz('!', 0, 0, 2999, data)},
        {"declared zero", txz('!', 0, 0, 0, data)},
        {"declared over the cap", txz('!', 0, 0, 0xFFFFFFF0u, data)},
        {"truncated payload", truncated},
        {"header only", prefix(txz('!', 0, 0, 3000, data), 16)},
        {"15 bytes", prefix(txz('!', 0, 0, 3000, data), 15)},
    };
    for (const auto& c : refused) {
        // An address that can't be valid, so a null afterwards proves that the call wrote it.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(InflateUtils::inflateTXZBuffer(c.container.data(), static_cast<int64_t>(c.container.size()), &out),
            -1)
            << c.name;
        EXPECT_EQ(out, nullptr) << c.name;
    }
}

} // namespace
