/*
 * Uploads small hand-made images and pixel arrays through Texture2D and checks the result by
 * getters, GL queries and pixels drawn and read back. Image tests go from PVR bytes through
 * decodeImage to initWithImage by way of textureFromFile; the others hand raw pixels to
 * initWithData or initWithMipmaps. Several results depend on state outside the texture, such as
 * the default alpha format, the PVR premultiplied setting, the unpack alignment and the recorded
 * extensions, so a test sets that state before the upload it concerns.
 */
#include <GLES2/gl2.h>

#include <cstdint>
#include <cstring>

#include "engine/core/Configuration.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Texture2D.h"
#include "tests/render/render/TextureTestSupport.h"

namespace {

using engine::Texture2D;
using PF = engine::Texture2D::PixelFormat;
using texturetest::Bytes;
using texturetest::RefPtr;

class Texture2DTest : public texturetest::TextureTest {
protected:
    // With useDefault the one-argument overload runs and format is ignored, so a caller who wants
    // a certain format must also pass false. Passing AUTO with false is a third case: the image
    // keeps its own format, as the I8 check further down shows. Failures are recorded here and
    // returned as null, which callers must test before using the texture.
    RefPtr<Texture2D> textureFromFile(const Bytes& file, PF format = PF::AUTO, bool useDefault = true)
    {
        RefPtr<engine::Image> image = texturetest::decodeImage(file);
        EXPECT_NE(image, nullptr);
        if (image == nullptr) {
            return nullptr;
        }
        RefPtr<Texture2D> texture(new Texture2D());
        const bool ok = useDefault ? texture->initWithImage(image.get()) : texture->initWithImage(image.get(), format);
        EXPECT_TRUE(ok);
        return ok ? std::move(texture) : nullptr;
    }

    // Reads context state, not a property of a texture: the answer is whatever the latest upload
    // or glPixelStorei left behind.
    static int unpackAlignment()
    {
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        return alignment;
    }
};

// The letters give the channel order and the numbers the bits of each; unused channels have 0
// bits.
const uint64_t kRGB888 = texturetest::pvr3Channels("rgb", 8, 8, 8, 0);
const uint64_t kRGBA8888 = texturetest::pvr3Channels("rgba", 8, 8, 8, 8);
const uint64_t kI8 = texturetest::pvr3Channels("l", 8, 0, 0, 0);
const uint64_t kAI88 = texturetest::pvr3Channels("la", 8, 8, 0, 0);

TEST_F(Texture2DTest, ImagesWithoutAlphaAreExpandedToOpaqueRGBA8888)
{
    // 2 x 1 pixels of each origin; every one must read back with its colour and alpha 255
    // (or its own alpha for AI88).
    const struct {
        const char* name;
        uint64_t format;
        Bytes data;
        Bytes expected;
    } cases[] = {
        {"RGB888", kRGB888, {255, 0, 0, 10, 200, 30}, {255, 0, 0, 255, 10, 200, 30, 255}},
        {"I8", kI8, {40, 220}, {40, 40, 40, 255, 220, 220, 220, 255}},
        {"AI88", kAI88, {40, 128, 220, 255}, {40, 40, 40, 128, 220, 220, 220, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments after the format are one mipmap level and a flag of 0, which marks the
        // alpha as straight.
        RefPtr<Texture2D> texture = textureFromFile(texturetest::pvr3(2, 1, c.format, 1, 0, c.data));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelFormat(), PF::RGBA8888);
        // For example, the AI88 pair 40, 128 spreads its intensity over three channels and keeps
        // its alpha, giving 40, 40, 40, 128, while the I8 value 40 gets alpha 255.
        EXPECT_EQ(drawAndRead(texture.get(), 2, 1), c.expected);
    }
}

TEST_F(Texture2DTest, DefaultRGBA4444KeepsTheTopFourBitsOfEachChannel)
{
    // Read at upload time, so it must be set before the image is turned into a texture.
    Texture2D::setDefaultAlphaPixelFormat(PF::RGBA4444);
    // Each byte loses its low four bits: 0x34 is stored as 3 and reads back as 3 * 17 = 51, which
    // is 0x33.
    RefPtr<Texture2D> texture = textureFromFile(texturetest::pvr3(1, 1, kRGBA8888, 1, 0, {0x12, 0x34, 0x56, 0x78}));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA4444);
    EXPECT_EQ(texture->getBitsPerPixelForFormat(), 16u);
    // 4-bit channels come back as n * 17.
    EXPECT_EQ(drawAndRead(texture.get(), 1, 1), (Bytes{0x11, 0x33, 0x55, 0x77}));
}

TEST_F(Texture2DTest, RequestedFormatsTheImageCannotGiveKeepTheImageFormat)
{
    // An RGB image has no alpha to make A8 from. The request is not an error: the upload succeeds
    // in the image's RGB888.
    RefPtr<Texture2D> a8 = textureFromFile(texturetest::pvr3(1, 1, kRGB888, 1, 0, {1, 2, 3}), PF::A8, false);
    ASSERT_NE(a8, nullptr);
    EXPECT_EQ(a8->getPixelFormat(), PF::RGB888);

    // An explicit AUTO bypasses the default format, so the single channel is not widened to
    // RGBA8888 as in the first test.
    RefPtr<Texture2D> own = textureFromFile(texturetest::pvr3(1, 1, kI8, 1, 0, {9}), PF::AUTO, false);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getPixelFormat(), PF::I8);
    // The one stored byte is sampled as grey with full alpha.
    EXPECT_EQ(drawAndRead(own.get(), 1, 1), (Bytes{9, 9, 9, 255}));
}

