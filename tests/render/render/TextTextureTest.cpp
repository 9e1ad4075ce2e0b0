/*
 * Checks that a texture made from a string holds what the device's text drawing returns for the
 * same request. Where texels are compared, fromDevice asks Device directly for pixels and size,
 * and expectTexels draws the texture, reads it back and compares. The fixture works on shared
 * state: the Director is started before a test can change the default alpha format, and its
 * content scale factor is put back to 1 afterwards.
 */
#include <cstdlib>
#include <cstring>

#include "engine/director/Director.h"
#include "engine/platform/Device.h"
#include "engine/render/Texture2D.h"
#include "tests/render/render/TextureTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Device;
using engine::FontDefinition;
using engine::Texture2D;
using PF = engine::Texture2D::PixelFormat;
using texturetest::Bytes;
using texturetest::RefPtr;

// The reference for one request. The device call fills in both sizes, so they start at 0.
struct Expected {
    Bytes pixels;
    int width = 0;
    int height = 0;
};

Expected fromDevice(const char* text, const FontDefinition& definition, Device::TextAlign align)
{
    Expected expected;
    // The call needs somewhere to put this flag, but it is dropped here; the tests check the
    // texture's own flag instead.
    bool premultiplied = false;
    const engine::ByteBuffer pixels =
        Device::getTextureDataForText(text, definition, align, expected.width, expected.height, premultiplied);
    // Copied because the buffer goes out of scope when the function returns.
    expected.pixels.assign(pixels.getBytes(), pixels.getBytes() + pixels.getSize());
    return expected;
}

class TextTextureTest : public texturetest::TextureTest {
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // Made first: the Director sets the default alpha format when it starts.
        engine::Director::getInstance();
    }
    void TearDown() override
    {
        // The factor lives in the shared Director, so the 2 set by the scaling test would
        // otherwise double later text.
        engine::Director::getInstance()->setContentScaleFactor(1.0f);
        TextureTest::TearDown();
    }

    RefPtr<Texture2D> textTexture(const char* text, const FontDefinition& definition)
    {
        RefPtr<Texture2D> texture(new Texture2D());
        // An ASSERT needs a void function, so a failed init is just recorded and the texture is
        // returned all the same.
        EXPECT_TRUE(texture->initWithString(text, definition)) << text;
        return texture;
    }

    // The texture's texels equal the device's pixels for the same request.
    void expectTexels(Texture2D* texture, const Expected& expected)
    {
        // The sizes are compared first because the drawing below uses the expected ones.
        ASSERT_EQ(texture->getPixelsWide(), expected.width);
        ASSERT_EQ(texture->getPixelsHigh(), expected.height);
        const Bytes texels = drawAndRead(texture, expected.width, expected.height);
        // Guards the loop, which indexes both arrays with one counter.
        ASSERT_EQ(texels.size(), expected.pixels.size());
        int differing = 0;
        for (size_t i = 0; i < texels.size(); ++i) {
            // Allows a rounding step of 1 per byte: 200 against 201 passes, 200 against 202
            // counts. Counting gives one failure for the texture rather than one per byte.
            differing += std::abs(texels[i] - expected.pixels[i]) > 1;
        }
        EXPECT_EQ(differing, 0);
    }

    // The three channels of the fill colour differ, so swapped channels change the pixels. Size 22
    // is what the scaling test doubles to 44.
    static FontDefinition definition()
    {
        FontDefinition result;
        result.fontName = "Thonburi";
        result.fontSize = 22;
        result.fontFillColor = engine::Color3B(255, 200, 0);
        return result;
    }
};

TEST_F(TextTextureTest, TextUploadsAsPremultipliedRGBA8888)
{
    const FontDefinition font = definition();
    RefPtr<Texture2D> texture = textTexture("Hello", font);
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA8888);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_NE(texture->getName(), 0u);
    expectTexels(texture.get(), fromDevice("Hello", font, Device::TextAlign::TOP));
}

