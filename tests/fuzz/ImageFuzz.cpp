// libFuzzer target: any bytes through the image loader, with and without GPU support
// for compressed formats, so both the keep and the software-decode roads are reached,
// and with and without pixels asked for in BGRA order (put back into RGBA after).
// Failures log a line each: run with -close_fd_mask=1 to keep the output quiet.

#include <cstddef>
#include <cstdint>

#include "engine/platform/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::Image::GPUSupport support;
    const bool supported = size > 0 && (data[size - 1] & 1) != 0;
    support.npot = support.pvrtc = support.s3tc = support.atitc = support.bgra8888 = supported;
    engine::Image* image = new engine::Image();
    image->setPrefersBGRA(size > 0 && (data[size - 1] & 2) != 0);
    if (image->initWithImageData(data, static_cast<ssize_t>(size), support)) {
        image->swapToRGBA();
    }
    image->release();
    return 0;
}
