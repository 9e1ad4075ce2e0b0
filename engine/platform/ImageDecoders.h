#pragma once

// The result of a library image decoder, handed to engine::Image.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/platform/TexturePixelFormat.h"

namespace engine {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// A block from malloc, as every byte block that crosses module borders.
using MallocBuffer = std::unique_ptr<unsigned char, FreeDeleter>;

struct DecodedPixels {
    MallocBuffer data;
    int64_t length = 0;
    int width = 0;
    int height = 0;
    TexturePixelFormat format = TexturePixelFormat::NONE;
    bool premultiplied = false;
};

// Whether a stream of `available` bytes, each of which its codec turns into at most
// `ratio` bytes, can fill the `declared` bytes of an image. Decoders check it before they
// allocate for the declared size, so a short file cannot ask for hundreds of megabytes.
inline bool streamCanFill(uint64_t declared, uint64_t available, uint64_t ratio)
{
    return ratio != 0 && declared / ratio + (declared % ratio != 0 ? 1 : 0) <= available;
}

// Longest decoder message kept for the log line.
constexpr int kDecoderMessageLength = 200;

// Whether a header's sides fit maxDimension; when not, message (a kDecoderMessageLength
// buffer) names the format and both sides. Decoders ask before decoding anything.
bool sidesFit(const char* format, uint64_t width, uint64_t height, int maxDimension, char* message);

// Library decoders from memory. Each returns false with a reason in message (a
// kDecoderMessageLength buffer) when the data cannot be decoded; sides are limited
// to maxDimension pixels.
// With bgra set, pixels that come out as RGBA8888 are given in BGRA order instead
// (format BGRA8888); every other layout is unchanged.
bool decodePng(const unsigned char* data, int64_t length, int maxDimension, DecodedPixels& out, char* message,
    bool bgra = false);
// With bgra set, colour pixels come out as opaque BGRA8888 in place of RGB888.
bool decodeJpeg(const unsigned char* data, int64_t length, int maxDimension, DecodedPixels& out, char* message,
    bool bgra = false);
bool decodeTiff(const unsigned char* data, int64_t length, int maxDimension, DecodedPixels& out, char* message);
bool decodeWebp(const unsigned char* data, int64_t length, int maxDimension, DecodedPixels& out, char* message);

} // namespace engine
