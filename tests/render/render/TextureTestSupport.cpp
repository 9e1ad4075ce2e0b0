/*
 * Builds texture files in memory, decodes them and reads drawn textures back from GL, so that
 * tests can compare exact bytes. The builders fill a header, append the caller's data as given and
 * return a new buffer, which decodeImage can take. The fixture changes static settings of
 * Texture2D for each test, so SetUp saves the one it replaces and TearDown puts it back. Its GL
 * helpers bind through the engine's state cache, which keeps the cache in step with GL.
 */
#include "tests/render/render/TextureTestSupport.h"

#include <GLES2/gl2.h>

#include <cstring>

#include <zlib.h>

#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Texture2D.h"

namespace texturetest {

namespace {

// Writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01. The
// buffer must already reach offset + 4, since indexing does not grow it.
void putLE32(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void putLE64(Bytes& bytes, size_t offset, uint64_t value)
{
    putLE32(bytes, offset, static_cast<uint32_t>(value));
    putLE32(bytes, offset + 4, static_cast<uint32_t>(value >> 32));
}

} // namespace

// Letters fill bytes 0 to 3 and bit widths bytes 4 to 7. "rgb" with 8, 8, 8, 0 gives
// 0x0008080800626772; a name under four letters leaves zero bytes.
uint64_t pvr3Channels(const char* letters, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    uint64_t code = 0;
    for (int i = 0; i < 4 && letters[i] != '\0'; ++i) {
        code |= static_cast<uint64_t>(static_cast<uint8_t>(letters[i])) << (8 * i);
    }
    return code | static_cast<uint64_t>(b0) << 32 | static_cast<uint64_t>(b1) << 40 | static_cast<uint64_t>(b2) << 48
        | static_cast<uint64_t>(b3) << 56;
}

Bytes pvr3(int width, int height, uint64_t pixelFormat, uint32_t mipmapCount, uint32_t flags, const Bytes& data)
{
    // Fields not written below stay zero, among them the metadata size at offset 48, so the level
    // data starts right at byte 52.
    Bytes file(52, 0);
    std::memcpy(file.data(), "PVR\3", 4);
    putLE32(file, 4, flags);
    putLE64(file, 8, pixelFormat);
    // Height comes before width in this header.
    putLE32(file, 24, static_cast<uint32_t>(height));
    putLE32(file, 28, static_cast<uint32_t>(width));
    putLE32(file, 32, 1);
    putLE32(file, 36, 1);
    putLE32(file, 40, 1);
    putLE32(file, 44, mipmapCount);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

Bytes pvr2(int width, int height, uint8_t format, const Bytes& data)
{
    Bytes file(52, 0);
    putLE32(file, 0, 52);
    putLE32(file, 4, static_cast<uint32_t>(height));
    putLE32(file, 8, static_cast<uint32_t>(width));
    putLE32(file, 16, format);
    putLE32(file, 20, static_cast<uint32_t>(data.size()));
    // In version 2 the tag stands near the end of the header, at offset 44, not at the front.
    std::memcpy(file.data() + 44, "PVR!", 4);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

Bytes txz(const Bytes& payload)
{
    // The buffer starts at zlib's worst case; compress then sets size to the bytes really written,
    // and resize cuts the rest.
    uLongf size = compressBound(payload.size());
    Bytes compressed(size);
    compress(compressed.data(), &size, payload.data(), payload.size());
    compressed.resize(size);
    Bytes file = {'T', 'X', 'Z', '!', 0, 0, 0, 0, 0, 0, 0, 0};
    // The unpacked length is stored high byte first, unlike the PVR fields: 300 becomes 00 00 01
    // 2C.
    for (int shift = 24; shift >= 0; shift -= 8) {
        file.push_back(static_cast<uint8_t>(payload.size() >> shift));
    }
    file.insert(file.end(), compressed.begin(), compressed.end());
    return file;
}

RefPtr<engine::Image> decodeImage(const Bytes& file)
{
    RefPtr<engine::Image> image(new engine::Image());
    engine::Image::GPUSupport support;
    support.npot = true;
    if (!image->initWithImageData(file.data(), static_cast<ssize_t>(file.size()), support)) {
        return nullptr;
    }
    return image;
}

void TextureTest::SetUp()
{
    GLTest::SetUp();
    _previousFormat = static_cast<int>(engine::Texture2D::getDefaultAlphaPixelFormat());
    engine::Texture2D::setDefaultAlphaPixelFormat(engine::Texture2D::PixelFormat::RGBA8888);
}

void TextureTest::TearDown()
{
    engine::Texture2D::setDefaultAlphaPixelFormat(static_cast<engine::Texture2D::PixelFormat>(_previousFormat));
    engine::Texture2D::setPVRImagesHavePremultipliedAlpha(false);
}

Bytes TextureTest::drawAndRead(engine::Texture2D* texture, int width, int height)
{
    static const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    static const GLfloat texCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    engine::GLProgram* program = texture->getGLProgram();
    program->use();
    program->setUniformsForBuiltins();
    // The source replaces the target, so the alpha read back is the drawn one, not a blend.
    engine::GL::blendFunc(GL_ONE, GL_ZERO);
    engine::GL::bindTexture2D(texture->getName());
    engine::GL::enableVertexAttribs(
        engine::GL::VERTEX_ATTRIB_FLAG_POSITION | engine::GL::VERTEX_ATTRIB_FLAG_TEX_COORDS);
    // With a buffer bound, GL would take the two array pointers below as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    Bytes pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glViewport(0, 0, surface()->width(), surface()->height());
    return pixels;
}

int TextureTest::textureParameter(engine::Texture2D* texture, unsigned int parameter)
{
    engine::GL::bindTexture2D(texture->getName());
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

} // namespace texturetest
