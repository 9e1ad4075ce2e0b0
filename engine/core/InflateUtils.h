#pragma once

#include <cstdint>

namespace engine {

// In-memory inflation of zlib and gzip streams and of the TXZ texture container.
// Every output is a malloc block owned by the caller (release it with free); every
// failure leaves the output null with nothing allocated.
class InflateUtils {
public:
    // Largest output any of these functions produces; longer data is refused.
    static constexpr int64_t kMaxOutputSize = 64 * 1024 * 1024;
    static constexpr int64_t kDefaultOutputHint = 256 * 1024;
    static constexpr int kTXZHeaderSize = 16;
    // The most bytes deflate makes of one byte of its stream (zlib's own bound).
    static constexpr int64_t kMaxDeflateRatio = 1032;

    // zlib or gzip stream (told apart by their headers). Returns a zlib status: 0
    // with the output and its length set, or a negative code with a null output.
    // The output block starts at firstOutputSize and doubles as needed.
    static int inflateMemoryWithHint(const unsigned char* in, int64_t inLength, unsigned char** out, int64_t* outLength,
        int64_t firstOutputSize);
    // The inflated length with the output set, or 0 with a null output.
    static int64_t inflateMemory(const unsigned char* in, int64_t inLength, unsigned char** out);

    static bool isTXZBuffer(const unsigned char* bytes, int64_t length);
    static bool isGZipBuffer(const unsigned char* bytes, int64_t length);
    // The unpacked length with the output set, or -1 with a null output. Only plain
    // "TXZ!" containers are read; enciphered "TXZp" ones are refused.
    static int inflateTXZBuffer(const unsigned char* bytes, int64_t length, unsigned char** out);
};

} // namespace engine
