/*
 * Converts pixel buffers between texture formats by way of one 8-bit-per-channel Rgba value: a
 * reader unpacks each source pixel and a writer packs it for the target. Two nested switches turn
 * the run-time formats into template arguments once per buffer, so the pixel loop itself does no
 * format dispatch. canConvertTexturePixels must accept a pair before it goes down this path,
 * because the switches write nothing for a format they don't list.
 */
#include "engine/render/TexturePixelConversion.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

using PF = TexturePixelFormat;

struct Rgba {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};

// The weights add up to 1000 and the 500 rounds to nearest, so the result stays within a byte:
// white gives 255500 / 1000 = 255, pure red 76745 / 1000 = 76.
uint8_t luminance(const Rgba& c)
{
    return static_cast<uint8_t>((299u * c.r + 587u * c.g + 114u * c.b + 500u) / 1000u);
}

constexpr int bytesPerPixel(PF format)
{
    switch (format) {
    case PF::I8:
    case PF::A8:
        return 1;
    case PF::AI88:
    case PF::RGB565:
    case PF::RGBA4444:
    case PF::RGB5A1:
        return 2;
    case PF::RGB888:
        return 3;
    case PF::RGBA8888:
        return 4;
    default:
        // Zero marks a format without a size here; convertTexturePixels divides by this value, so
        // such an origin has to be turned away first.
        return 0;
    }
}

// Declared without a body, so an origin that lacks its own specialization fails the build instead
// of being misread.
template <PF Origin>
Rgba readPixel(const unsigned char* p);

template <>
Rgba readPixel<PF::I8>(const unsigned char* p)
{
    return {p[0], p[0], p[0], 255};
}

template <>
Rgba readPixel<PF::AI88>(const unsigned char* p)
{
    return {p[0], p[0], p[0], p[1]};
}

template <>
Rgba readPixel<PF::RGB888>(const unsigned char* p)
{
    return {p[0], p[1], p[2], 255};
}

template <>
Rgba readPixel<PF::RGBA8888>(const unsigned char* p)
{
    return {p[0], p[1], p[2], p[3]};
}

// Grey origins keep their stored intensity; colour origins are weighted.
template <PF Origin>
uint8_t intensity(const Rgba& c)
{
    // With three equal channels the weighted sum gives the same value back, (1000 v + 500) / 1000
    // = v, so this branch only spares the arithmetic.
    if constexpr (Origin == PF::I8 || Origin == PF::AI88) {
        return c.r;
    } else {
        return luminance(c);
    }
}

// Stores the word in the machine's own byte order, as GL expects of packed 16-bit pixels; memcpy
// asks no alignment of out.
void writeWord(unsigned char* out, uint16_t word)
{
    std::memcpy(out, &word, sizeof(word));
}

template <PF Origin, PF Target>
void writePixel(unsigned char* out, const Rgba& c)
{
    if constexpr (Target == PF::RGBA8888) {
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
    } else if constexpr (Target == PF::RGB888) {
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
    } else if constexpr (Target == PF::A8) {
        out[0] = c.a;
    } else if constexpr (Target == PF::I8) {
        out[0] = intensity<Origin>(c);
    } else if constexpr (Target == PF::AI88) {
        out[0] = intensity<Origin>(c);
        out[1] = c.a;
    } else if constexpr (Target == PF::RGB565) {
        // For example 255, 128, 8 becomes 31, 32, 1 and packs to 0xFC01.
        writeWord(out, static_cast<uint16_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3)));
    } else if constexpr (Target == PF::RGBA4444) {
        // The high four bits of each channel survive: 0x12, 0x34, 0x56, 0x78 packs to 0x1357.
        writeWord(out, static_cast<uint16_t>((c.r >> 4) << 12 | (c.g >> 4) << 8 | (c.b >> 4) << 4 | (c.a >> 4)));
    } else if constexpr (Target == PF::RGB5A1) {
        // Alpha keeps its top bit only, so 127 turns transparent and 128 opaque.
        writeWord(out, static_cast<uint16_t>((c.r >> 3) << 11 | (c.g >> 3) << 6 | (c.b >> 3) << 1 | (c.a >> 7)));
    }
}

template <PF Origin, PF Target>
void convertAll(const unsigned char* in, unsigned char* out, size_t pixels)
{
    constexpr int inStep = bytesPerPixel(Origin);
    constexpr int outStep = bytesPerPixel(Target);
    for (size_t i = 0; i < pixels; ++i) {
        writePixel<Origin, Target>(out + i * outStep, readPixel<Origin>(in + i * inStep));
    }
}

