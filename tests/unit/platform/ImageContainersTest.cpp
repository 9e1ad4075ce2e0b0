#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/LogCapture.h"
#include "tests/unit/platform/ImageTestSupport.h"

namespace {

using engine::Image;
using engine::TexturePixelFormat;
using imagefiles::Bytes;
using namespace imagetest;

constexpr uint32_t kATCInterpolatedAlpha = 0x87EE;
constexpr uint32_t kATCRGB = 0x8C92;

// PVR v3 pixel format with channel letters and bit counts.
uint64_t pvr3Channels(const char* letters, std::initializer_list<uint8_t> bits)
{
    uint64_t format = 0;
    for (int i = 0; i < 4 && letters[i] != 0; ++i) {
        format |= static_cast<uint64_t>(static_cast<uint8_t>(letters[i])) << (8 * i);
    }
    int i = 0;
    for (uint8_t b : bits) {
        format |= static_cast<uint64_t>(b) << (32 + 8 * i++);
    }
    return format;
}

// DXT1 blocks of one colour: colour 0 at every pixel.
Bytes dxt1Blocks(size_t count, uint16_t colour)
{
    Bytes out;
    for (size_t i = 0; i < count; ++i) {
        out.insert(out.end(), {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8), 0, 0, 0, 0, 0, 0});
    }
    return out;
}

TEST(ImagePVRTest, Version2LevelsFollowTheDataLength)
{
    // 8 x 8 RGBA8888 with four levels: 256, 64, 16, and 16 for 1 x 1 (2 x 2 blocks at least).
    const Bytes data = imagefiles::pattern(352, 1);
    auto image = decode(imagefiles::pvrV2(8, 8, 0x12, data));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), Image::Format::PVR);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGBA8888);
    EXPECT_EQ(levelLengths(*image), (std::vector<int>{256, 64, 16, 16}));
    EXPECT_EQ(pixels(*image), data);
    EXPECT_EQ(image->getMipmaps()[2].address, image->getData() + 320);
    EXPECT_FALSE(image->hasPremultipliedAlphaInfo());

    // A writer that stores 4 bytes for the 1 x 1 level: the last level is cut to them.
    image = decode(imagefiles::pvrV2(8, 8, 0x12, imagefiles::pattern(340, 1)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(levelLengths(*image), (std::vector<int>{256, 64, 16, 4}));
}

TEST(ImagePVRTest, Version2SupportChecks)
{
    auto npotSupport = noSupport();
    npotSupport.npot = true;
    const Bytes npot = imagefiles::pvrV2(100, 64, 0x12, Bytes(100 * 64 * 4, 7));
    EXPECT_EQ(decode(npot), nullptr);
    ASSERT_NE(decode(npot, npotSupport), nullptr);

    // PVRTC 4 bpp, 8 x 8: 2 x 2 blocks of 8 bytes, then 2 x 2 again for 4 x 4.
    const Bytes pvrtc = imagefiles::pvrV2(8, 8, 0x19, imagefiles::pattern(64, 2));
    EXPECT_EQ(decode(pvrtc), nullptr);
    auto image = decode(pvrtc, fullSupport());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::PVRTC4A);
    EXPECT_TRUE(image->isCompressed());
    EXPECT_EQ(levelLengths(*image), (std::vector<int>{32, 32}));

    const Bytes bgra = imagefiles::pvrV2(2, 2, 0x1A, Bytes(16, 1));
    EXPECT_EQ(decode(bgra), nullptr);
    ASSERT_NE(decode(bgra, fullSupport()), nullptr);
}

TEST(ImagePVRTest, Version2BadHeadersFail)
{
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"unknown format", imagefiles::pvrV2(2, 2, 0x14, Bytes(16, 0))},
        {"declared data past the end", imagefiles::pvrV2(8, 8, 0x12, Bytes(256, 0), 257)},
        {"first level cut short", imagefiles::pvrV2(8, 8, 0x12, Bytes(200, 0))},
        {"no data", imagefiles::pvrV2(8, 8, 0x12, Bytes(0, 0))},
        {"zero size", imagefiles::pvrV2(0, 8, 0x12, Bytes(64, 0))},
        {"huge size", imagefiles::pvrV2(1 << 20, 1 << 20, 0x12, Bytes(64, 0))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.file, fullSupport()), nullptr) << c.name;
    }
}

