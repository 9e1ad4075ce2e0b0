// libFuzzer target: any bytes through the image loader, with and without GPU support
// for compressed formats, so both the keep and the software-decode roads are reached.

#include <cstddef>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/platform/Image.h"

namespace {

void silence(const char*)
{
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        engine::setLogSink(silence);
        return true;
    }();
    (void)quiet;
    engine::Image::GPUSupport support;
    const bool supported = size > 0 && (data[size - 1] & 1) != 0;
    support.npot = support.pvrtc = support.s3tc = support.atitc = support.bgra8888 = supported;
    engine::Image* image = new engine::Image();
    image->initWithImageData(data, static_cast<ssize_t>(size), support);
    image->release();
    return 0;
}
