/*
 * Tests the TGA loader on small files built in memory: row order, the swap from BGR to RGB,
 * run-length packets and the status of refused files. The tests pass bytes through load, check the
 * status, and then compare the pixels that pixelsOf copies out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/TGALoader.h"
#include "tests/unit/platform/ImageFiles.h"

namespace {

using imagefiles::Bytes;

std::unique_ptr<engine::TGAImage> load(const Bytes& file)
{
    return engine::loadTGABuffer(file.data(), static_cast<int64_t>(file.size()));
}

Bytes pixelsOf(const engine::TGAImage& image)
{
    // pixelDepth counts bits, so 24 gives 3 bytes a pixel. A failed load has null imageData and
    // must not come here.
    const size_t size = static_cast<size_t>(image.width) * image.height * (image.pixelDepth / 8);
    return Bytes(image.imageData, image.imageData + size);
}

TEST(TGALoaderTest, TopLeftOriginIsReversedToBottomFirstAndSwappedToRGB)
{
    // Two rows of one 24-bit pixel, stored blue-green-red, top row first.
    const Bytes file = imagefiles::tga(2, 1, 2, 24, true, {1, 2, 3, 4, 5, 6});
    auto image = load(file);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->status, engine::TGAImage::OK);
    EXPECT_EQ(image->flipped, 0);
    // Swapping gives the rows 3, 2, 1 and 6, 5, 4; the lower row then goes first.
    EXPECT_EQ(pixelsOf(*image), (Bytes{6, 5, 4, 3, 2, 1}));

    auto bottomFirst = load(imagefiles::tga(2, 1, 2, 24, false, {1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(bottomFirst->status, engine::TGAImage::OK);
    EXPECT_EQ(pixelsOf(*bottomFirst), (Bytes{3, 2, 1, 6, 5, 4}));
}

TEST(TGALoaderTest, IdentificationFieldIsSkipped)
{
    // Unskipped, the field's letters 'm' and 'a' would come out as pixels 109 and 97.
    auto image = load(imagefiles::tga(3, 2, 1, 8, false, {7, 9}, "made by a tool"));
    ASSERT_EQ(image->status, engine::TGAImage::OK);
    EXPECT_EQ(pixelsOf(*image), (Bytes{7, 9}));
}

TEST(TGALoaderTest, RunLengthPackets)
{
    // 0x83: a run of four copies of one pixel; 0x01: two raw pixels.
    const Bytes data = {0x83, 10, 20, 30, 40, 0x01, 1, 2, 3, 4, 5, 6, 7, 8};
    auto image = load(imagefiles::tga(10, 6, 1, 32, false, data));
    ASSERT_EQ(image->status, engine::TGAImage::OK);
    EXPECT_EQ(pixelsOf(*image),
        (Bytes{30, 20, 10, 40, 30, 20, 10, 40, 30, 20, 10, 40, 30, 20, 10, 40, 3, 2, 1, 4, 7, 6, 5, 8}));
}

TEST(TGALoaderTest, RunLengthStreamEndingEarlyLeavesZeros)
{
    // 0x81 repeats one pixel twice. 0x05 announces six raw pixels, but only two of the first one's
    // three bytes exist, so that pixel is not written and the last two stay zero.
    const Bytes data = {0x81, 10, 20, 30, 0x05, 1, 2}; // the raw packet's pixel is cut
    auto image = load(imagefiles::tga(10, 4, 1, 24, false, data));
    ASSERT_EQ(image->status, engine::TGAImage::OK);
    EXPECT_EQ(pixelsOf(*image), (Bytes{30, 20, 10, 30, 20, 10, 0, 0, 0, 0, 0, 0}));
}

TEST(TGALoaderTest, FailuresReportTheirStatusWithoutPixels)
{
    struct Case {
        Bytes file;
        int32_t status;
    };
    // 17 bytes are one short of the 18-byte header, and 11 are one short of 2 x 2 pixels of 3
    // bytes. In the last case two 5-byte packets yield at most 256 pixels.
    const Case cases[] = {
        {Bytes(17, 0), engine::TGAImage::ERROR_MEMORY},
        {imagefiles::tga(1, 2, 2, 8, false, Bytes(4, 0)), engine::TGAImage::ERROR_INDEXED_COLOR},
        {imagefiles::tga(9, 2, 2, 8, false, Bytes(4, 0)), engine::TGAImage::ERROR_COMPRESSED_FILE},
        {imagefiles::tga(2, 2, 2, 24, false, Bytes(11, 0)), engine::TGAImage::ERROR_READING_FILE},
        {imagefiles::tga(2, 0, 2, 24, false, Bytes(12, 0)), engine::TGAImage::ERROR_MEMORY},
        {imagefiles::tga(2, 0xFFFF, 2, 24, false, Bytes(12, 0)), engine::TGAImage::ERROR_MEMORY}, // width -1
        {imagefiles::tga(2, 2, 2, 0, false, Bytes(12, 0)), engine::TGAImage::ERROR_MEMORY},
        // 10 bytes of run-length packets cannot describe a million pixels.
        {imagefiles::tga(10, 1000, 1000, 32, false, Bytes(10, 0xFF)), engine::TGAImage::ERROR_READING_FILE},
    };
    for (const Case& c : cases) {
        auto image = load(c.file);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->status, c.status) << c.file.size();
        EXPECT_EQ(image->imageData, nullptr);
    }
    // A null buffer gives a null pointer, unlike the failures above, which give an image carrying
    // a status.
    EXPECT_EQ(engine::loadTGABuffer(nullptr, 10), nullptr);
}

} // namespace