TEST(ImagePVRTest, Version2LevelCountIsCappedAtSixteen)
{
    // 1 x 1 RGB565 levels of 8 bytes each (2 x 2 pixels at least): 20 of them declared.
    auto image = decode(imagefiles::pvrV2(1, 1, 0x13, Bytes(160, 3)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getNumberOfMipmaps(), Image::kMaxMipmaps);
}

TEST(ImagePVRTest, Version3LevelsMetadataAndPremultipliedFlag)
{
    const Bytes data = imagefiles::pattern(64 + 16 + 4, 4);
    const Bytes file = imagefiles::pvrV3(4, 4, pvr3Channels("rgba", {8, 8, 8, 8}), 3, 2, data, 10);
    auto image = decode(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGBA8888);
    EXPECT_TRUE(image->isPremultipliedAlpha());
    EXPECT_TRUE(image->hasPremultipliedAlphaInfo());
    EXPECT_EQ(pixels(*image), data);
    EXPECT_EQ(levelLengths(*image), (std::vector<int>{64, 16, 4}));

    image = decode(imagefiles::pvrV3(2, 2, pvr3Channels("la", {8, 8}), 1, 0, Bytes(8, 1)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::AI88);
    EXPECT_FALSE(image->isPremultipliedAlpha());

    // 40 declared levels of a 1 x 1 image are capped at 16; a count of 0 reads one level.
    image = decode(imagefiles::pvrV3(1, 1, pvr3Channels("rgb", {5, 6, 5}), 40, 0, Bytes(16 * 8, 1)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getNumberOfMipmaps(), Image::kMaxMipmaps);
    image = decode(imagefiles::pvrV3(2, 2, pvr3Channels("l", {8}), 0, 0, Bytes(4, 1)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(levelLengths(*image), (std::vector<int>{4}));
}

// A one-level BGRA8888 file is taken as the BGRA pixels a PNG gives when BGRA is
// preferred: the texture uploads it without conversion, even where the configuration
// does not name the extension, and swaps it to RGBA where BGRA textures are missing.
// Other BGRA files keep their own format.
TEST(ImagePVRTest, Version3BgraOfOneLevelIsTakenAsPreferredBgraPixels)
{
    const uint64_t bgra = pvr3Channels("bgra", {8, 8, 8, 8});
    const Bytes data = imagefiles::pattern(4 * 4 * 4, 3);
    const struct {
        const char* name;
        Bytes file;
        bool prefers;
        engine::Image::GPUSupport support;
        bool loads;
        bool swapped;
    } cases[] = {
        {"preferred, one level", imagefiles::pvrV3(4, 4, bgra, 1, 2, data), true, fullSupport(), true, true},
        {"preferred, no configured support", imagefiles::pvrV3(4, 4, bgra, 1, 2, data), true, noSupport(), true, true},
        {"not preferred", imagefiles::pvrV3(4, 4, bgra, 1, 2, data), false, fullSupport(), true, false},
        // Kept as BGRA pixels for the texture to swap: the bundle's sheets must load on any GPU.
        {"not preferred, no support", imagefiles::pvrV3(4, 4, bgra, 1, 2, data), false, noSupport(), true, true},
        {"not preferred, no support, two levels", imagefiles::pvrV3(4, 4, bgra, 2, 2, imagefiles::pattern(64 + 16, 3)),
            false, noSupport(), false, false},
        {"preferred, two levels", imagefiles::pvrV3(4, 4, bgra, 2, 2, imagefiles::pattern(64 + 16, 3)), true,
            fullSupport(), true, false},
    };
    for (const auto& c : cases) {
        ImagePtr image = newImage();
        image->setPrefersBGRA(c.prefers);
        const bool loaded = image->initWithImageData(c.file.data(), static_cast<ssize_t>(c.file.size()), c.support);
        ASSERT_EQ(loaded, c.loads) << c.name;
        if (!loaded) {
            continue;
        }
        EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::BGRA8888) << c.name;
        EXPECT_EQ(image->isSwappedToBGRA(), c.swapped) << c.name;
        EXPECT_TRUE(image->isPremultipliedAlpha()) << c.name;
        EXPECT_EQ(std::memcmp(image->getData(), c.file.data() + 52, 64), 0) << c.name;
    }
}

TEST(ImagePVRTest, Version3BadHeadersFail)
{
    const uint64_t rgba = pvr3Channels("rgba", {8, 8, 8, 8});
    struct Case {
        const char* name;
        Bytes file;
        engine::Image::GPUSupport support;
    };
    const Case cases[] = {
        {"PVRTC without support", imagefiles::pvrV3(8, 8, 3, 1, 0, Bytes(32, 0)), noSupport()},
        // One level is swapped at upload instead (see above); a mipmapped one cannot be.
        {"mipmapped BGRA without support",
            imagefiles::pvrV3(2, 2, pvr3Channels("bgra", {8, 8, 8, 8}), 2, 0, Bytes(32, 0)), noSupport()},
        {"unknown format", imagefiles::pvrV3(1, 1, pvr3Channels("rgba", {16, 16, 16, 16}), 1, 0, Bytes(32, 0)),
            fullSupport()},
        {"more levels than data", imagefiles::pvrV3(4, 4, rgba, 3, 0, Bytes(80, 0)), fullSupport()},
        {"metadata past the end", imagefiles::pvrV3(1, 1, rgba, 1, 0, Bytes(16, 0), 0), fullSupport()},
    };
    for (const Case& c : cases) {
        Bytes file = c.file;
        if (std::strcmp(c.name, "metadata past the end") == 0) {
            imagefiles::putLE32(file, 48, 0xFFFFFFF0u);
        }
        EXPECT_EQ(decode(file, c.support), nullptr) << c.name;
    }
}

TEST(ImageS3TCTest, DXT1LevelsAreDecodedWithoutSupport)
{
    // 64 x 64 with 7 levels: 256 + 64 + 16 + 4 + 1 + 1 + 1 blocks.
    const Bytes file = imagefiles::dds(64, 64, "DXT1", 7, dxt1Blocks(343, 0xF800));
    auto image = decode(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), Image::Format::S3TC);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGBA8888);
    EXPECT_EQ(levelLengths(*image), (std::vector<int>{16384, 4096, 1024, 256, 64, 16, 4}));
    EXPECT_EQ(image->getDataLen(), 16384 + 4096 + 1024 + 256 + 64 + 16 + 4);
    const uint8_t* level0 = image->getMipmaps()[0].address;
    EXPECT_EQ(Bytes(level0, level0 + 4), (Bytes{248, 0, 0, 255}));
    const uint8_t* level4 = image->getMipmaps()[4].address; // 4 x 4: one whole block
    EXPECT_EQ(Bytes(level4 + 60, level4 + 64), (Bytes{248, 0, 0, 255}));
    const uint8_t* level5 = image->getMipmaps()[5].address; // 2 x 2: no whole block
    EXPECT_EQ(Bytes(level5, level5 + 16), Bytes(16, 0));
}

TEST(ImageS3TCTest, LevelsAreKeptWithSupport)
{
    const Bytes blocks = imagefiles::pattern(343 * 8, 6);
    auto image = decode(imagefiles::dds(64, 64, "DXT1", 7, blocks), fullSupport());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::S3TC_DXT1);
    EXPECT_TRUE(image->isCompressed());
    EXPECT_EQ(levelLengths(*image), (std::vector<int>{2048, 512, 128, 32, 8, 8, 8}));
    EXPECT_EQ(pixels(*image), blocks);

    image = decode(imagefiles::dds(8, 4, "DXT5", 0, Bytes(32, 1)), fullSupport());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::S3TC_DXT5);
    EXPECT_EQ(levelLengths(*image), (std::vector<int>{32}));
    image = decode(imagefiles::dds(4, 4, "DXT3", 1, Bytes(16, 1)), fullSupport());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::S3TC_DXT3);
}

