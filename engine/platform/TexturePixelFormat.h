#pragma once

// Pixel formats of textures and what GL needs to upload each of them. Kept free of
// any engine dependency: the image decoders and the textures both include it.
// Texture2D exposes these as Texture2D::PixelFormat and Texture2D::PixelFormatInfo.

#include <cstdint>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace engine {

enum class TexturePixelFormat : int32_t {
    NONE = -1,
    AUTO = 0,
    BGRA8888 = 1,
    RGBA8888 = 2,
    RGB888 = 3,
    RGB565 = 4,
    A8 = 5,
    I8 = 6,
    AI88 = 7,
    RGBA4444 = 8,
    RGB5A1 = 9,
    PVRTC4 = 10,
    PVRTC4A = 11,
    PVRTC2 = 12,
    PVRTC2A = 13,
    S3TC_DXT1 = 15,
    S3TC_DXT3 = 16,
    S3TC_DXT5 = 17,
    ATC_RGB = 18,
    ATC_EXPLICIT_ALPHA = 19,
    ATC_INTERPOLATED_ALPHA = 20,
};

struct TexturePixelFormatInfo {
    GLint internalFormat;
    GLint format; // -1 for compressed formats
    GLint type;   // -1 for compressed formats
    int bpp;
    bool compressed;
    bool alpha;
};

struct TexturePixelFormatRow {
    TexturePixelFormat format;
    TexturePixelFormatInfo info;
};

// The uploadable formats, in the order of the enumeration. ETC1 has no row: it is
// always decoded in software. S3TC and ATC reach a texture in these formats only when
// the GPU reports support for them; otherwise the image loader decodes them to RGBA8888.
inline constexpr TexturePixelFormatRow kTexturePixelFormatTable[] = {
    {TexturePixelFormat::BGRA8888, {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true}},
    {TexturePixelFormat::RGBA8888, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
    {TexturePixelFormat::RGB888, {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
    {TexturePixelFormat::RGB565, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
    {TexturePixelFormat::A8, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
    {TexturePixelFormat::I8, {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
    {TexturePixelFormat::AI88, {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
    {TexturePixelFormat::RGBA4444, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
    {TexturePixelFormat::RGB5A1, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
    {TexturePixelFormat::PVRTC4, {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, -1, -1, 4, true, false}},
    {TexturePixelFormat::PVRTC4A, {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, -1, -1, 4, true, true}},
    {TexturePixelFormat::PVRTC2, {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, -1, -1, 2, true, false}},
    {TexturePixelFormat::PVRTC2A, {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, -1, -1, 2, true, true}},
    {TexturePixelFormat::S3TC_DXT1, {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, -1, -1, 4, true, true}},
    {TexturePixelFormat::S3TC_DXT3, {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, -1, -1, 8, true, true}},
    {TexturePixelFormat::S3TC_DXT5, {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, -1, -1, 8, true, true}},
    {TexturePixelFormat::ATC_RGB, {GL_ATC_RGB_AMD, -1, -1, 4, true, false}},
    {TexturePixelFormat::ATC_EXPLICIT_ALPHA, {GL_ATC_RGBA_EXPLICIT_ALPHA_AMD, -1, -1, 8, true, true}},
    {TexturePixelFormat::ATC_INTERPOLATED_ALPHA, {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, -1, -1, 8, true, true}},
};

// The row of a format, or null when the format cannot be uploaded.
inline const TexturePixelFormatInfo* findTexturePixelFormatInfo(TexturePixelFormat format)
{
    for (const TexturePixelFormatRow& row : kTexturePixelFormatTable) {
        if (row.format == format) {
            return &row.info;
        }
    }
    return nullptr;
}

// Whether a format holds compressed blocks (false for formats without a row).
inline bool isCompressedTexturePixelFormat(TexturePixelFormat format)
{
    const TexturePixelFormatInfo* info = findTexturePixelFormatInfo(format);
    return info != nullptr && info->compressed;
}

// One level to upload: its bytes and their length.
struct MipmapInfo {
    unsigned char* address = nullptr;
    int len = 0;
};

} // namespace engine