template <PF Origin>
void convertFrom(PF target, const unsigned char* in, unsigned char* out, size_t pixels)
{
    switch (target) {
    case PF::RGBA8888:
        convertAll<Origin, PF::RGBA8888>(in, out, pixels);
        break;
    case PF::RGB888:
        convertAll<Origin, PF::RGB888>(in, out, pixels);
        break;
    case PF::A8:
        convertAll<Origin, PF::A8>(in, out, pixels);
        break;
    case PF::I8:
        convertAll<Origin, PF::I8>(in, out, pixels);
        break;
    case PF::AI88:
        convertAll<Origin, PF::AI88>(in, out, pixels);
        break;
    case PF::RGB565:
        convertAll<Origin, PF::RGB565>(in, out, pixels);
        break;
    case PF::RGBA4444:
        convertAll<Origin, PF::RGBA4444>(in, out, pixels);
        break;
    case PF::RGB5A1:
        convertAll<Origin, PF::RGB5A1>(in, out, pixels);
        break;
    default:
        break;
    }
}

void convert(PF origin, PF target, const unsigned char* in, unsigned char* out, size_t pixels)
{
    switch (origin) {
    case PF::I8:
        convertFrom<PF::I8>(target, in, out, pixels);
        break;
    case PF::AI88:
        convertFrom<PF::AI88>(target, in, out, pixels);
        break;
    case PF::RGB888:
        convertFrom<PF::RGB888>(target, in, out, pixels);
        break;
    case PF::RGBA8888:
        convertFrom<PF::RGBA8888>(target, in, out, pixels);
        break;
    default:
        break;
    }
}

} // namespace

bool canConvertTexturePixels(TexturePixelFormat origin, TexturePixelFormat target)
{
    // Equal formats count as not convertible, which lets convertTexturePixels hand the input back
    // without a copy.
    if (origin == target) {
        return false;
    }
    switch (target) {
    case PF::RGBA8888:
    case PF::RGB888:
    case PF::RGB565:
    case PF::I8:
    case PF::AI88:
    case PF::RGBA4444:
    case PF::RGB5A1:
        break;
    case PF::A8:
        // Only origins that carry alpha give an alpha channel.
        return origin == PF::AI88 || origin == PF::RGBA8888;
    default:
        return false;
    }
    // A8 has a size and can be a target, but no reader exists for it, so it is refused as an
    // origin.
    switch (origin) {
    case PF::I8:
    case PF::AI88:
    case PF::RGB888:
    case PF::RGBA8888:
        return true;
    default:
        return false;
    }
}

TexturePixelFormat convertTexturePixels(const unsigned char* data, ssize_t dataLen, TexturePixelFormat origin,
    TexturePixelFormat target, unsigned char** outData, ssize_t* outDataLen)
{
    *outData = const_cast<unsigned char*>(data);
    *outDataLen = dataLen;
    // The outputs already describe the input here, so each early return leaves them valid. Passing
    // this check also guarantees a non-zero divisor below.
    if (data == nullptr || dataLen <= 0 || !canConvertTexturePixels(origin, target)) {
        return origin;
    }
    // Rounds down, so a trailing partial pixel is dropped: 10 bytes of RGB888 are 3 pixels, or 12
    // bytes as RGBA8888.
    const size_t pixels = static_cast<size_t>(dataLen) / bytesPerPixel(origin);
    const size_t length = pixels * bytesPerPixel(target);
    // malloc(0) may give null or a pointer; either way there is nothing to convert.
    unsigned char* converted = length > 0 ? static_cast<unsigned char*>(std::malloc(length)) : nullptr;
    // Reached both when memory runs out and when the data is shorter than one pixel.
    if (converted == nullptr) {
        return origin;
    }
    convert(origin, target, data, converted, pixels);
    *outData = converted;
    *outDataLen = static_cast<ssize_t>(length);
    return target;
}

void swapRedAndBlue(const unsigned char* data, size_t pixelCount, unsigned char* out)
{
    for (size_t i = 0; i < pixelCount * 4; i += 4) {
        // Red is saved before its byte is overwritten, which is what makes converting in place
        // work.
        const unsigned char red = data[i];
        out[i] = data[i + 2];
        out[i + 1] = data[i + 1];
        out[i + 2] = red;
        out[i + 3] = data[i + 3];
    }
}

} // namespace engine