TEST(ImageS3TCTest, DeclaredLevelsAreBoundedByTheSize)
{
    // 100 declared levels of an 8 x 8 image: 8, 4, 2 and 1 pixels wide.
    auto image = decode(imagefiles::dds(8, 8, "DXT1", 100, Bytes(64, 0)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(levelLengths(*image), (std::vector<int>{256, 64, 16, 4}));
}

TEST(ImageS3TCTest, BadFilesFail)
{
    const Bytes good = imagefiles::dds(8, 8, "DXT1", 2, Bytes(40, 0));
    ASSERT_NE(decode(good), nullptr);
    EXPECT_EQ(decode(Bytes(good.begin(), good.end() - 1)), nullptr); // second level cut
    EXPECT_EQ(decode(Bytes(good.begin(), good.begin() + 127)), nullptr);
    EXPECT_EQ(decode(imagefiles::dds(8, 8, "ATI2", 1, Bytes(64, 0))), nullptr);
    EXPECT_EQ(decode(imagefiles::dds(0, 8, "DXT1", 1, Bytes(64, 0))), nullptr);
    EXPECT_EQ(decode(imagefiles::dds(0x7FFFFFFF, 0x7FFFFFFF, "DXT1", 1, Bytes(64, 0))), nullptr);
}

TEST(ImageATITCTest, LevelsAreDecodedOrKept)
{
    // 8 x 8 interpolated alpha: 4 blocks of 16 bytes, then 1 block for 4 x 4.
    Bytes block(16, 0);
    block[0] = 255; // alpha a0, every alpha index 0
    block[8] = 0x00;
    block[9] = 0x7C; // first colour pure red, every colour index 0
    Bytes level0;
    for (int i = 0; i < 4; ++i) {
        level0.insert(level0.end(), block.begin(), block.end());
    }
    const Bytes file = imagefiles::ktx(8, 8, kATCInterpolatedAlpha, {level0, block}, 2, 12);

    auto image = decode(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), Image::Format::ATITC);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGBA8888);
    EXPECT_EQ(levelLengths(*image), (std::vector<int>{256, 64}));
    EXPECT_EQ(Bytes(image->getData(), image->getData() + 4), (Bytes{248, 0, 0, 255}));

    image = decode(file, fullSupport());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::ATC_INTERPOLATED_ALPHA);
    EXPECT_EQ(levelLengths(*image), (std::vector<int>{64, 16}));
    // Data starts at the first level; the second level's size word stays in between.
    EXPECT_EQ(image->getDataLen(), 64 + 4 + 16);
    EXPECT_EQ(image->getMipmaps()[1].address, image->getData() + 68);
    EXPECT_EQ(Bytes(image->getData(), image->getData() + 64), level0);
}

