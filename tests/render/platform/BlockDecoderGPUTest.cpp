// The software block decoders against Mesa's own decoding of the same blocks: each
// level is uploaded compressed, drawn 1:1 into a frame buffer and read back.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/ETC1Decoder.h"
#include "engine/platform/S3TCDecoder.h"
#include "tests/support/GLTest.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Two 4 by 4 blocks each way, four in a level, so a wrong order of blocks shows as well as a wrong
// order of texels inside one.
constexpr int kSize = 8;

// Fills a buffer with repeatable noise: the same seed gives the same bytes, so a mismatch can be
// reproduced. Bits 16 to 23 of the state are taken because the low bits of such a generator repeat
// after short periods.
Bytes pattern(size_t size, uint32_t seed)
{
    Bytes out(size);
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& b : out) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
    }
    return out;
}

// Does not look at the compile status. A shader that fails leaves the program unlinked, and
// glUseProgram then raises the GL error that drawCompressed checks for after reading back.
GLuint compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

class BlockDecoderGPUTest : public testsupport::GLTest {
protected:
    // The base set-up comes first because glGetString needs a current context. A null answer
    // becomes an empty list, and the tests then skip instead of failing.
    void SetUp() override
    {
        GLTest::SetUp();
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        extensions_ = extensions != nullptr ? extensions : "";
    }

    bool hasExtension(const char* name) const { return extensions_.find(name) != std::string::npos; }

    // Uploads one compressed level, draws it texel for pixel and returns its RGBA rows,
    // first data row first.
    Bytes drawCompressed(GLenum internalFormat, const Bytes& blocks)
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The default minifying filter wants mipmaps; with only level 0 uploaded the texture would
        // be incomplete and sample as black. Nearest also keeps neighbouring texels from blending.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // GL checks the byte count against format and size: four blocks are 32 bytes at 8 bytes a
        // block and 64 at 16.
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, kSize, kSize, 0, static_cast<GLsizei>(blocks.size()),
            blocks.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        GLuint target = 0;
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        // Allocates storage only; the quad covers each pixel of it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

        const GLuint program = glCreateProgram();
        // Maps positions -1 to 1 onto coordinates 0 to 1, so the centre of pixel 0 samples at 0.5
        // / 8, the centre of texel 0. The first data row lies at v = 0, the bottom, where
        // glReadPixels starts too, so rows need no flipping.
        const GLuint vertex = compile(GL_VERTEX_SHADER,
            "attribute vec2 a_position; varying vec2 v_uv;"
            "void main() { v_uv = a_position * 0.5 + 0.5; gl_Position = vec4(a_position, 0.0, 1.0); }");
        const GLuint fragment = compile(GL_FRAGMENT_SHADER,
            "precision highp float; varying vec2 v_uv; uniform sampler2D u_texture;"
            "void main() { gl_FragColor = texture2D(u_texture, v_uv); }");
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glBindAttribLocation(program, 0, "a_position");
        glLinkProgram(program);
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "u_texture"), 0);

        const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        // Decoded alpha must arrive as it is, not mixed with the target's unset contents.
        glDisable(GL_BLEND);
        glViewport(0, 0, kSize, kSize);
        // The target was bound last on this unit. Sampling the texture that is being drawn into
        // would be undefined, so the compressed one is bound again.
        glBindTexture(GL_TEXTURE_2D, texture);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

        // A row is 8 * 4 = 32 bytes, a multiple of the default pack alignment of 4, so the rows
        // come without padding.
        Bytes out(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        glDisableVertexAttribArray(0);
        glUseProgram(0);
        glDeleteProgram(program);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &target);
        glDeleteTextures(1, &texture);
        return out;
    }

    // Compares byte by byte, with index 3 of each group of four as alpha. On a size mismatch the
    // ASSERT leaves only this helper, before any element is read.
    void expectClose(const Bytes& ours, const Bytes& gpu, int colourTolerance, int alphaTolerance, const char* what)
    {
        ASSERT_EQ(ours.size(), gpu.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            const int tolerance = (i % 4 == 3) ? alphaTolerance : colourTolerance;
            EXPECT_NEAR(ours[i], gpu[i], tolerance) << what << " pixel " << i / 4 << " channel " << i % 4;
        }
    }

private:
    std::string extensions_;
};

TEST_F(BlockDecoderGPUTest, S3TCMatchesTheGPU)
{
    // Without the extension GL would refuse the upload as an unknown format, so there is nothing
    // to compare with.
    if (!hasExtension("GL_EXT_texture_compression_s3tc")) {
        GTEST_SKIP() << "the GL has no S3TC";
    }
    struct Kind {
        const char* name;
        engine::S3TCDecodeFlag flag;
        GLenum internalFormat;
        size_t blockBytes;
    };
    const Kind kinds[] = {
        {"DXT1", engine::S3TCDecodeFlag::DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8},
        {"DXT3", engine::S3TCDecodeFlag::DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16},
        {"DXT5", engine::S3TCDecodeFlag::DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16},
    };
    for (const Kind& kind : kinds) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            const Bytes blocks = pattern(4 * kind.blockBytes, seed);
            // The decoder writes one 32-bit word per pixel; looking at the words as bytes lets
            // them be compared with GL's R, G, B, A order.
            Bytes ours(kSize * kSize * 4, 0);
            engine::decodeS3TC(blocks.data(), reinterpret_cast<uint32_t*>(ours.data()), kSize, kSize, kind.flag);
            // Our colours leave the low bits of 5-bit channels empty (up to 7 less) and
            // take thirds as 21/64 (up to 4 less); mistakes in layout differ far more.
            expectClose(ours, drawCompressed(kind.internalFormat, blocks), 11, 1, kind.name);
        }
    }
}

TEST_F(BlockDecoderGPUTest, ETC1MatchesTheGPU)
{
    if (!hasExtension("GL_OES_compressed_ETC1_RGB8_texture")) {
        GTEST_SKIP() << "the GL has no ETC1";
    }
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        const Bytes blocks = pattern(4 * 8, seed);
        Bytes rgb(kSize * kSize * 3, 0);
        // Three bytes a pixel and 24 bytes a row; a return of 0 means success.
        ASSERT_EQ(engine::decodeETC1Image(blocks.data(), rgb.data(), kSize, kSize, 3, kSize * 3), 0);
        Bytes ours;
        for (size_t i = 0; i < rgb.size(); i += 3) {
            // ETC1 carries no alpha and GL samples it as opaque, so 255 is added. This also grows
            // 192 bytes to the 256 that expectClose needs.
            ours.insert(ours.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
        }
        // No tolerance, unlike S3TC: the two decoders have to agree on each byte.
        expectClose(ours, drawCompressed(GL_ETC1_RGB8_OES, blocks), 0, 0, "ETC1");
    }
}

} // namespace