TEST_F(TextTextureTest, TheAlignmentsBecomeTheDevicesCode)
{
    struct Case {
        engine::TextHAlignment horizontal;
        engine::TextVAlignment vertical;
        Device::TextAlign code;
    };
    const Case cases[] = {
        {engine::TextHAlignment::LEFT, engine::TextVAlignment::BOTTOM, Device::TextAlign::BOTTOM_LEFT},
        {engine::TextHAlignment::RIGHT, engine::TextVAlignment::CENTER, Device::TextAlign::RIGHT},
        {engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP, Device::TextAlign::TOP},
    };
    for (const Case& c : cases) {
        FontDefinition font = definition();
        // A fixed box gives the text an area to be placed in, so a wrong alignment code yields
        // other pixels.
        font.dimensions = engine::Size(120, 60);
        font.alignment = c.horizontal;
        font.vertAlignment = c.vertical;
        RefPtr<Texture2D> texture = textTexture("Hi", font);
        SCOPED_TRACE(static_cast<int>(c.code));
        expectTexels(texture.get(), fromDevice("Hi", font, c.code));
    }
}

TEST_F(TextTextureTest, SizesScaleByTheContentScaleFactorAndTheShadowIsLeftToTheLabel)
{
    FontDefinition font = definition();
    // The half point shows when scaling happens: 60.5 * 2 is 121, while rounding first would give
    // 120 or 122.
    font.dimensions = engine::Size(60.5f, 30.0f);
    font.stroke.strokeEnabled = true;
    font.stroke.strokeSize = 1.5f;
    font.shadow.shadowEnabled = true;
    font.shadow.shadowOffset = engine::Size(3, -3);
    font.shadow.shadowOpacity = 1.0f;
    // Must come before the texture is made, since the factor is applied while the text is drawn.
    engine::Director::getInstance()->setContentScaleFactor(2.0f);
    RefPtr<Texture2D> texture = textTexture("Hi", font);

    // The same request written directly in pixels: size, box and stroke are doubled by hand. The
    // shadow is switched off, so equal texels show that the texture was drawn without one.
    FontDefinition pixels = font;
    pixels.fontSize = 44;
    pixels.dimensions = engine::Size(121.0f, 60.0f);
    pixels.stroke.strokeSize = 3.0f;
    pixels.shadow.shadowEnabled = false;
    const Expected expected = fromDevice("Hi", pixels, Device::TextAlign::TOP);
    // The 3 pixel stroke widens the 121 pixel box on both sides, by 6 in all.
    EXPECT_EQ(expected.width, 121 + 6);
    expectTexels(texture.get(), expected);
    // The content size is in points: 127 pixels at factor 2 are 63.5.
    EXPECT_FLOAT_EQ(texture->getContentSize().width, expected.width / 2.0f);
}

TEST_F(TextTextureTest, TheDefaultAlphaFormatConvertsTheText)
{
    // A process-wide setting read during the upload, so it has to precede textTexture.
    Texture2D::setDefaultAlphaPixelFormat(PF::RGBA4444);
    RefPtr<Texture2D> texture = textTexture("Hello", definition());
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA4444);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
}

TEST_F(TextTextureTest, NoTextOrAnUnknownVerticalAlignmentMakesNoTexture)
{
    FontDefinition unknownAlignment = definition();
    // A value outside the alignments used above; it must be refused and its number logged.
    unknownAlignment.vertAlignment = static_cast<engine::TextVAlignment>(7);
    FontDefinition undrawable = definition();
    undrawable.fontSize = 0;
    // Has to exist before the loop, or the message of the third case would be missed.
    testsupport::LogCapture log;
    struct Case {
        const char* text;
        FontDefinition font;
    };
    const Case cases[] = {
        {nullptr, definition()},
        {"", definition()},
        {"Hello", unknownAlignment},
        {"Hello", undrawable},
    };
    for (const Case& c : cases) {
        // A new texture for each case, so a name of 0 shows that this very attempt created
        // nothing.
        RefPtr<Texture2D> texture(new Texture2D());
        EXPECT_FALSE(texture->initWithString(c.text, c.font));
        EXPECT_EQ(texture->getName(), 0u);
    }
    EXPECT_TRUE(log.contains("refused vertical alignment 7"));
}

} // namespace