TEST(ImageATITCTest, BadFilesFail)
{
    const Bytes good = imagefiles::ktx(4, 4, kATCRGB, {Bytes(8, 0)}, 0);
    auto image = decode(good);
    ASSERT_NE(image, nullptr); // a level count of 0 holds one level
    EXPECT_EQ(image->getNumberOfMipmaps(), 1);
    EXPECT_EQ(decode(Bytes(good.begin(), good.end() - 1)), nullptr);
    EXPECT_EQ(decode(Bytes(good.begin(), good.begin() + 63)), nullptr);
    EXPECT_EQ(decode(imagefiles::ktx(4, 4, 0x1234, {Bytes(8, 0)}, 1)), nullptr);
    Bytes hugeKeyValues = good;
    imagefiles::putLE32(hugeKeyValues, 60, 0xFFFFFFFFu);
    EXPECT_EQ(decode(hugeKeyValues), nullptr);
}

TEST(ImageETCTest, PKMIsDecodedToRGB)
{
    // Four blocks of base colour 136 with modifier +2 left and 34 - 183 right.
    Bytes blocks;
    for (int i = 0; i < 4; ++i) {
        blocks.insert(blocks.end(), {0x82, 0x82, 0x82, 7 << 2, 0xFF, 0x00, 0xFF, 0x00});
    }
    auto image = decode(imagefiles::pkm(5, 5, blocks), fullSupport());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), Image::Format::ETC);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGB888);
    EXPECT_EQ(image->getDataLen(), 5 * 5 * 3);
    EXPECT_EQ(image->getData()[0], 138);
    EXPECT_EQ(image->getData()[3 * 2], 0);
    EXPECT_EQ(image->getData()[3 * 24], 138); // (4, 4): left half of its block

    EXPECT_EQ(decode(imagefiles::pkm(5, 5, Bytes(blocks.begin(), blocks.end() - 1))), nullptr);
    EXPECT_EQ(decode(imagefiles::pkm(0, 0, {})), nullptr);
}