// The expected value is the largest of 8, 4, 2 and 1 that divides the bytes in a row. A row of 12
// bytes gives 4, since 8 does not divide it, and a row of 9 gives 1. Too large a value would make
// GL expect padding between rows that the data does not have.
TEST_F(Texture2DTest, UnpackAlignmentFollowsTheRowLength)
{
    // More bytes than any case needs; the surplus is accepted.
    const Bytes pixels(64, 0x7F);
    const struct {
        PF format;
        int width;
        int expected;
    } cases[] = {
        {PF::RGB888, 3, 1},   // 9 bytes a row
        {PF::RGB565, 2, 4},   // 4 bytes
        {PF::RGBA8888, 2, 8}, // 8 bytes
        {PF::AI88, 1, 2},     // 2 bytes
        {PF::RGB888, 4, 4},   // 12 bytes
    };
    for (const auto& c : cases) {
        // Width and format together tell the cases apart, as RGB888 appears twice.
        SCOPED_TRACE(c.width * 100 + static_cast<int>(c.format));
        // Start from another value so the upload must set it.
        glPixelStorei(GL_UNPACK_ALIGNMENT, c.expected == 8 ? 1 : 8);
        Texture2D texture;
        ASSERT_TRUE(texture.initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), c.format, c.width, 1,
            engine::Size::ZERO));
        EXPECT_EQ(unpackAlignment(), c.expected);
    }
}

