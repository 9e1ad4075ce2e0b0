/*
 * Feeds the image decoder small sample files in several formats, first whole, then cut at every
 * length, then with single bytes near the start overwritten. Whole samples must decode. Damaged
 * ones may decode or be refused, but each result goes through decodeAndCheck, which demands either
 * a consistent image or an empty one, once without and once with GPU format support.
 */
#include <gtest/gtest.h>

#include <png.h>

#include "tests/unit/platform/ImageTestSupport.h"

namespace {

using engine::Image;
using imagefiles::Bytes;
using namespace imagetest;

struct Sample {
    const char* name;
    Bytes file;
};

// Payloads are sized to the dimensions given: the 8 x 8 "pvr2" sample has (64 + 16 + 4 + 1) pixels
// of 4 bytes = 340, and the 6 x 5 "pkm" one pads to 8 x 8, four blocks of 8 bytes = 32. Change a
// size and its payload together.
std::vector<Sample> validFiles()
{
    Bytes atc(64, 0x5A);
    return {
        {"png", imagefiles::rgbaPng(5, 3, imagefiles::pattern(60, 1))},
        {"jpeg", imagefiles::encodeJpeg(9, 7, 3, imagefiles::pattern(9 * 7 * 3, 2))},
        {"tiff", imagefiles::encodeTiff(3, 3, imagefiles::pattern(36, 3))},
        {"webp", imagefiles::encodeWebpLossless(4, 4, imagefiles::pattern(64, 4))},
        {"pvr2", imagefiles::pvrV2(8, 8, 0x12, imagefiles::pattern(340, 5))},
        {"pvr2 pvrtc", imagefiles::pvrV2(16, 8, 0x18, imagefiles::pattern(96, 5))},
        {"pvr3", imagefiles::pvrV3(4, 4, 0x0808080861626772ull, 3, 2, imagefiles::pattern(84, 6), 7)},
        {"dds dxt5", imagefiles::dds(8, 8, "DXT5", 4, imagefiles::pattern(112, 7))},
        {"ktx", imagefiles::ktx(8, 4, 0x8C93, {imagefiles::pattern(32, 8), imagefiles::pattern(16, 9)}, 2, 5)},
        {"pkm", imagefiles::pkm(6, 5, imagefiles::pattern(32, 10))},
        {"tga rle",
            imagefiles::tga(10, 3, 2, 32, true, {0x82, 1, 2, 3, 4, 0x02, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})},
        {"tga", imagefiles::tga(2, 3, 2, 24, false, imagefiles::pattern(18, 11))},
    };
}

// What a texture may rely on once decoding succeeded: every level inside the data, and
// enough bytes for an uncompressed single-level upload.
void expectConsistent(const Image& image, const std::string& what)
{
    // A fatal assertion leaves only this helper, so the caller's loop goes on with the next input.
    ASSERT_NE(image.getData(), nullptr) << what;
    ASSERT_GT(image.getDataLen(), 0) << what;
    EXPECT_GT(image.getWidth(), 0) << what;
    EXPECT_GT(image.getHeight(), 0) << what;
    EXPECT_LE(image.getNumberOfMipmaps(), Image::kMaxMipmaps) << what;
    const unsigned char* begin = image.getData();
    const unsigned char* end = begin + image.getDataLen();
    for (int i = 0; i < image.getNumberOfMipmaps(); ++i) {
        const engine::MipmapInfo& level = image.getMipmaps()[i];
        EXPECT_GE(level.address, begin) << what << " level " << i;
        EXPECT_GT(level.len, 0) << what << " level " << i;
        EXPECT_LE(level.address + level.len, end) << what << " level " << i;
    }
    const engine::TexturePixelFormatInfo* info = engine::findTexturePixelFormatInfo(image.getRenderFormat());
    ASSERT_NE(info, nullptr) << what;
    if (!info->compressed) {
        // Widened before multiplying, since a corrupt header can claim sides whose product
        // overflows int. A 5 x 3 image at 32 bits needs 5 * 3 * 32 / 8 = 60 bytes.
        const int64_t needed = static_cast<int64_t>(image.getWidth()) * image.getHeight() * info->bpp / 8;
        const int64_t firstLevel = image.getNumberOfMipmaps() > 0 ? image.getMipmaps()[0].len : image.getDataLen();
        EXPECT_GE(firstLevel, needed) << what;
    }
}

void decodeAndCheck(const Bytes& bytes, const std::string& what)
{
    for (const auto& support : {noSupport(), fullSupport()}) {
        // An exact-size copy, so that any read past the end is caught by the sanitizer.
        auto image = newImage();
        if (image->initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()), support)) {
            expectConsistent(*image, what);
        } else {
            // A refused file must leave the image empty, so that a caller cannot pick up
            // half-filled levels.
            EXPECT_EQ(image->getData(), nullptr) << what;
            EXPECT_EQ(image->getNumberOfMipmaps(), 0) << what;
        }
    }
}

// Backs up the two tests below: they accept a refusal, so a sample that never decoded would let
// them pass while testing little.
TEST(ImageRobustnessTest, EveryValidSampleDecodes)
{
    for (const Sample& sample : validFiles()) {
        auto image = decode(sample.file, fullSupport());
        ASSERT_NE(image, nullptr) << sample.name;
        expectConsistent(*image, sample.name);
    }
}

TEST(ImageRobustnessTest, TruncatedFilesFailCleanly)
{
    ::testing::internal::CaptureStdout();
    for (const Sample& sample : validFiles()) {
        // A cut need not lead to a refusal: the TGA loader leaves the missing end of a run-length
        // stream as zeros.
        for (size_t size = 1; size < sample.file.size(); ++size) {
            decodeAndCheck(Bytes(sample.file.begin(), sample.file.begin() + size),
                std::string(sample.name) + " cut to " + std::to_string(size));
        }
    }
    ::testing::internal::GetCapturedStdout();
}

TEST(ImageRobustnessTest, CorruptedHeadersFailCleanly)
{
    ::testing::internal::CaptureStdout();
    for (const Sample& sample : validFiles()) {
        const size_t headerBytes = std::min<size_t>(sample.file.size(), 128);
        for (size_t i = 0; i < headerBytes; ++i) {
            // These are the edges of a byte read as signed or unsigned. One byte changes at a
            // time, in a fresh copy; a file of 128 bytes or more gives 128 * 4 = 512 variants,
            // each decoded twice.
            for (uint8_t value : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0x80}, uint8_t{0xFF}}) {
                Bytes corrupt = sample.file;
                corrupt[i] = value;
                decodeAndCheck(corrupt,
                    std::string(sample.name) + " byte " + std::to_string(i) + " = " + std::to_string(value));
            }
        }
    }
    ::testing::internal::GetCapturedStdout();
}

} // namespace