TEST(ImageTGATest, RowsComeTopFirstAndFormatsFollowTheDepth)
{
    // A bottom-left origin file stores its bottom row first.
    auto image = decode(imagefiles::tga(2, 1, 2, 24, false, {1, 2, 3, 4, 5, 6}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), Image::Format::TGA);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGB888);
    EXPECT_EQ(pixels(*image), (Bytes{6, 5, 4, 3, 2, 1}));

    image = decode(imagefiles::tga(2, 1, 2, 24, true, {1, 2, 3, 4, 5, 6}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixels(*image), (Bytes{3, 2, 1, 6, 5, 4}));

    // 16-bit A1R5G5B5 (opaque red) becomes RGB5A1 with alpha in bit 0.
    image = decode(imagefiles::tga(2, 1, 1, 16, false, {0x00, 0xFC}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGB5A1);
    uint16_t word = 0;
    std::memcpy(&word, image->getData(), 2);
    EXPECT_EQ(word, 0xF801);

    image = decode(imagefiles::tga(10, 1, 1, 32, false, {0x80, 1, 2, 3, 4}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGBA8888);
    EXPECT_FALSE(image->isPremultipliedAlpha());
    EXPECT_EQ(pixels(*image), (Bytes{3, 2, 1, 4}));

    image = decode(imagefiles::tga(3, 2, 1, 8, false, {9, 8}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::I8);

    EXPECT_EQ(decode(imagefiles::tga(2, 2, 1, 8, false, {9, 8})), nullptr);
    EXPECT_EQ(decode(imagefiles::tga(3, 1, 1, 16, false, {9, 8})), nullptr);
    EXPECT_EQ(decode(Bytes{1, 2, 3, 4}), nullptr);
}

// A PVR packed in TXZ or gzip keeps its pixels in the unpacked block (past the header)
// instead of a copy: the image must read as the plain file does, levels in place,
// 4-byte aligned, and stay sound when a first reading of the block fails.
TEST(ImagePVRTest, PackedFilesDecodeLikeThePlainFile)
{
    const uint64_t rgba = pvr3Channels("rgba", {8, 8, 8, 8});
    const uint64_t bgra = pvr3Channels("bgra", {8, 8, 8, 8});
    // Reads as PVR v2 (1 x 2 RGBA8888 of 4 declared bytes) and fails there after taking
    // the pixels, then as the PVRTC v3 file it is.
    Bytes bothVersions = imagefiles::pvrV3(8, 8, 1, 16, 2, imagefiles::pattern(16 * 32, 9));
    imagefiles::putLE32(bothVersions, 16, 0x12);
    imagefiles::putLE32(bothVersions, 20, 4);
    std::memcpy(bothVersions.data() + 44, "PVR!", 4);
    const struct {
        const char* name;
        Bytes file;
        bool prefersBGRA;
        Image::GPUSupport support;
        TexturePixelFormat format;
    } cases[] = {
        {"v2 RGBA8888 with levels", imagefiles::pvrV2(8, 8, 0x12, imagefiles::pattern(340, 1)), false, noSupport(),
            TexturePixelFormat::RGBA8888},
        {"v3 metadata of 12", imagefiles::pvrV3(4, 4, rgba, 3, 2, imagefiles::pattern(84, 4), 12), false,
            noSupport(), TexturePixelFormat::RGBA8888},
        {"v3 metadata of 10 (unaligned)", imagefiles::pvrV3(4, 4, rgba, 3, 2, imagefiles::pattern(84, 4), 10),
            false, noSupport(), TexturePixelFormat::RGBA8888},
        {"v3 BGRA sheet", imagefiles::pvrV3(4, 4, bgra, 1, 2, imagefiles::pattern(64, 3)), true, noSupport(),
            TexturePixelFormat::BGRA8888},
        {"v3 PVRTC after a failed v2 reading", bothVersions, false, fullSupport(), TexturePixelFormat::PVRTC2A},
        {"DDS kept compressed", imagefiles::dds(8, 8, "DXT1", 2, dxt1Blocks(4 + 1, 0xF800)), false, fullSupport(),
            TexturePixelFormat::S3TC_DXT1},
    };
    auto load = [](const Bytes& file, bool prefersBGRA, const Image::GPUSupport& support) {
        ImagePtr image = newImage();
        image->setPrefersBGRA(prefersBGRA);
        if (!image->initWithImageData(file.data(), static_cast<ssize_t>(file.size()), support)) {
            return ImagePtr();
        }
        return image;
    };
    for (const auto& c : cases) {
        for (const Bytes& packed : {imagefiles::txz(c.file), imagefiles::gzip(c.file)}) {
            const ImagePtr plain = load(c.file, c.prefersBGRA, c.support);
            ASSERT_NE(plain, nullptr) << c.name;
            ASSERT_EQ(plain->getRenderFormat(), c.format) << c.name;
            const ImagePtr image = load(packed, c.prefersBGRA, c.support);
            ASSERT_NE(image, nullptr) << c.name;
            EXPECT_EQ(image->getRenderFormat(), plain->getRenderFormat()) << c.name;
            EXPECT_EQ(image->getWidth(), plain->getWidth()) << c.name;
            EXPECT_EQ(image->isSwappedToBGRA(), plain->isSwappedToBGRA()) << c.name;
            EXPECT_EQ(pixels(*image), pixels(*plain)) << c.name;
            EXPECT_EQ(levelLengths(*image), levelLengths(*plain)) << c.name;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(image->getData()) % 4, 0u) << c.name;
            for (int i = 0; i < image->getNumberOfMipmaps(); ++i) {
                EXPECT_EQ(image->getMipmaps()[i].address - image->getData(),
                    plain->getMipmaps()[i].address - plain->getData())
                    << c.name << " level " << i;
            }
            // Swapped in place where BGRA textures are missing: the block must be writable.
            image->swapToRGBA();
            plain->swapToRGBA();
            EXPECT_EQ(pixels(*image), pixels(*plain)) << c.name;
        }
    }
}

// A TGA's sides are read from its header and checked before any pixel is allocated or
// decoded (run-length data of two megabytes declares a gigabyte); sides within the limit
// still decode.
TEST(ImageTGATest, SidesPastTheLimitAreRefusedFromTheHeader)
{
    struct Case {
        const char* name;
        Bytes file;
        const char* logged;
    };
    const Case cases[] = {
        {"run-length 16384x16384 in 2 MiB", imagefiles::tga(10, 16384, 16384, 32, true, Bytes(2u << 20, 0)),
            "Image: cannot decode <memory>: TGA header declares 16384x16384 pixels, more than 8192 a side"},
        {"plain 8193x1", imagefiles::tga(2, 8193, 1, 8, false, Bytes(8193, 7)),
            "Image: cannot decode <memory>: TGA header declares 8193x1 pixels, more than 8192 a side"},
        {"grey 1x65535", imagefiles::tga(3, 1, 65535, 8, false, Bytes(65535, 7)),
            "Image: cannot decode <memory>: TGA header declares 1x65535 pixels, more than 8192 a side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        EXPECT_EQ(decode(c.file), nullptr);
        EXPECT_TRUE(log.contains(c.logged));
    }
    auto image = decode(imagefiles::tga(2, 8192, 1, 8 * 3, false, Bytes(8192 * 3, 9)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 8192);
}

} // namespace
