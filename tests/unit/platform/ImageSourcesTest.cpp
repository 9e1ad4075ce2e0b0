/*
 * Checks the routes by which image bytes reach the decoder: wrapped in gzip or TXZ, read from a
 * path, and in memory with GPU support taken from the Configuration singleton. The fixtures undo
 * what a test leaves behind, files on disk or the shared Configuration, so that later tests start
 * clear of it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/core/Configuration.h"
#include "engine/platform/FileUtils.h"
#include "tests/unit/platform/ImageTestSupport.h"

namespace {

using engine::Image;
using engine::TexturePixelFormat;
using imagefiles::Bytes;
using namespace imagetest;

// Four pixels with alpha 128, 0, 255 and 255, so premultiplication shows: red 200 at alpha 128
// becomes 200 * 128 / 255, about 100, the first byte ReadsByFullPath expects.
const Bytes kRgba = {200, 100, 50, 128, 0, 0, 0, 0, 10, 20, 30, 255, 255, 255, 255, 255};

TEST(ImageContainerTest, GzipAndTXZDecodeLikeThePlainFile)
{
    const Bytes png = imagefiles::rgbaPng(2, 2, kRgba);
    auto plain = decode(png);
    ASSERT_NE(plain, nullptr);
    for (const Bytes& packed : {imagefiles::gzip(png), imagefiles::txz(png)}) {
        auto image = decode(packed);
        ASSERT_NE(image, nullptr);
        // The type reported is that of the file inside the wrapper.
        EXPECT_EQ(image->getFileType(), Image::Format::PNG);
        EXPECT_EQ(image->getRenderFormat(), TexturePixelFormat::RGBA8888);
        EXPECT_EQ(pixels(*image), pixels(*plain));
    }
}

TEST(ImageContainerTest, BadContainersAndTinyFilesFail)
{
    const Bytes png = imagefiles::rgbaPng(2, 2, kRgba);
    Bytes gz = imagefiles::gzip(png);
    gz.resize(gz.size() / 2);
    EXPECT_EQ(decode(gz), nullptr);
    Bytes txz = imagefiles::txz(png);
    txz[7] = 3; // version 3
    EXPECT_EQ(decode(txz), nullptr);
    txz = imagefiles::txz(png);
    // XOR with 0xFF changes the byte whatever it held, where a fixed value might match it. The
    // file is packed anew first, so the bad version is no longer the cause.
    txz[20] ^= 0xFF; // inside the zlib stream
    EXPECT_EQ(decode(txz), nullptr);

    const Bytes tiny = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(Image::detectFormat(tiny.data(), 4), Image::Format::UNKNOWN);
    EXPECT_EQ(decode(tiny), nullptr);
    EXPECT_EQ(decode(Bytes{}), nullptr);
}

class ImageFileTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = ::testing::TempDir() + "image-file-test-" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        written_.push_back(path);
        // The stream closes on return, so the bytes are flushed before a caller opens the path.
        return path;
    }
    // Runs after a fatal assertion too, so the files are removed even when a test stops early.
    void TearDown() override
    {
        for (const std::string& path : written_) {
            std::remove(path.c_str());
        }
    }

private:
    std::vector<std::string> written_;
};

TEST_F(ImageFileTest, ReadsByFullPath)
{
    const std::string path = write("a.png.gz", imagefiles::gzip(imagefiles::rgbaPng(2, 2, kRgba)));
    auto image = newImage();
    ASSERT_TRUE(image->initWithImageFile(path));
    EXPECT_EQ(image->getFilePath(), path);
    EXPECT_EQ(image->getWidth(), 2);
    EXPECT_EQ(image->getData()[0], 100);

    auto threaded = newImage();
    ASSERT_TRUE(threaded->initWithImageFileThreadSafe(path));
    EXPECT_EQ(threaded->getFilePath(), path);
    EXPECT_EQ(pixels(*threaded), pixels(*image));
}

TEST_F(ImageFileTest, MissingOrEmptyFilesFailWithALogLine)
{
    const std::string empty = write("empty.png", {});
    auto image = newImage();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(image->initWithImageFile(empty));
    EXPECT_FALSE(image->initWithImageFile("no/such/image.png"));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Image: cannot decode " + empty + ": the file is empty or cannot be read"), std::string::npos)
        << out;
    EXPECT_EQ(image->getData(), nullptr);
}

class ImageConfigurationTest : public ::testing::Test {
protected:
    void TearDown() override { engine::Configuration::destroyInstance(); }
};

TEST_F(ImageConfigurationTest, CompressedLevelsFollowTheGPUFacts)
{
    const Bytes file = imagefiles::dds(8, 8, "DXT1", 1, Bytes(32, 0));
    // Starts with no extensions recorded, so the level is decoded to RGBA8888. One 8 x 8 DXT1
    // level is four blocks of 8 bytes = 32.
    engine::Configuration::destroyInstance();
    auto decoded = newImage();
    ASSERT_TRUE(decoded->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
    EXPECT_EQ(decoded->getRenderFormat(), TexturePixelFormat::RGBA8888);

    engine::Configuration::getInstance()->recordExtensions("GL_OES_foo GL_EXT_texture_compression_s3tc");
    auto kept = newImage();
    ASSERT_TRUE(kept->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
    EXPECT_EQ(kept->getRenderFormat(), TexturePixelFormat::S3TC_DXT1);

    // Without NPOT support (before the GPU facts) a 100 x 64 PVR is refused.
    const Bytes pvr = imagefiles::pvrV2(100, 64, 0x12, Bytes(100 * 64 * 4, 7));
    // Still accepted here because the instance that recorded the extensions is alive; 100 is no
    // power of two, and destroying that instance takes the NPOT support away again.
    EXPECT_TRUE(newImage()->initWithImageData(pvr.data(), static_cast<ssize_t>(pvr.size())));
    engine::Configuration::destroyInstance();
    EXPECT_FALSE(newImage()->initWithImageData(pvr.data(), static_cast<ssize_t>(pvr.size())));
}

} // namespace
