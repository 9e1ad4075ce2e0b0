#pragma once

#include <sys/types.h>

#include <cstddef>

#include "engine/platform/TexturePixelFormat.h"

namespace engine {

// Whether pixels of the origin format can be converted to the target format before an
// upload. Only I8, AI88, RGB888 and RGBA8888 data is converted.
bool canConvertTexturePixels(TexturePixelFormat origin, TexturePixelFormat target);

// Converts data (whole pixels of the origin format) to the target format. Returns the
// format of *outData: the target when a new malloc'ed buffer of exactly pixels x target
// bytes was made (the caller frees it), else the origin with *outData = data and
// *outDataLen = dataLen (same format, AUTO, a pair that is not converted, or no memory).
// Channel reductions drop low bits; luminance is (299 R + 587 G + 114 B + 500) / 1000.
TexturePixelFormat convertTexturePixels(const unsigned char* data, ssize_t dataLen, TexturePixelFormat origin,
    TexturePixelFormat target, unsigned char** outData, ssize_t* outDataLen);

// RGBA8888 pixels as BGRA8888 (red and blue swapped), pixelCount pixels from data to
// out; the two may be the same buffer.
void swapRedAndBlue(const unsigned char* data, size_t pixelCount, unsigned char* out);

} // namespace engine
