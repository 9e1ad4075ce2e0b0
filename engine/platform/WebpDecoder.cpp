/*
 * Decodes a WebP image held in memory into RGBA bytes, with alpha not premultiplied. The data must
 * pass every check on header, declared stream length and dimensions before the pixel buffer is
 * allocated, so a rejected image costs no large allocation. Each failure returns false with a
 * reason in message, and out is written only after decoding has succeeded.
 */
#include "engine/platform/ImageDecoders.h"

#include <cstdio>
#include <cstring>

#include <webp/decode.h>

namespace engine {

bool decodeWebp(const unsigned char* data, int64_t length, int maxDimension, DecodedPixels& out, char* message)
{
    WebPDecoderConfig config;
    if (data == nullptr || length <= 0 || !WebPInitDecoderConfig(&config)) {
        std::snprintf(message, kDecoderMessageLength, "libwebp cannot start");
        return false;
    }
    const size_t size = static_cast<size_t>(length);
    if (WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK) {
        std::snprintf(message, kDecoderMessageLength, "libwebp: unreadable header");
        return false;
    }
    // Lossless WebP codes a plain image of any size in a few bytes, so no ratio bounds
    // the size a header declares; what is checked is that the stream the container
    // declares is all there before the pixels are allocated.
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0) {
        // The RIFF size field is little-endian and leaves out its own first 8 bytes. Size bytes
        // 26, 0, 0, 0 declare 34 bytes in all, so 30 bytes of data are refused. The 64-bit sum
        // cannot wrap, even for the largest 32-bit field.
        const uint64_t declared = 8
            + (static_cast<uint64_t>(data[4]) | (static_cast<uint64_t>(data[5]) << 8)
                | (static_cast<uint64_t>(data[6]) << 16) | (static_cast<uint64_t>(data[7]) << 24));
        if (declared > size) {
            std::snprintf(message, kDecoderMessageLength, "WebP declares %llu bytes, the data has %zu",
                static_cast<unsigned long long>(declared), size);
            return false;
        }
    }
    const int width = config.input.width;
    const int height = config.input.height;
    if (width <= 0 || height <= 0) {
        std::snprintf(message, kDecoderMessageLength, "WebP of %dx%d pixels is out of range", width, height);
        return false;
    }
    if (!sidesFit("WebP", static_cast<uint64_t>(width), static_cast<uint64_t>(height), maxDimension, message)) {
        return false;
    }
    // Casting width first makes the whole product size_t instead of int. An image of 100x50 needs
    // 20000 bytes, with a stride of 400.
    const size_t dataLength = static_cast<size_t>(width) * height * 4;
    MallocBuffer pixels(static_cast<unsigned char*>(std::malloc(dataLength)));
    if (!pixels) {
        std::snprintf(message, kDecoderMessageLength, "out of memory");
        return false;
    }
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels.get();
    config.output.u.RGBA.stride = width * 4;
    config.output.u.RGBA.size = dataLength;
    const VP8StatusCode status = WebPDecode(data, size, &config);
    // The pixels are external memory, so this leaves them to the MallocBuffer, which also frees
    // them on the failure return below.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        std::snprintf(message, kDecoderMessageLength, "libwebp: decoding failed with status %d",
            static_cast<int>(status));
        return false;
    }
    out.data = std::move(pixels);
    out.length = static_cast<int64_t>(dataLength);
    out.width = width;
    out.height = height;
    out.format = TexturePixelFormat::RGBA8888;
    out.premultiplied = false;
    return true;
}

} // namespace engine
