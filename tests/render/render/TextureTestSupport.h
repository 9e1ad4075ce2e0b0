#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/Image.h"
#include "tests/support/GLTest.h"

namespace engine {
class Texture2D;
}

namespace texturetest {

using Bytes = std::vector<uint8_t>;

struct ReleaseRef {
    void operator()(engine::Ref* object) const { object->release(); }
};
template <class T>
using RefPtr = std::unique_ptr<T, ReleaseRef>;

// PVR v3 pixel format code of uncompressed channels ("rgb", 8, 8, 8, 0 and so on).
uint64_t pvr3Channels(const char* letters, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
// A PVR v3 file: 52-byte header then the level data. Flag bit 2 = premultiplied.
Bytes pvr3(int width, int height, uint64_t pixelFormat, uint32_t mipmapCount, uint32_t flags, const Bytes& data);
// A PVR v2 file (format code 0x12 is RGBA8888), which states no premultiplied flag.
Bytes pvr2(int width, int height, uint8_t format, const Bytes& data);

// A TXZ container ("TXZ!", version 0) around the bytes.
Bytes txz(const Bytes& payload);

// Decodes the bytes with no compressed-texture support; null when that fails.
RefPtr<engine::Image> decodeImage(const Bytes& file);

// GL tests that upload textures: the default alpha format is RGBA8888 (as the Director
// sets it) during each test and restored afterwards.
class TextureTest : public testsupport::GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Draws the texture over a width x height viewport at the frame's origin and reads
    // it back: RGBA rows, texture row 0 first.
    Bytes drawAndRead(engine::Texture2D* texture, int width, int height);
    // The texture parameter of the texture, read from GL.
    int textureParameter(engine::Texture2D* texture, unsigned int parameter);

private:
    int _previousFormat = 0;
};

} // namespace texturetest
