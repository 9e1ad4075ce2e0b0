// A header that declares more pixels than the bytes after it can fill is refused before
// anything is allocated for the image: a file of a few hundred bytes never costs
// hundreds of megabytes and seconds.
#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/InflateUtils.h"
#include "engine/platform/ImageDecoders.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/platform/ImageTestSupport.h"

namespace {

using imagefiles::Bytes;

// A little-endian TIFF of 8-bit RGB in one strip: its header and directory, then data.
Bytes tiffDeclaring(uint32_t width, uint32_t height, uint16_t compression, const Bytes& data)
{
    const uint16_t kShort = 3;
    const uint16_t kLong = 4;
    const uint32_t entries = 10;
    const uint32_t samplesAt = 8 + 2 + entries * 12 + 4;
    const uint32_t dataAt = samplesAt + 6;
    struct Entry {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        uint32_t value;
    };
    const Entry directory[] = {{256, kLong, 1, width}, {257, kLong, 1, height}, {258, kShort, 3, samplesAt},
        {259, kShort, 1, compression}, {262, kShort, 1, 2}, {273, kLong, 1, dataAt}, {277, kShort, 1, 3},
        {278, kLong, 1, height}, {279, kLong, 1, static_cast<uint32_t>(data.size())}, {284, kShort, 1, 1}};
    Bytes file(dataAt, 0);
    file[0] = 'I';
    file[1] = 'I';
    imagefiles::putLE16(file, 2, 42);
    imagefiles::putLE32(file, 4, 8);
    imagefiles::putLE16(file, 8, entries);
    size_t at = 10;
    for (const Entry& entry : directory) {
        imagefiles::putLE16(file, at, entry.tag);
        imagefiles::putLE16(file, at + 2, entry.type);
        imagefiles::putLE32(file, at + 4, entry.count);
        // A single short sits in the value's first two bytes.
        imagefiles::putLE32(file, at + 8, entry.value);
        at += 12;
    }
    for (size_t k = 0; k < 3; ++k) {
        imagefiles::putLE16(file, samplesAt + 2 * k, 8);
    }
    return imagefiles::concat(file, data);
}

Bytes zlibOf(const Bytes& plain)
{
    uLongf size = compressBound(plain.size());
    Bytes packed(size);
    compress2(packed.data(), &size, plain.data(), plain.size(), 9);
    packed.resize(size);
    return packed;
}

void putBE32(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int k = 0; k < 4; ++k) {
        bytes[offset + k] = static_cast<uint8_t>(value >> (24 - 8 * k));
    }
}

// A PNG whose header declares width x height RGBA and whose one IDAT holds the deflated
// bytes of a single row of zeros.
Bytes pngDeclaring(uint32_t width, uint32_t height)
{
    const auto chunk = [](const char* type, const Bytes& body) {
        Bytes out(8, 0);
        putBE32(out, 0, static_cast<uint32_t>(body.size()));
        std::memcpy(out.data() + 4, type, 4);
        out = imagefiles::concat(out, body);
        uLong crc = crc32(0, out.data() + 4, static_cast<uInt>(out.size() - 4));
        Bytes tail(4);
        putBE32(tail, 0, static_cast<uint32_t>(crc));
        return imagefiles::concat(out, tail);
    };
    Bytes header(13, 0);
    putBE32(header, 0, width);
    putBE32(header, 4, height);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return imagefiles::concat(imagefiles::concat(imagefiles::concat(signature, chunk("IHDR", header)),
                                  chunk("IDAT", zlibOf(Bytes(4 * 64 + 1, 0)))),
        chunk("IEND", {}));
}

// A baseline JPEG of 8x8 grey pixels whose frame header then declares width x height.
Bytes jpegDeclaring(uint16_t width, uint16_t height)
{
    Bytes file = imagefiles::encodeJpeg(8, 8, 1, Bytes(64, 0x80));
    for (size_t k = 0; k + 8 < file.size(); ++k) {
        if (file[k] == 0xFF && file[k + 1] == 0xC0) {
            file[k + 5] = static_cast<uint8_t>(height >> 8);
            file[k + 6] = static_cast<uint8_t>(height);
            file[k + 7] = static_cast<uint8_t>(width >> 8);
            file[k + 8] = static_cast<uint8_t>(width);
            break;
        }
    }
    return file;
}

using Decoder = bool (*)(const unsigned char*, int64_t, int, engine::DecodedPixels&, char*);

