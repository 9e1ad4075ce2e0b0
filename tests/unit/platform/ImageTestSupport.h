/*
 * Shared helpers for the image tests: they create images behind owning pointers, decode bytes
 * under a chosen set of GPU abilities and copy results out for comparison.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Image.h"
#include "tests/unit/platform/ImageFiles.h"

namespace imagetest {

// Images are given up through release(), not delete, so the smart pointer needs its own deleter.
struct ReleaseImage {
    void operator()(engine::Image* image) const { image->release(); }
};
using ImagePtr = std::unique_ptr<engine::Image, ReleaseImage>;

inline ImagePtr newImage()
{
    return ImagePtr(new engine::Image());
}

inline engine::Image::GPUSupport noSupport()
{
    return engine::Image::GPUSupport{};
}

inline engine::Image::GPUSupport fullSupport()
{
    engine::Image::GPUSupport support;
    support.npot = support.pvrtc = support.s3tc = support.atitc = support.bgra8888 = true;
    return support;
}

// Decodes the bytes into a new image; null when decoding fails.
inline ImagePtr decode(const imagefiles::Bytes& bytes, const engine::Image::GPUSupport& support = noSupport())
{
    ImagePtr image = newImage();
    if (!image->initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()), support)) {
        return nullptr;
    }
    return image;
}

// Returns a copy, so it outlives the image. Call it only after a successful decode: a failed one
// leaves the data null.
inline imagefiles::Bytes pixels(const engine::Image& image)
{
    return imagefiles::Bytes(image.getData(), image.getData() + image.getDataLen());
}

inline std::vector<int> levelLengths(const engine::Image& image)
{
    std::vector<int> lengths;
    for (int i = 0; i < image.getNumberOfMipmaps(); ++i) {
        lengths.push_back(image.getMipmaps()[i].len);
    }
    return lengths;
}

} // namespace imagetest