TEST_F(Texture2DTest, ImageLevelsAreUploadedInTheirOwnFormatWithMipmapFiltering)
{
    // A 2 x 2 red level, then a 1 x 1 green level (a full chain, so GL samples it).
    Bytes levels;
    // Levels are stored largest first and without gaps: 16 bytes of red, then 4 bytes of green.
    for (int i = 0; i < 4; ++i) {
        levels.insert(levels.end(), {255, 0, 0, 255});
    }
    levels.insert(levels.end(), {0, 255, 0, 255});
    // RGBA4444 is requested, yet an image with several levels is uploaded as it is, so the format
    // stays RGBA8888.
    RefPtr<Texture2D> texture = textureFromFile(texturetest::pvr3(2, 2, kRGBA8888, 2, 0, levels), PF::RGBA4444, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA8888);
    EXPECT_TRUE(texture->hasMipmaps());
    // Alignment 1 suits the rows of every level, whatever width the halving leaves.
    EXPECT_EQ(unpackAlignment(), 1);
    // Blends texels inside the nearest level but does not blend between levels.
    EXPECT_EQ(textureParameter(texture.get(), GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(textureParameter(texture.get(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    // Drawn at half its size the second level shows.
    const Bytes drawn = drawAndRead(texture.get(), 1, 1);
    // Byte 1 is green and byte 0 is red, so the 1 x 1 level was sampled and not the red one.
    EXPECT_EQ(drawn[1], 255);
    EXPECT_EQ(drawn[0], 0);

    Texture2D single;
    const Bytes pixel{1, 2, 3, 4};
    ASSERT_TRUE(single.initWithData(pixel.data(), 4, PF::RGBA8888, 1, 1, engine::Size::ZERO));
    EXPECT_FALSE(single.hasMipmaps());
    // A single level must not get a mipmap filter, because GL treats a texture with missing levels
    // as incomplete under one.
    EXPECT_EQ(textureParameter(&single, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    // OpenGL ES 2 needs clamping for sizes that are not powers of two, such as the 3 x 5 texture
    // in the next test.
    EXPECT_EQ(textureParameter(&single, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(&single, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
}

TEST_F(Texture2DTest, SuccessfulUploadRecordsSizesAndDrawingProgram)
{
    Texture2D texture;
    // Before an upload there is no format and no usable texture area.
    EXPECT_EQ(texture.getPixelFormat(), PF::AUTO);
    EXPECT_EQ(texture.getMaxS(), 0.0f);
    // RGB565 takes 2 bytes a pixel, so 3 x 5 pixels need 30 bytes.
    const Bytes pixels(3 * 5 * 2, 0);
    ASSERT_TRUE(texture.initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), PF::RGB565, 3, 5,
        engine::Size(100, 100)));
    EXPECT_EQ(texture.getPixelsWide(), 3);
    EXPECT_EQ(texture.getPixelsHigh(), 5);
    // The content size argument does not count.
    EXPECT_EQ(texture.getContentSizeInPixels().width, 3.0f);
    EXPECT_EQ(texture.getContentSizeInPixels().height, 5.0f);
    // Points at the Director's content scale factor (1 on this platform).
    EXPECT_EQ(texture.getContentSize().width, 3.0f);
    EXPECT_EQ(texture.getContentSize().height, 5.0f);
    // The pixels fill the whole texture. Padding 3 x 5 up to 4 x 8 would give 0.75 and 0.625 here.
    EXPECT_EQ(texture.getMaxS(), 1.0f);
    EXPECT_EQ(texture.getMaxT(), 1.0f);
    EXPECT_NE(texture.getName(), 0u);
    // The upload also attaches a program, so the texture can be drawn without further setup.
    ASSERT_NE(texture.getGLProgram(), nullptr);
    EXPECT_EQ(texture.getGLProgram()->getName(), "ShaderPositionTexture");
    EXPECT_EQ(texture.getDescription(),
        "<Texture2D | Name = " + std::to_string(texture.getName())
            + " | Dimensions = 3 x 5 | Coordinates = (1.00, 1.00)>");
}

TEST_F(Texture2DTest, FailedUploadsReturnFalseAndKeepThePreviousContents)
{
    // One good upload comes first, so that each failing attempt has a name, size, format and pixel
    // it could wrongly replace.
    Texture2D texture;
    const Bytes pixel{10, 20, 30, 255};
    ASSERT_TRUE(texture.initWithData(pixel.data(), 4, PF::RGBA8888, 1, 1, engine::Size::ZERO));
    const GLuint name = texture.getName();

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Zero bytes, unlike the pixel uploaded above, so an attempt that got through would show in
    // the final drawing.
    const Bytes big(4, 0);
    // The level structure takes a pointer to non-const bytes, hence the cast.
    const engine::MipmapInfo level{const_cast<unsigned char*>(pixel.data()), 4};
    const struct {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture anything and get every value
        // they need as an argument.
        bool (*attempt)(Texture2D&, const Bytes&, const engine::MipmapInfo&, int);
    } failures[] = {
        {"no level",
            [](Texture2D& t, const Bytes&, const engine::MipmapInfo& l, int) {
                return t.initWithMipmaps(&l, 0, PF::RGBA8888, 1, 1);
            }},
        {"format without a row",
            [](Texture2D& t, const Bytes& d, const engine::MipmapInfo&, int) {
                // AUTO has no bits per pixel, so no row length can be worked out.
                return t.initWithData(d.data(), 4, PF::AUTO, 1, 1, engine::Size::ZERO);
            }},
        {"compressed without GPU support",
            [](Texture2D& t, const Bytes& d, const engine::MipmapInfo&, int) {
                // Counts on the GL under test not offering PVRTC.
                return t.initWithData(d.data(), 4, PF::PVRTC4, 1, 1, engine::Size::ZERO);
            }},
        {"level shorter than its size",
            [](Texture2D& t, const Bytes& d, const engine::MipmapInfo&, int) {
                // Two RGBA8888 pixels need 8 bytes, but 4 are given.
                return t.initWithData(d.data(), 4, PF::RGBA8888, 2, 1, engine::Size::ZERO);
            }},
        {"GL refuses the size",
            [](Texture2D& t, const Bytes&, const engine::MipmapInfo&, int max) {
                // One more than the limit the GL reported. No pixels are passed, so the test need
                // not allocate a row that wide.
                return t.initWithData(nullptr, 0, PF::RGBA8888, max + 1, 1, engine::Size::ZERO);
            }},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        EXPECT_FALSE(failure.attempt(texture, big, level, maxSize));
        // The refused upload must use up its own GL error, or a later check would blame another
        // call for it.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(texture.getName(), name);
        EXPECT_EQ(texture.getPixelsWide(), 1);
        EXPECT_EQ(texture.getPixelFormat(), PF::RGBA8888);
    }
    // Drawn after all the failures, which shows that the stored pixels survived as well as the
    // recorded sizes.
    EXPECT_EQ(drawAndRead(&texture, 1, 1), pixel);
}

TEST_F(Texture2DTest, AnErrorLeftByEarlierCallsDoesNotFailTheUpload)
{
    glBindTexture(0x1234, 0); // leaves GL_INVALID_ENUM behind
    // The call above went round the state cache, so what the cache remembers about bindings is
    // dropped before the upload relies on it.
    engine::GL::invalidateStateCache();
    Texture2D texture;
    const Bytes pixel{1, 2, 3, 4};
    // The upload checks GL for errors of its own. It has to clear older ones first, or the waiting
    // GL_INVALID_ENUM would count as its failure.
    EXPECT_TRUE(texture.initWithData(pixel.data(), 4, PF::RGBA8888, 1, 1, engine::Size::ZERO));
}

TEST_F(Texture2DTest, InitWithImageFailsForNoImageAndForAFailedUpload)
{
    Texture2D texture;
    EXPECT_FALSE(texture.initWithImage(nullptr));
    // An empty image has no format that can be uploaded.
    engine::Image empty;
    EXPECT_FALSE(texture.initWithImage(&empty));
    // After both failures the texture still owns no GL name.
    EXPECT_EQ(texture.getName(), 0u);
}

TEST_F(Texture2DTest, PremultipliedFlagComesFromTheImageOrThePVRSetting)
{
    const Bytes pixel{10, 10, 10, 20};
    // The flag 2 in the file states premultiplied alpha; the next file has the same pixel with
    // flag 0.
    RefPtr<Texture2D> stated = textureFromFile(texturetest::pvr3(1, 1, kRGBA8888, 1, 2, pixel));
    ASSERT_NE(stated, nullptr);
    EXPECT_TRUE(stated->hasPremultipliedAlpha());
    RefPtr<Texture2D> straight = textureFromFile(texturetest::pvr3(1, 1, kRGBA8888, 1, 0, pixel));
    ASSERT_NE(straight, nullptr);
    EXPECT_FALSE(straight->hasPremultipliedAlpha());

    // PVR v2 states nothing: the process-wide setting decides.
    RefPtr<Texture2D> unstated = textureFromFile(texturetest::pvr2(1, 1, 0x12, pixel));
    ASSERT_NE(unstated, nullptr);
    EXPECT_FALSE(unstated->hasPremultipliedAlpha());
    // Set between two loads of identical bytes, so the setting alone accounts for the different
    // flag.
    Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    RefPtr<Texture2D> assumed = textureFromFile(texturetest::pvr2(1, 1, 0x12, pixel));
    ASSERT_NE(assumed, nullptr);
    EXPECT_TRUE(assumed->hasPremultipliedAlpha());
}

TEST_F(Texture2DTest, FilterSwitchesTouchGLOnlyOnAChange)
{
    Texture2D texture;
    const Bytes pixel{1, 2, 3, 4};
    ASSERT_TRUE(texture.initWithData(pixel.data(), 4, PF::RGBA8888, 1, 1, engine::Size::ZERO));
    // An uploaded texture starts with linear filtering, so this first call is a real change and
    // reaches GL.
    texture.setAliasTexParameters();
    EXPECT_FALSE(texture.isAntialiased());
    EXPECT_EQ(textureParameter(&texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(&texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);

    // Changed behind its back: a second alias call must leave it alone.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The texture already counts as aliased, so the call returns without touching GL and the
    // LINEAR set by hand survives. Code that changes filters directly therefore leaves the
    // texture's own record out of date.
    texture.setAliasTexParameters();
    EXPECT_EQ(textureParameter(&texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);

    // A change of state again, so both filters are written, whatever GL held.
    texture.setAntiAliasTexParameters();
    EXPECT_EQ(textureParameter(&texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(&texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
}

TEST_F(Texture2DTest, AliasBeforeTheFirstUploadGivesNearestFiltering)
{
    Texture2D texture;
    // With no GL texture yet, the call can just record the choice, and the upload applies it when
    // it sets the filters.
    texture.setAliasTexParameters();
    EXPECT_EQ(texture.getName(), 0u);
    const Bytes pixel{1, 2, 3, 4};
    ASSERT_TRUE(texture.initWithData(pixel.data(), 4, PF::RGBA8888, 1, 1, engine::Size::ZERO));
    EXPECT_EQ(textureParameter(&texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(&texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
}

TEST_F(Texture2DTest, UpdateWithDataReplacesARectangleInside)
{
    Texture2D texture;
    // Nothing has been uploaded, so there is no texture to write into and the update is refused.
    EXPECT_FALSE(texture.updateWithData(nullptr, 0, 0, 1, 1));
    const Bytes blank(2 * 2, 0);
    ASSERT_TRUE(texture.initWithData(blank.data(), 4, PF::A8, 2, 2, engine::Size::ZERO));
    // Nearest filtering keeps the four texels from blending into each other when drawn.
    texture.setAliasTexParameters();
    const Bytes glyph{0xAA, 0xBB};
    // The two glyph bytes are one row without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Column 0, row 1, 2 wide and 1 high: exactly the second row.
    ASSERT_TRUE(texture.updateWithData(glyph.data(), 0, 1, 2, 1));
    // Reaches column 1 + 2 = 3 in a texture 2 wide, so it is refused, as is the negative row
    // below.
    EXPECT_FALSE(texture.updateWithData(glyph.data(), 1, 1, 2, 1));
    EXPECT_FALSE(texture.updateWithData(glyph.data(), 0, -1, 2, 1));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A8 textures sample as (0, 0, 0, a).
    const Bytes drawn = drawAndRead(&texture, 2, 2);
    // The alpha of pixel n is byte 4 * n + 3. Bytes 3 and 7 belong to the untouched row 0, bytes
    // 11 and 15 to the row just written.
    EXPECT_EQ(drawn[3], 0);
    EXPECT_EQ(drawn[7], 0);
    EXPECT_EQ(drawn[11], 0xAA);
    EXPECT_EQ(drawn[15], 0xBB);
}

TEST_F(Texture2DTest, ReleasingTheLastReferenceDeletesTheName)
{
    // A raw pointer, because the test gives up the one reference itself and must not have it
    // released a second time.
    auto* texture = new Texture2D();
    const Bytes pixel{1, 2, 3, 4};
    ASSERT_TRUE(texture->initWithData(pixel.data(), 4, PF::RGBA8888, 1, 1, engine::Size::ZERO));
    // Kept apart, since the texture may not be used after the release.
    const GLuint name = texture->getName();
    EXPECT_TRUE(glIsTexture(name));
    texture->release();
    EXPECT_FALSE(glIsTexture(name));
}

// Storage surrendered by one texture is re-specified by another only for one level of
// just its size and format, which then shows its own pixels; any other upload (or none)
// deletes it. Mipmapped textures keep theirs.
TEST_F(Texture2DTest, SurrenderedStorageServesOnlyAnUploadOfItsSizeAndFormat)
{
    // Differs from the pixels of every case, so donor contents left in reused storage would show
    // when drawn.
    const Bytes donorPixels{9, 9, 9, 255, 9, 9, 9, 255};
    const struct {
        const char* name;
        PF format;
        int width;
        Bytes data;
        Bytes drawn;
        bool reused;
    } cases[] = {
        {"same size and format", PF::RGBA8888, 2, {1, 2, 3, 255, 4, 5, 6, 255}, {1, 2, 3, 255, 4, 5, 6, 255}, true},
        {"another size", PF::RGBA8888, 1, {1, 2, 3, 255}, {1, 2, 3, 255}, false},
        {"another format", PF::RGB888, 2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2D donor;
        ASSERT_TRUE(donor.initWithData(donorPixels.data(), 8, PF::RGBA8888, 2, 1, engine::Size::ZERO));
        // Hands the GL name over to the caller. The donor reports 0 from here on and no longer
        // deletes that name.
        const Texture2D::Storage storage = donor.surrenderStorage();
        ASSERT_NE(storage.name, 0u);
        EXPECT_EQ(donor.getName(), 0u);
        EXPECT_EQ(storage.width, 2);
        EXPECT_EQ(storage.format, PF::RGBA8888);
        Texture2D texture;
        // Must come before the upload, which decides whether to reuse the storage or delete it.
        // From this call on the texture is responsible for the name.
        texture.offerStorage(storage);
        ASSERT_TRUE(texture.initWithData(c.data.data(), static_cast<ssize_t>(c.data.size()), c.format, c.width, 1,
            engine::Size::ZERO));
        // The other cases do not compare names, because GL may give a deleted name out again and
        // the two could be equal by chance.
        if (c.reused) {
            EXPECT_EQ(texture.getName(), storage.name);
        }
        EXPECT_EQ(drawAndRead(&texture, c.width, 1), c.drawn);
    }

    // Declared outside the block so that the name can still be queried once both textures are
    // gone.
    Texture2D::Storage unused;
    {
        Texture2D donor;
        ASSERT_TRUE(donor.initWithData(donorPixels.data(), 8, PF::RGBA8888, 2, 1, engine::Size::ZERO));
        unused = donor.surrenderStorage();
        Texture2D neverUploaded;
        neverUploaded.offerStorage(unused);
        // Offering alone changes nothing in GL; the storage lasts until an upload or the end of
        // the texture.
        EXPECT_TRUE(glIsTexture(unused.name));
    }
    EXPECT_FALSE(glIsTexture(unused.name));

    // A 2 x 1 level of 8 bytes and a 1 x 1 level of 4, both read from the start of the same array.
    const engine::MipmapInfo levels[] = {{const_cast<unsigned char*>(donorPixels.data()), 8},
        {const_cast<unsigned char*>(donorPixels.data()), 4}};
    Texture2D mipmapped;
    ASSERT_TRUE(mipmapped.initWithMipmaps(levels, 2, PF::RGBA8888, 2, 1));
    const GLuint own = mipmapped.getName();
    // A name of 0 says that nothing was handed over, so the texture goes on owning its name.
    EXPECT_EQ(mipmapped.surrenderStorage().name, 0u);
    EXPECT_EQ(mipmapped.getName(), own);
}

TEST_F(Texture2DTest, BitsPerPixelByFormat)
{
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::NONE), 0u);
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::RGBA8888), 32u);
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::RGB888), 24u);
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::A8), 8u);
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::PVRTC2A), 2u);
    Texture2D texture;
    // The member form uses the texture's current format, which is still AUTO before an upload.
    EXPECT_EQ(texture.getBitsPerPixelForFormat(), 0u);
}

} // namespace

namespace {

// For tests that replace the extension list in the shared Configuration. TearDown runs after a
// skip or a failed assertion too, so the replaced list does not reach the next test.
class Texture2DCompressedTest : public texturetest::TextureTest {
protected:
    void TearDown() override
    {
        engine::Configuration::getInstance()->recordExtensions(nullptr);
        TextureTest::TearDown();
    }
};

TEST_F(Texture2DCompressedTest, CompressedLevelsUploadOnlyWhereTheGPUReportsTheFormat)
{
    // One DXT1 block: colour 0 pure red (RGB565 0xF800), every texel index 0.
    const Bytes block{0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    Texture2D refused;
    engine::Configuration::getInstance()->recordExtensions("");
    // One 4 x 4 DXT1 block is exactly 8 bytes, so the length is right and the refusal comes from
    // the recorded extensions.
    EXPECT_FALSE(refused.initWithData(block.data(), 8, PF::S3TC_DXT1, 4, 4, engine::Size::ZERO));
    EXPECT_EQ(refused.getName(), 0u);

    // Records what the GL really reports, which lets the same upload succeed where S3TC exists.
    engine::Configuration::getInstance()->recordExtensions(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    if (!engine::Configuration::getInstance()->supportsS3TC()) {
        GTEST_SKIP() << "the GL offers no S3TC";
    }
    Texture2D texture;
    ASSERT_TRUE(texture.initWithData(block.data(), 8, PF::S3TC_DXT1, 4, 4, engine::Size::ZERO));
    EXPECT_EQ(texture.getPixelFormat(), PF::S3TC_DXT1);
    // The two bytes 0x00, 0xF8 are 0xF800 in little-endian order: all five red bits set, green and
    // blue 0. All texels use that colour, so it does not matter where the pixel is sampled.
    EXPECT_EQ(drawAndRead(&texture, 1, 1), (Bytes{255, 0, 0, 255}));
    // A length that does not match the size is the GL's error, and a failure.
    Texture2D wrong;
    // Half a block for a 4 x 4 image.
    EXPECT_FALSE(wrong.initWithData(block.data(), 4, PF::S3TC_DXT1, 4, 4, engine::Size::ZERO));
}

} // namespace