bool decodePngPlain(const unsigned char* data, int64_t length, int maxDimension, engine::DecodedPixels& out,
    char* message)
{
    return engine::decodePng(data, length, maxDimension, out, message);
}

bool decodeJpegPlain(const unsigned char* data, int64_t length, int maxDimension, engine::DecodedPixels& out,
    char* message)
{
    return engine::decodeJpeg(data, length, maxDimension, out, message);
}

TEST(ImageDeclaredSizeTest, AHeaderDeclaringMoreThanItsBytesCanFillIsRefusedAtOnce)
{
    const uint64_t tiffSamples = 12805ull * 3 * 8662;
    const Bytes flatStrip = zlibOf(Bytes(30000, 0));
    Bytes webp = imagefiles::encodeWebpLossless(4, 4, Bytes(64, 0));
    const size_t webpSize = webp.size();
    imagefiles::putLE32(webp, 4, 40000000);
    struct Case {
        std::string name;
        Decoder decoder;
        Bytes file;
        std::string message;
    };
    const Case cases[] = {
        {"uncompressed TIFF", engine::decodeTiff, tiffDeclaring(12805, 8662, 1, imagefiles::pattern(74, 1)),
            "TIFF declares " + std::to_string(tiffSamples)
                + " bytes of samples, more than its 74 bytes of compression 1 can hold"},
        {"deflated TIFF", engine::decodeTiff, tiffDeclaring(12805, 8662, 8, flatStrip),
            "TIFF declares " + std::to_string(tiffSamples) + " bytes of samples, more than its "
                + std::to_string(flatStrip.size()) + " bytes of compression 8 can hold"},
        {"LZW TIFF", engine::decodeTiff, tiffDeclaring(12805, 8662, 5, imagefiles::pattern(74, 2)),
            "TIFF declares " + std::to_string(tiffSamples)
                + " bytes of samples, more than its 74 bytes of compression 5 can hold"},
        {"PackBits TIFF", engine::decodeTiff, tiffDeclaring(12805, 8662, 32773, imagefiles::pattern(74, 3)),
            "TIFF declares " + std::to_string(tiffSamples)
                + " bytes of samples, more than its 74 bytes of compression 32773 can hold"},
        {"PNG", decodePngPlain, pngDeclaring(16000, 16000), "libpng: the image is larger than its data can inflate to"},
        {"JPEG", decodeJpegPlain, jpegDeclaring(16000, 16000),
            "JPEG of 16000x16000 pixels is larger than its " + std::to_string(jpegDeclaring(16000, 16000).size())
                + " bytes can describe"},
        {"WebP", engine::decodeWebp, webp, "WebP declares 40000008 bytes, the data has " + std::to_string(webpSize)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::DecodedPixels pixels;
        char message[engine::kDecoderMessageLength] = {};
        const auto start = std::chrono::steady_clock::now();
        // Sides above any texture's are refused before this check: let them through.
        const int noSideLimit = 1 << 16;
        EXPECT_FALSE(c.decoder(c.file.data(), static_cast<int64_t>(c.file.size()), noSideLimit, pixels, message));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(std::string(message), c.message);
        EXPECT_EQ(pixels.data, nullptr);
        // The refusal reads a header; the fault it mends took over ten seconds.
        EXPECT_LT(seconds, 2.0);
    }
}

TEST(ImageDeclaredSizeTest, ATXZContainerDeclaringMoreThanItsPayloadCanUnpackToIsRefused)
{
    Bytes file = imagefiles::txz(Bytes(100, 7));
    const int64_t payload = static_cast<int64_t>(file.size()) - engine::InflateUtils::kTXZHeaderSize;
    putBE32(file, 12, 60 * 1024 * 1024);
    testsupport::LogCapture log;
    unsigned char* out = nullptr;
    EXPECT_EQ(engine::InflateUtils::inflateTXZBuffer(file.data(), static_cast<int64_t>(file.size()), &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(log.contains("InflateUtils: TXZ declares 62914560 bytes, more than its " + std::to_string(payload)
        + " bytes of payload can unpack to; refused"));
}

// The bounds are the codecs' own best: plain pictures, which compress best, still decode.
TEST(ImageDeclaredSizeTest, PlainPicturesThatCompressWellStillDecode)
{
    struct Case {
        const char* name;
        Bytes file;
        int width;
        int height;
    };
    const Case cases[] = {
        {"PNG", imagefiles::rgbaPng(1024, 1024, Bytes(1024 * 1024 * 4, 0)), 1024, 1024},
        {"JPEG", imagefiles::encodeJpeg(1024, 1024, 1, Bytes(1024 * 1024, 0x40)), 1024, 1024},
        {"WebP", imagefiles::encodeWebpLossless(512, 512, Bytes(512 * 512 * 4, 0xFF)), 512, 512},
        {"TXZ of a PNG", imagefiles::txz(imagefiles::rgbaPng(64, 64, Bytes(64 * 64 * 4, 0))), 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        imagetest::ImagePtr image = imagetest::decode(c.file);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getWidth(), c.width);
        EXPECT_EQ(image->getHeight(), c.height);
    }
}

} // namespace

namespace {

struct SideCase {
    std::string name;
    std::string path; // a file to read, or empty for the bytes
    Bytes bytes;
    int maxTextureSize; // the renderer's; 0 when unknown
    std::string refusal; // what the log says after the file's name; empty when decoded
};

Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string crashInput(const char* name)
{
    return std::string(TEST_FIXTURES_DIR) + "/../fuzz/crashes/ImageFuzz/" + name;
}

} // namespace

// A picture no texture could hold is refused from its header, before anything is decoded
// or allocated for it, with the file and both sides in the log: above 8192 pixels a side,
// or above the renderer's largest texture when that is smaller. The two crafted files
// (a 28-byte lossless WebP, a 1 MB deflate bomb) once decoded to gigabytes.
TEST(ImageDeclaredSizeTest, PicturesLargerThanAnyTextureAreRefusedFromTheirHeader)
{
    const std::string tail = " pixels is larger than any texture (at most ";
    const SideCase cases[] = {
        {"the crafted lossless WebP", crashInput("webp-lossless-16384x16384-in-30-bytes"), {}, 0,
            "WebP of 16384x16384" + tail + "8192 a side); refused from its header"},
        {"the crafted PNG deflate bomb", crashInput("png-deflate-bomb-16000x16000"), {}, 16384,
            "PNG of 16000x16000" + tail + "8192 a side); refused from its header"},
        {"a PNG one pixel wider than the renderer's textures", "",
            imagefiles::rgbaPng(4097, 1, Bytes(4097 * 4, 9)), 4096,
            "PNG of 4097x1" + tail + "4096 a side); refused from its header"},
        {"a PNG as wide as the renderer's textures", "", imagefiles::rgbaPng(4096, 1, Bytes(4096 * 4, 9)), 4096, ""},
        {"a TIFF one pixel taller", "", imagefiles::encodeTiff(1, 8193, Bytes(8193 * 4, 3)), 0,
            "TIFF of 1x8193" + tail + "8192 a side); refused from its header"},
        {"a JPEG too wide for a small renderer", "", imagefiles::encodeJpeg(520, 8, 1, Bytes(520 * 8, 7)), 512,
            "JPEG of 520x8" + tail + "512 a side); refused from its header"},
        {"a WebP too tall for a small renderer", "", imagefiles::encodeWebpLossless(1, 600, Bytes(600 * 4, 5)), 512,
            "WebP of 1x600" + tail + "512 a side); refused from its header"},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = c.path.empty() ? c.bytes : readBytes(c.path);
        ASSERT_FALSE(file.empty());
        engine::Image::GPUSupport support;
        support.maxTextureSize = c.maxTextureSize;
        imagetest::ImagePtr image = imagetest::newImage();
        testsupport::LogCapture log;
        const bool decoded = image->initWithImageData(file.data(), static_cast<ssize_t>(file.size()), support);
        EXPECT_EQ(decoded, c.refusal.empty());
        if (!c.refusal.empty()) {
            EXPECT_TRUE(log.contains("Image: cannot decode <memory>: " + c.refusal));
            EXPECT_EQ(image->getData(), nullptr);
        }
    }
    // Read from a file, the line names it.
    const std::string path = crashInput("png-deflate-bomb-16000x16000");
    imagetest::ImagePtr image = imagetest::newImage();
    testsupport::LogCapture log;
    EXPECT_FALSE(image->initWithImageFileThreadSafe(path));
    EXPECT_TRUE(log.contains("Image: cannot decode " + path + ": PNG of 16000x16000" + tail
        + "8192 a side); refused from its header"));
}
