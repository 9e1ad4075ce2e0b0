#include "engine/platform/ImageDecoders.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include <tiffio.h>

namespace engine {

namespace {

// Largest single allocation libtiff may make for one image.
constexpr tmsize_t kMaxLibraryAllocation = 256 * 1024 * 1024;

struct TiffSource {
    const unsigned char* data;
    uint64_t size;
    uint64_t offset;
    char* message;
};

// Reads nothing when fewer bytes remain than asked for.
tmsize_t tiffRead(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* source = static_cast<TiffSource*>(handle);
    if (size < 0 || static_cast<uint64_t>(size) > source->size - source->offset) {
        return 0;
    }
    std::memcpy(buffer, source->data + source->offset, static_cast<size_t>(size));
    source->offset += static_cast<uint64_t>(size);
    return size;
}

tmsize_t tiffWrite(thandle_t, void*, tmsize_t)
{
    return 0;
}

// Positions at or beyond the end of the data are refused. From the end, the offset
// counts back as lseek's negative offsets do.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<TiffSource*>(handle);
    uint64_t position = 0;
    switch (whence) {
    case SEEK_SET:
        position = offset;
        break;
    case SEEK_CUR:
        position = source->offset + offset;
        break;
    case SEEK_END:
        position = source->size + offset;
        break;
    default:
        return static_cast<toff_t>(-1);
    }
    if (position >= source->size) {
        return static_cast<toff_t>(-1);
    }
    source->offset = position;
    return position;
}

int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t handle)
{
    return static_cast<TiffSource*>(handle)->size;
}

int tiffMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void tiffUnmap(thandle_t, void*, toff_t) {}

int tiffError(TIFF*, void* userData, const char* module, const char* format, va_list args)
{
    auto* source = static_cast<TiffSource*>(userData);
    char text[kDecoderMessageLength];
    std::vsnprintf(text, sizeof(text), format, args);
    std::snprintf(source->message, kDecoderMessageLength, "libtiff: %.40s: %.140s", module != nullptr ? module : "",
        text);
    return 1;
}

int tiffWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// The most bytes a codec makes of one byte of its stream, for the declared-size check.
// Deflate: zlib's 1032. LZW: a code of at least 9 bits stands for at most 4096 bytes.
// PackBits: two bytes repeat one at most 128 times. JPEG with Huffman codes: at least a
// bit for each 8x8 block of samples of up to two bytes. The fax codes spend at least a
// bit on a row (a multiple of the row's bytes, given in rowBytes). Every other codec
// (LZMA, Zstandard, WebP, JBIG, ...) has no bound as simple: a generous 65536.
uint64_t maxCodecRatio(uint16_t compression, uint64_t rowBytes)
{
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_LZW:
        return 4096;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
        return 1032;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
        return 1024;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return 8 * std::max<uint64_t>(rowBytes, 1);
    default:
        return 65536;
    }
}

// a * b, or the largest value where that would overflow.
uint64_t product(uint64_t a, uint64_t b)
{
    uint64_t result = 0;
    return __builtin_mul_overflow(a, b, &result) ? UINT64_MAX : result;
}

// The bytes of the file its strips or tiles cover: each strip's byte count, cut at the
// end of the file.
uint64_t stripBytes(TIFF* tiff, uint64_t fileSize)
{
    uint64_t total = 0;
    const uint32_t strips = TIFFNumberOfStrips(tiff);
    for (uint32_t i = 0; i < strips; ++i) {
        int error = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, i, &error);
        const uint64_t count = TIFFGetStrileByteCountWithErr(tiff, i, &error);
        if (error == 0 && offset < fileSize) {
            total += std::min(count, fileSize - offset);
        }
    }
    return total;
}

// Whether the file's strips or tiles can fill the image they declare, before anything
// is allocated for it: the bytes they cover, at the codec's best ratio, against the
// bytes the codec must make (every tile whole, every row of every plane).
bool stripsCanFill(TIFF* tiff, uint64_t fileSize, char* message)
{
    uint16_t compression = COMPRESSION_NONE;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t samples = 1;
    uint32_t height = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    const uint64_t rowBytes = static_cast<uint64_t>(TIFFScanlineSize64(tiff));
    const uint64_t decoded = TIFFIsTiled(tiff)
        ? product(TIFFTileSize64(tiff), TIFFNumberOfTiles(tiff))
        : product(product(rowBytes, height), planar == PLANARCONFIG_SEPARATE ? samples : 1);
    if (decoded == 0) {
        std::snprintf(message, kDecoderMessageLength, "TIFF whose rows have no size");
        return false;
    }
    const uint64_t coded = stripBytes(tiff, fileSize);
    if (!streamCanFill(decoded, coded, maxCodecRatio(compression, rowBytes))) {
        std::snprintf(message, kDecoderMessageLength,
            "TIFF declares %llu bytes of samples, more than its %llu bytes of compression %u can hold",
            static_cast<unsigned long long>(decoded), static_cast<unsigned long long>(coded), compression);
        return false;
    }
    return true;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct TiffOptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

} // namespace

bool decodeTiff(const unsigned char* data, int64_t length, int maxDimension, DecodedPixels& out, char* message)
{
    if (data == nullptr || length <= 0) {
        std::snprintf(message, kDecoderMessageLength, "empty TIFF stream");
        return false;
    }
    std::snprintf(message, kDecoderMessageLength, "libtiff cannot read it");
    TiffSource source{data, static_cast<uint64_t>(length), 0, message};
    std::unique_ptr<TIFFOpenOptions, TiffOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) {
        return false;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibraryAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiffError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiffWarning, &source);
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("file.tif", "r", &source, tiffRead, tiffWrite, tiffSeek,
        tiffClose, tiffSize, tiffMap, tiffUnmap, options.get()));
    if (!tiff) {
        return false;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0) {
        std::snprintf(message, kDecoderMessageLength, "TIFF of %ux%u pixels is out of range", width, height);
        return false;
    }
    if (!sidesFit("TIFF", width, height, maxDimension, message)) {
        return false;
    }
    if (!stripsCanFill(tiff.get(), source.size, message)) {
        return false;
    }
    const size_t dataLength = static_cast<size_t>(width) * height * 4;
    MallocBuffer pixels(static_cast<unsigned char*>(std::malloc(dataLength)));
    if (!pixels) {
        std::snprintf(message, kDecoderMessageLength, "out of memory");
        return false;
    }
    // The raster holds one ABGR word per pixel: red, green, blue, alpha in memory.
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, reinterpret_cast<uint32_t*>(pixels.get()),
            ORIENTATION_TOPLEFT, 0)) {
        return false;
    }
    out.data = std::move(pixels);
    out.length = static_cast<int64_t>(dataLength);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.format = TexturePixelFormat::RGBA8888;
    out.premultiplied = true;
    return true;
}

} // namespace engine
