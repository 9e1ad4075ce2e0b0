/*
 * Checks how image files of the library formats are recognised and decoded, and what is left
 * behind when decoding fails. A typical test builds a file in memory with imagefiles, decodes it
 * through decode or through initWithImageData on a new image, and compares pixel format, flags and
 * bytes with values worked out by hand. The BGRA tests instead decode the same file twice, plain
 * and with the preference set, and turn the plain result into the expected one. Truncated files
 * are cut at chosen offsets, so that decoding stops at different stages. The reuse tests decode
 * twice into one image, to show that nothing of the first result stays.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <utility>

#include "tests/support/LogCapture.h"
#include "tests/unit/platform/ImageTestSupport.h"

namespace {

using engine::Image;
using engine::TexturePixelFormat;
using imagefiles::Bytes;
using namespace imagetest;

// The entries are mostly bare magic bytes, not whole files, so detection has to work from the
// opening bytes alone.
TEST(ImageDetectTest, MagicBytesInOrder)
{
    struct Case {
        Bytes bytes;
        Image::Format format;
    };
    // Version 2 has its magic at offset 44, near the end of the 52-byte header, while version 3
    // starts with it.
    Bytes pvr2(52, 0);
    std::copy_n("PVR!", 4, pvr2.begin() + 44);
    Bytes pvr3(52, 0);
    pvr3[0] = 'P';
    pvr3[1] = 'V';
    pvr3[2] = 'R';
    pvr3[3] = 3;
    // Pairs of entries fix the shortest accepted length: 9 bytes for PNG where 8 are refused, 5
    // for JPEG where 4 are refused, 52 for PVR where 51 are refused. DDS and KTX are recognised
    // from 3 and 4 bytes.
    const Case cases[] = {
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, Image::Format::PNG},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, Image::Format::UNKNOWN}, // 8 bytes only
        {{0xFF, 0xD8, 0xFF, 0xE0, 0}, Image::Format::JPG},
        {{0xFF, 0xD8, 0xFF, 0xE0}, Image::Format::UNKNOWN},
        {{'I', 'I', 42, 0, 8}, Image::Format::TIFF},
        {{'M', 'M', 0, 42, 0}, Image::Format::TIFF},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 0}, Image::Format::WEBP},
        {pvr2, Image::Format::PVR},
        {pvr3, Image::Format::PVR},
        {Bytes(pvr3.begin(), pvr3.begin() + 51), Image::Format::UNKNOWN},
        {imagefiles::pkm(4, 4, {}), Image::Format::ETC},
        {{'D', 'D', 'S'}, Image::Format::S3TC},
        {{0xAB, 'K', 'T', 'X'}, Image::Format::ATITC},
        {{1, 2, 3, 4}, Image::Format::UNKNOWN},
    };
    for (const Case& c : cases) {
        // The message reads the first byte, so an entry in the table must not be empty.
        EXPECT_EQ(Image::detectFormat(c.bytes.data(), static_cast<ssize_t>(c.bytes.size())), c.format)
            << "size " << c.bytes.size() << " first byte " << int(c.bytes[0]);
    }
    // The length claims 10 bytes, so the pointer has to be checked before the magic is read.
    EXPECT_EQ(Image::detectFormat(nullptr, 10), Image::Format::UNKNOWN);
}

TEST(ImagePngTest, RgbaIsPremultiplied)
{
    // One colour at half, full and zero alpha, then white at the smallest alpha that is not zero.
    const Bytes rgba = {200, 100, 50, 128, 200, 100, 50, 255, 200, 100, 50, 0, 255, 255, 255, 1};
    auto image = decode(imagefiles::rgbaPng(2, 2, rgba));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), Image::Format::PNG);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGBA8888);
    EXPECT_EQ(image->getWidth(), 2);
    EXPECT_EQ(image->getHeight(), 2);
    EXPECT_TRUE(image->isPremultipliedAlpha());
    EXPECT_TRUE(image->hasPremultipliedAlphaInfo());
    EXPECT_FALSE(image->isCompressed());
    EXPECT_EQ(image->getNumberOfMipmaps(), 0);
    // Each colour is scaled by alpha / 255: 200 * 128 / 255 = 100.4 gives 100, and 255 at alpha 1
    // gives 1. Full alpha changes nothing and zero alpha clears the colour.
    EXPECT_EQ(pixels(*image), (Bytes{100, 50, 25, 128, 200, 100, 50, 255, 0, 0, 0, 0, 1, 1, 1, 1}));
}

TEST(ImagePngTest, ColourTypesMapToPixelFormats)
{
    struct Case {
        const char* name;
        imagefiles::PngRecipe recipe;
        TexturePixelFormat format;
        Bytes expected;
        bool premultiplied;
    };
    // A recipe lists width, height, colour type, depth, samples, palette, trns and transparent
    // grey. In "grey 1", 0xA0 is binary 1010 0000, so its three pixels are 1, 0, 1. In "palette
    // 4-bit", 0x10 is index 1, then index 0, so the second colour comes out first. In "palette
    // tRNS" the single alpha 128 belongs to entry 0, and entry 1 stays opaque.
    const Case cases[] = {
        {"grey 8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {10, 250}, {}, {}, -1}, TexturePixelFormat::I8, {10, 250}, false},
        // 16-bit samples are stripped to their high byte.
        {"grey 16", {2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0xAB, 0xCD}, {}, {}, -1}, TexturePixelFormat::I8,
            {0x12, 0xAB}, false},
        // 1-bit grey expands to 0 and 255.
        {"grey 1", {3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}, {}, {}, -1}, TexturePixelFormat::I8, {255, 0, 255}, false},
        {"grey alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {90, 128}, {}, {}, -1}, TexturePixelFormat::AI88, {90, 128},
            false},
        // A grey transparency chunk becomes an alpha channel.
        {"grey tRNS", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {5, 6}, {}, {}, 5}, TexturePixelFormat::AI88, {5, 0, 6, 255},
            false},
        {"rgb", {1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, {}, {}, -1}, TexturePixelFormat::RGB888, {1, 2, 3}, false},
        // A palette with transparency becomes premultiplied RGBA.
        {"palette tRNS", {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {200, 100, 50, 10, 20, 30}, {128}, -1},
            TexturePixelFormat::RGBA8888, {100, 50, 25, 128, 10, 20, 30, 255}, true},
        {"palette 4-bit", {2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x10}, {200, 100, 50, 10, 20, 30}, {}, -1},
            TexturePixelFormat::RGB888, {10, 20, 30, 200, 100, 50}, false},
    };
    for (const Case& c : cases) {
        auto image = decode(imagefiles::encodePng(c.recipe));
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->getRenderFormat(), c.format) << c.name;
        EXPECT_EQ(pixels(*image), c.expected) << c.name;
        // Of these formats only RGBA is multiplied by its alpha: grey 90 at alpha 128 stays 90.
        EXPECT_EQ(image->isPremultipliedAlpha(), c.premultiplied) << c.name;
    }
}

TEST(ImagePngTest, CorruptAndTruncatedFilesFail)
{
    const Bytes file = imagefiles::rgbaPng(4, 4, imagefiles::pattern(64, 3));
    // The whole file has to decode first; otherwise the failures below would prove nothing.
    ASSERT_NE(decode(file), nullptr);
    EXPECT_EQ(decode(Bytes(file.begin(), file.begin() + file.size() / 2)), nullptr);
    // Nine bytes are just enough to be detected as PNG, so the failure comes from the decoder and
    // not from an unknown format.
    EXPECT_EQ(decode(Bytes(file.begin(), file.begin() + 9)), nullptr);
    Bytes badCrc = file;
    // The signature takes 8 bytes, the chunk's length and type 8 and its body 13, so the CRC
    // starts at byte 29.
    badCrc[29] ^= 0xFF; // inside the header chunk's CRC
    EXPECT_EQ(decode(badCrc), nullptr);
}

TEST(ImagePngTest, FailureIsLoggedAndLeavesNoData)
{
    auto image = newImage();
    const Bytes file = imagefiles::rgbaPng(4, 4, imagefiles::pattern(64, 3));
    ::testing::internal::CaptureStdout();
    // The signature and the header chunk fill 8 + 25 = 33 bytes, so 40 bytes give a readable
    // header and break off in the next chunk.
    EXPECT_FALSE(image->initWithImageData(file.data(), 40, noSupport()));
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Only the fixed start of the line is compared, since the rest is the library's own wording.
    EXPECT_NE(out.find("Image: cannot decode <memory>: libpng"), std::string::npos) << out;
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_EQ(image->getDataLen(), 0);
}

// What the plain decode gives as RGBA: four-channel data as it is, RGB with alpha 255.
Bytes asRGBA(const Image& image)
{
    const Bytes plain = pixels(image);
    // Any format other than RGBA8888 is read as three bytes per pixel, so grey images must not be
    // passed in. The test below calls this only for its swapped cases.
    if (image.getRenderFormat() == TexturePixelFormat::RGBA8888) {
        return plain;
    }
    Bytes rgba;
    for (size_t i = 0; i + 2 < plain.size(); i += 3) {
        rgba.insert(rgba.end(), {plain[i], plain[i + 1], plain[i + 2], 255});
    }
    return rgba;
}

// Works on a copy and leaves green and alpha alone; applied twice, it gives back the input.
Bytes redBlueSwapped(Bytes rgba)
{
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        std::swap(rgba[i], rgba[i + 2]);
    }
    return rgba;
}

TEST(ImageBgraTest, OnlyColourWithFourChannelsIsSwappedAndSwappingBackGivesThePlainDecode)
{
    // One flat colour over 16 x 16 pixels, with red and blue far enough apart that a missing swap
    // shows.
    Bytes colours;
    for (int i = 0; i < 16 * 16; ++i) {
        colours.insert(colours.end(), {200, 40, 90});
    }
    struct Case {
        const char* name;
        Bytes file;
        bool swapped;
    };
    // The last field says whether a swap is expected. A colour JPEG has no alpha, yet with the
    // preference set it comes out with four channels and is swapped, while an RGB PNG keeps its
    // three channels and their order.
    const Case cases[] = {
        {"rgba", imagefiles::rgbaPng(2, 2, {200, 100, 50, 128, 1, 2, 3, 255, 9, 8, 7, 0, 255, 254, 253, 1}), true},
        {"palette tRNS",
            imagefiles::encodePng({2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {200, 100, 50, 10, 20, 30}, {128}, -1}),
            true},
        {"jpeg colour", imagefiles::encodeJpeg(16, 16, 3, colours), true},
        {"rgb", imagefiles::encodePng({1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, {}, {}, -1}), false},
        {"palette", imagefiles::encodePng({2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x10}, {200, 100, 50, 10, 20, 30}, {}, -1}),
            false},
        {"grey alpha", imagefiles::encodePng({1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {90, 128}, {}, {}, -1}), false},
        {"grey tRNS", imagefiles::encodePng({2, 1, PNG_COLOR_TYPE_GRAY, 8, {5, 6}, {}, {}, 5}), false},
        {"jpeg grey", imagefiles::encodeJpeg(8, 6, 1, Bytes(8 * 6, 77)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImagePtr plain = decode(c.file);
        ASSERT_NE(plain, nullptr);
        // Without the preference the order stays RGBA, which makes this image the reference for
        // the second decode.
        EXPECT_FALSE(plain->isSwappedToBGRA());
        ImagePtr image = newImage();
        // Has to be set before the decode, which settles the channel order.
        image->setPrefersBGRA(true);
        ASSERT_TRUE(image->initWithImageData(c.file.data(), static_cast<ssize_t>(c.file.size()), noSupport()));
        EXPECT_EQ(image->isSwappedToBGRA(), c.swapped);
        // Changing the channel order must not touch what the image says about its alpha or its
        // source.
        EXPECT_EQ(image->isPremultipliedAlpha(), plain->isPremultipliedAlpha());
        EXPECT_EQ(image->getFileType(), plain->getFileType());
        // Where no swap applies, the preference must make no difference at all, in format or in
        // bytes.
        if (!c.swapped) {
            EXPECT_EQ(image->getRenderFormat(), plain->getRenderFormat());
            EXPECT_EQ(pixels(*image), pixels(*plain));
            continue;
        }
        EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::BGRA8888);
        // For the JPEG the plain decode has three channels, so asRGBA first adds alpha 255.
        EXPECT_EQ(pixels(*image), redBlueSwapped(asRGBA(*plain)));
        image->swapToRGBA();
        EXPECT_FALSE(image->isSwappedToBGRA());
        EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGBA8888);
        EXPECT_EQ(pixels(*image), asRGBA(*plain));
        // The second call must do nothing. If it swapped without looking at the current order, red
        // and blue would be exchanged again.
        image->swapToRGBA();
        EXPECT_EQ(pixels(*image), asRGBA(*plain));
    }
}

TEST(ImageBgraTest, ASecondDecodeForgetsTheFirstOrder)
{
    const Bytes rgba = imagefiles::rgbaPng(1, 1, {1, 2, 3, 255});
    const Bytes rgb = imagefiles::encodePng({1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, {}, {}, -1});
    ImagePtr image = newImage();
    image->setPrefersBGRA(true);
    // This decode leaves the image marked as swapped, which is the state the next one has to
    // clear. The preference itself stays set, so it is the three-channel file that prevents a
    // second swap.
    ASSERT_TRUE(image->initWithImageData(rgba.data(), static_cast<ssize_t>(rgba.size()), noSupport()));
    ASSERT_TRUE(image->isSwappedToBGRA());
    ASSERT_TRUE(image->initWithImageData(rgb.data(), static_cast<ssize_t>(rgb.size()), noSupport()));
    EXPECT_FALSE(image->isSwappedToBGRA());
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGB888);
    // Swapping back is only for swapped pixels.
    image->swapToRGBA();
    // These are three bytes per pixel, so treating them as a swapped four-channel image would be
    // wrong; they must come back unchanged.
    EXPECT_EQ(pixels(*image), (Bytes{1, 2, 3}));
}

TEST(ImageJpegTest, GreyAndColour)
{
    const Bytes grey(8 * 6, 77);
    auto image = decode(imagefiles::encodeJpeg(8, 6, 1, grey));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), Image::Format::JPG);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::I8);
    // One byte per pixel and no padding between rows: 8 * 6 = 48.
    EXPECT_EQ(image->getDataLen(), 8 * 6);
    for (uint8_t v : pixels(*image)) {
        // JPEG is lossy even at full quality, so a flat area may be off by a rounding step.
        EXPECT_NEAR(v, 77, 1);
    }

    Bytes rgb;
    for (int i = 0; i < 16 * 16; ++i) {
        rgb.insert(rgb.end(), {200, 40, 90});
    }
    image = decode(imagefiles::encodeJpeg(16, 16, 3, rgb));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGB888);
    EXPECT_EQ(image->getDataLen(), 16 * 16 * 3);
    EXPECT_FALSE(image->isPremultipliedAlpha());
    // Colour is also converted to luma and chroma and back, so the tolerance is wider than for
    // grey.
    EXPECT_NEAR(image->getData()[0], 200, 3);
    EXPECT_NEAR(image->getData()[1], 40, 3);
    EXPECT_NEAR(image->getData()[2], 90, 3);
}

TEST(ImageJpegTest, TruncatedFileFails)
{
    // Noise compresses badly, which makes the coded data long enough for half of the file to end
    // inside it.
    const Bytes file = imagefiles::encodeJpeg(32, 32, 3, imagefiles::pattern(32 * 32 * 3, 9));
    ASSERT_NE(decode(file), nullptr);
    // Five bytes are just enough to be detected as JPEG, 200 end among the tables before the pixel
    // data, half ends inside the data, and size - 2 lacks only the end marker. libjpeg merely
    // warns about early ends in the data, so the decoder has to turn that into a failure.
    for (size_t size : {size_t{5}, size_t{200}, file.size() / 2, file.size() - 2}) {
        EXPECT_EQ(decode(Bytes(file.begin(), file.begin() + size)), nullptr) << size;
    }
}

TEST(ImageTiffTest, RgbaIsReadTopRowFirstAndPremultiplied)
{
    // Top row: opaque red and half-transparent green. Bottom row: opaque blue and a fully
    // transparent colour.
    const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 0};
    auto image = decode(imagefiles::encodeTiff(2, 2, rgba));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), Image::Format::TIFF);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGBA8888);
    EXPECT_TRUE(image->isPremultipliedAlpha());
    const Bytes out = pixels(*image);
    // The checks below index and slice out, so a wrong size has to stop the test here.
    ASSERT_EQ(out.size(), 16u);
    // With the rows upside down, the blue pixel would be first.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{255, 0, 0, 255}));
    // 255 * 128 / 255 is 128; the tolerance leaves room for a different rounding.
    EXPECT_NEAR(out[5], 128, 1); // green 255 at alpha 128
    EXPECT_EQ(out[7], 128);
    EXPECT_EQ(Bytes(out.begin() + 8, out.begin() + 12), (Bytes{0, 0, 255, 255}));
    EXPECT_EQ(Bytes(out.begin() + 12, out.end()), (Bytes{0, 0, 0, 0}));
}

TEST(ImageTiffTest, TruncatedFileFails)
{
    const Bytes file = imagefiles::encodeTiff(4, 4, imagefiles::pattern(64, 1));
    ASSERT_NE(decode(file), nullptr);
    // Eight bytes are the file header alone, which only points to a directory that has been cut
    // off.
    EXPECT_EQ(decode(Bytes(file.begin(), file.begin() + 8)), nullptr);
    // The 64 pixel bytes follow the header and the directory is written after them on closing, so
    // 40 bytes end inside the pixels.
    EXPECT_EQ(decode(Bytes(file.begin(), file.begin() + 40)), nullptr);
}

TEST(ImageWebpTest, LosslessRgbaKeepsStraightAlpha)
{
    const Bytes rgba = {200, 100, 50, 128, 1, 2, 3, 255, 9, 8, 7, 0, 255, 255, 255, 255};
    const Bytes file = imagefiles::encodeWebpLossless(2, 2, rgba);
    auto image = decode(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), Image::Format::WEBP);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGBA8888);
    // Unlike PNG and TIFF, WebP keeps straight alpha, so 200 at alpha 128 is still 200 in the
    // bytes below.
    EXPECT_FALSE(image->isPremultipliedAlpha());
    const Bytes out = pixels(*image);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), Bytes(rgba.begin(), rgba.begin() + 8));
    // Only the alpha of the third pixel is compared, because the encoder may change the colour
    // under alpha 0.
    EXPECT_EQ(out[11], 0);
    EXPECT_EQ(decode(Bytes(file.begin(), file.begin() + file.size() - 4)), nullptr);
}

TEST(ImageRawDataTest, LengthIsChecked)
{
    // 2 x 3 pixels of 4 bytes make 24, which is the length the checks below turn on.
    const Bytes rgba = imagefiles::pattern(2 * 3 * 4, 5);
    auto image = newImage();
    // One byte short, then a width of zero, then no data: each must be refused.
    EXPECT_FALSE(image->initWithRawData(rgba.data(), 23, 2, 3, 8, false));
    EXPECT_FALSE(image->initWithRawData(rgba.data(), 24, 0, 3, 8, false));
    EXPECT_FALSE(image->initWithRawData(nullptr, 24, 2, 3, 8, false));
    // A longer length is accepted, but only the 24 bytes the size calls for may be read; the
    // buffer holds no more than that.
    ASSERT_TRUE(image->initWithRawData(rgba.data(), 100, 2, 3, 8, true));
    EXPECT_EQ(image->getDataLen(), 24);
    EXPECT_EQ(pixels(*image), rgba);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGBA8888);
    // Raw data has no header to tell, so this repeats the last argument of the call.
    EXPECT_TRUE(image->isPremultipliedAlpha());
    EXPECT_EQ(image->getFileType(), Image::Format::UNKNOWN);
}

TEST(ImageReuseTest, SecondDecodeReplacesTheFirst)
{
    auto image = newImage();
    const Bytes png = imagefiles::rgbaPng(2, 2, Bytes(16, 255));
    const Bytes jpeg = imagefiles::encodeJpeg(8, 8, 1, Bytes(64, 30));
    // Leaves 16 bytes of premultiplied RGBA behind. The grey JPEG differs in format, alpha flag
    // and length, so anything left over would show in one of the checks.
    ASSERT_TRUE(image->initWithImageData(png.data(), static_cast<ssize_t>(png.size()), noSupport()));
    ASSERT_TRUE(image->initWithImageData(jpeg.data(), static_cast<ssize_t>(jpeg.size()), noSupport()));
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::I8);
    EXPECT_FALSE(image->isPremultipliedAlpha());
    EXPECT_EQ(image->getDataLen(), 64);
}

// A progressive stream is decoded up to 64 scans (encoders write 6 to 18); one of more,
// whose every scan is another pass over the picture, is refused before any is decoded,
// with a log line.
TEST(ImageJpegTest, AProgressiveStreamOfTooManyScansIsRefused)
{
    // The fewest scans the builder can make, and the limit itself, which is still accepted.
    for (const int scans : {6, 64}) {
        auto image = decode(imagefiles::progressiveJpeg(64, 48, scans));
        ASSERT_NE(image, nullptr) << scans;
        EXPECT_EQ(image->getWidth(), 64);
        EXPECT_EQ(image->getHeight(), 48);
    }
    // One above the limit, and a count far beyond it.
    for (const int scans : {65, 10000}) {
        SCOPED_TRACE(scans);
        // Has to exist before the decode to catch its line. A new one for each count keeps the
        // first refusal from satisfying the second check.
        testsupport::LogCapture log;
        EXPECT_EQ(decode(imagefiles::progressiveJpeg(64, 48, scans)), nullptr);
        EXPECT_TRUE(log.contains("Image: cannot decode <memory>: progressive JPEG with more than 64 scans"));
    }
}

} // namespace
