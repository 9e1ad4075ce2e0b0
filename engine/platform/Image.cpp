/*
 * Turns encoded image bytes, or raw RGBA pixels, into one owned pixel block with its size, pixel
 * format and mipmap table. A load clears the previous image, unpacks a TXZ or gzip container if
 * there is one, recognises the format from its header bytes and hands over to the reader for that
 * format. PNG, JPEG, TIFF and WebP go through library decoders whose result is taken over, PVR
 * levels are located inside the file's own data, and DDS and KTX blocks are either kept for a GPU
 * that takes them or decoded to RGBA. Failing readers empty the image, so a false result leaves no
 * half-loaded pixels. The size limit and the unpacked block are shared state that must be in place
 * before a reader runs.
 */
#include "engine/platform/Image.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/ByteBuffer.h"
#include "engine/core/Configuration.h"
#include "engine/core/InflateUtils.h"
#include "engine/core/Log.h"
#include "engine/platform/ATITCDecoder.h"
#include "engine/platform/ETC1Decoder.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/ImageDecoders.h"
#include "engine/platform/S3TCDecoder.h"
#include "engine/platform/TGALoader.h"

namespace engine {

namespace {

using PF = TexturePixelFormat;

// The readers compare the data length with these before they read header fields at fixed offsets.
// They are also where the payload starts, except that PVR v3 metadata and the KTX key data push it
// further back.
constexpr ssize_t kPVRHeaderSize = 52;
constexpr ssize_t kDDSHeaderSize = 128;
constexpr ssize_t kKTXHeaderSize = 64;

// Built byte by byte, so the address needs no alignment and the host's byte order does not matter.
// The caller must have checked that four bytes are there. The bytes of "DXT1" (44 58 54 31) give
// 0x31545844.
uint32_t readLE32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
        | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t readLE64(const unsigned char* p)
{
    return static_cast<uint64_t>(readLE32(p)) | (static_cast<uint64_t>(readLE32(p + 4)) << 32);
}

// Clearing the lowest set bit leaves nothing only if there was a single one: 64 & 63 is 0, but 96
// & 95 is 64. Zero would pass that test too, so it is ruled out first.
bool isPowerOfTwo(uint32_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

// Number of 4-pixel blocks that cover a side, rounded up: 4 gives 1, 5 gives 2. A side below 1
// still counts as one block, because small mipmap levels occupy a whole block in the file.
int blocksOf(int size)
{
    return (std::max(size, 1) + 3) / 4;
}

// ---- PVR format tables ----------------------------------------------------------

struct PVRv2Row {
    uint8_t format;
    PF pixelFormat;
};

// Keyed by the low byte of the header's flags word. Both PVRTC rows map to the kinds with alpha,
// since this key does not tell the two apart.
constexpr PVRv2Row kPVRv2FormatMap[] = {
    {0x10, PF::RGBA4444},
    {0x11, PF::RGB5A1},
    {0x12, PF::RGBA8888},
    {0x13, PF::RGB565},
    {0x15, PF::RGB888},
    {0x16, PF::I8},
    {0x17, PF::AI88},
    {0x18, PF::PVRTC2A},
    {0x19, PF::PVRTC4A},
    {0x1A, PF::BGRA8888},
    {0x1B, PF::A8},
};

// A PVR v3 pixel format with channels: the channel letters in the low four bytes, in
// order, and their bit counts in the high four bytes.
constexpr uint64_t pvr3Channels(const char (&letters)[5], uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    // The result has the same layout as the eight header bytes read by readLE64, so the two
    // compare directly. For "rgb" with 5, 6, 5 the letters give 0x00626772 in the low half and the
    // bit counts 0x00050605 in the high half: 0x0005060500626772.
    return static_cast<uint64_t>(static_cast<uint8_t>(letters[0]))
        | (static_cast<uint64_t>(static_cast<uint8_t>(letters[1])) << 8)
        | (static_cast<uint64_t>(static_cast<uint8_t>(letters[2])) << 16)
        | (static_cast<uint64_t>(static_cast<uint8_t>(letters[3])) << 24) | (static_cast<uint64_t>(b0) << 32)
        | (static_cast<uint64_t>(b1) << 40) | (static_cast<uint64_t>(b2) << 48) | (static_cast<uint64_t>(b3) << 56);
}

// Compressed formats are small numbers with an empty high half, while the channel formats in the
// table have bit counts there and are therefore larger. initWithPVRv3Data relies on this when it
// tests for PVRTC with a single "at most kPVRv3PVRTC4RGBA".
constexpr uint64_t kPVRv3PVRTC2RGB = 0;
constexpr uint64_t kPVRv3PVRTC2RGBA = 1;
constexpr uint64_t kPVRv3PVRTC4RGB = 2;
constexpr uint64_t kPVRv3PVRTC4RGBA = 3;

struct PVRv3Row {
    uint64_t format;
    PF pixelFormat;
};

const PVRv3Row kPVRv3FormatMap[] = {
    {kPVRv3PVRTC2RGB, PF::PVRTC2},
    {kPVRv3PVRTC2RGBA, PF::PVRTC2A},
    {kPVRv3PVRTC4RGB, PF::PVRTC4},
    {kPVRv3PVRTC4RGBA, PF::PVRTC4A},
    {pvr3Channels("bgra", 8, 8, 8, 8), PF::BGRA8888},
    {pvr3Channels("rgba", 8, 8, 8, 8), PF::RGBA8888},
    {pvr3Channels("rgba", 4, 4, 4, 4), PF::RGBA4444},
    {pvr3Channels("rgba", 5, 5, 5, 1), PF::RGB5A1},
    {pvr3Channels("rgb\0", 5, 6, 5, 0), PF::RGB565},
    {pvr3Channels("rgb\0", 8, 8, 8, 0), PF::RGB888},
    {pvr3Channels("a\0\0\0", 8, 0, 0, 0), PF::A8},
    {pvr3Channels("l\0\0\0", 8, 0, 0, 0), PF::I8},
    {pvr3Channels("la\0\0", 8, 8, 0, 0), PF::AI88},
};

// How PVR level sizes are counted: PVRTC in 4x4 or 8x4 blocks, everything else per pixel.
enum class PVRBlocks { PIXEL, PVRTC4, PVRTC2 };

PVRBlocks blocksOfPVRFormat(PF format)
{
    if (format == PF::PVRTC4 || format == PF::PVRTC4A) {
        return PVRBlocks::PVRTC4;
    }
    if (format == PF::PVRTC2 || format == PF::PVRTC2A) {
        return PVRBlocks::PVRTC2;
    }
    return PVRBlocks::PIXEL;
}

bool isPVRTC(PF format)
{
    return blocksOfPVRFormat(format) != PVRBlocks::PIXEL;
}

// Bytes of one PVR level: whole blocks, at least 2 x 2 of them.
int64_t pvrLevelLength(PVRBlocks blocks, int width, int height, int bpp)
{
    // blockSize is in pixels, not bytes: a 4x4 block has 16 and an 8x4 block 32. It becomes bytes
    // in the last line through bpp. A 256x256 PVRTC4 level at 4 bits is 64 x 64 blocks of 8 bytes,
    // 32768 in total.
    int64_t blockSize = 1;
    int64_t across = width;
    int64_t down = height;
    if (blocks == PVRBlocks::PVRTC4) {
        blockSize = 16;
        across = width / 4;
        down = height / 4;
    } else if (blocks == PVRBlocks::PVRTC2) {
        blockSize = 32;
        across = width / 8;
        down = height / 4;
    }
    // The minimum applies to uncompressed formats as well, where a "block" is one pixel. A 1x1
    // level of 32-bit pixels therefore comes out as 2 x 2 x 4 = 16 bytes, more than its pixels
    // need, and pvrLevels has to allow for that.
    across = std::max<int64_t>(across, 2);
    down = std::max<int64_t>(down, 2);
    return across * down * (blockSize * bpp / 8);
}

// ---- DDS and KTX ----------------------------------------------------------------

bool dxtKind(uint32_t fourCC, S3TCDecodeFlag* flag, PF* format)
{
    // The name is read with the same function as the header field, so both sides have the same
    // byte order on any host. For an unknown code the outputs keep what the caller put there.
    if (fourCC == readLE32(reinterpret_cast<const unsigned char*>("DXT1"))) {
        *flag = S3TCDecodeFlag::DXT1;
        *format = PF::S3TC_DXT1;
    } else if (fourCC == readLE32(reinterpret_cast<const unsigned char*>("DXT3"))) {
        *flag = S3TCDecodeFlag::DXT3;
        *format = PF::S3TC_DXT3;
    } else if (fourCC == readLE32(reinterpret_cast<const unsigned char*>("DXT5"))) {
        *flag = S3TCDecodeFlag::DXT5;
        *format = PF::S3TC_DXT5;
    } else {
        return false;
    }
    return true;
}

constexpr uint32_t kGLATCRGB = 0x8C92;
constexpr uint32_t kGLATCExplicitAlpha = 0x8C93;
constexpr uint32_t kGLATCInterpolatedAlpha = 0x87EE;

// Maps the GL internal format stored in a KTX header to the decoder's flag and the texture format.
// An unknown value returns false with both outputs untouched.
bool atcKind(uint32_t internalFormat, ATITCDecodeFlag* flag, PF* format)
{
    switch (internalFormat) {
    case kGLATCRGB:
        *flag = ATITCDecodeFlag::ATC_RGB;
        *format = PF::ATC_RGB;
        return true;
    case kGLATCExplicitAlpha:
        *flag = ATITCDecodeFlag::ATC_EXPLICIT_ALPHA;
        *format = PF::ATC_EXPLICIT_ALPHA;
        return true;
    case kGLATCInterpolatedAlpha:
        *flag = ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA;
        *format = PF::ATC_INTERPOLATED_ALPHA;
        return true;
    default:
        return false;
    }
}

// Levels of a block-compressed file: the declared count (at least 1, at most 16),
// ending after the first level whose sides are both below 2.
int blockLevelCount(uint32_t declared, int width, int height)
{
    // A declared count of 0 is read as 1, so callers can rely on levels[0] existing, and the upper
    // clamp keeps the count within their kMaxMipmaps arrays. For 8x4 pixels and 10 declared levels
    // the walk is 8x4, 4x2, 2x1, 1x1, and the result is 4.
    const int limit = static_cast<int>(std::clamp<uint32_t>(declared, 1, Image::kMaxMipmaps));
    int count = 0;
    while (count < limit) {
        ++count;
        if (width < 2 && height < 2) {
            break;
        }
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }
    return count;
}

} // namespace

// Checks a size taken from a header before pixels are allocated for it. The sides are 64-bit so
// that large unsigned header values arrive unchanged. The message is written only on refusal and
// needs room for kDecoderMessageLength characters.
bool sidesFit(const char* format, uint64_t width, uint64_t height, int maxDimension, char* message)
{
    // A negative limit cast directly to unsigned would become huge and let everything pass; as 0
    // it refuses every size but zero.
    const auto most = static_cast<uint64_t>(std::max(maxDimension, 0));
    if (width <= most && height <= most) {
        return true;
    }
    std::snprintf(message, kDecoderMessageLength,
        "%s of %llux%llu pixels is larger than any texture (at most %d a side); refused from its header", format,
        static_cast<unsigned long long>(width), static_cast<unsigned long long>(height), maxDimension);
    return false;
}

// ---- life cycle -----------------------------------------------------------------

Image::Image() = default;

Image::~Image() = default;

// Drops the pixels, except that a block adopted from _source goes back there instead of being
// freed. The reader may still be working from that block. The mipmap table is left alone although
// its addresses point into the old storage; reset clears it.
void Image::releaseData()
{
    if (_storageIsSource) {
        _source = std::move(_storage);
        _storageIsSource = false;
    }
    _storage.reset();
    _data = nullptr;
    _dataLen = 0;
}

// Clears what describes the picture but leaves _filePath, _largestSide and the caller's
// preferences, which later steps of the same load still need. Alpha information counts as known
// until the PVR v2 reader says otherwise.
void Image::reset()
{
    releaseData();
    _width = 0;
    _height = 0;
    _renderFormat = PF::NONE;
    _hasPremultipliedAlpha = false;
    _swappedToBGRA = false;
    std::fill(std::begin(_mipmaps), std::end(_mipmaps), MipmapInfo{});
    _numberOfMipmaps = 0;
    _hasPremultipliedAlphaInfo = true;
}

// Returns false in every case, so a reader can end with "return fail(...)". It also empties the
// image, which means that nothing set before the failure survives it.
bool Image::fail(const char* why)
{
    const char* name = _filePath.empty() ? "<memory>" : _filePath.c_str();
    log("Image: cannot decode %s: %s", name, why);
    reset();
    return false;
}

// The block is zero-filled, so pixels that a decoder leaves unwritten are zero and not stale
// memory. The size is 64-bit, and zero or less counts as a failed load.
bool Image::allocateData(int64_t size)
{
    releaseData();
    if (size <= 0) {
        return fail("no pixel data");
    }
    _storage.reset(static_cast<unsigned char*>(std::calloc(1, static_cast<size_t>(size))));
    if (!_storage) {
        return fail("out of memory");
    }
    _data = _storage.get();
    _dataLen = size;
    return true;
}

// The old pixels are released before the copy, so the bytes must not lie in storage that this
// image owns as ordinary pixels.
bool Image::copyData(const unsigned char* bytes, int64_t size)
{
    releaseData();
    if (size <= 0) {
        return fail("no pixel data");
    }
    // Every byte is overwritten: no need to clear the block first (sheets are megabytes).
    _storage.reset(static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size))));
    if (!_storage) {
        return fail("out of memory");
    }
    _data = _storage.get();
    std::memcpy(_data, bytes, static_cast<size_t>(size));
    _dataLen = size;
    return true;
}

// Takes over the unpacked container block when the wanted bytes lie inside it, and copies them
// otherwise. It spares a second allocation of the same size. When the caller's own bytes are
// decoded, _source is empty and the copy is made.
bool Image::adoptOrCopyData(const unsigned char* bytes, int64_t size)
{
    const auto source = reinterpret_cast<uintptr_t>(_source.get());
    const auto at = reinterpret_cast<uintptr_t>(bytes);
    // The offset is checked against the length first, so that the unsigned subtraction after it
    // cannot wrap. In a 1000-byte block, 948 bytes at offset 52 fit exactly and are adopted. With
    // 15 bytes of metadata before them the offset is 67, not a multiple of 4, and they are copied.
    const bool inSource = source != 0 && size > 0 && at >= source && at - source <= static_cast<uint64_t>(_sourceLength)
        && static_cast<uint64_t>(size) <= static_cast<uint64_t>(_sourceLength) - (at - source);
    // Pixels converted or swapped in place are read as words: keep them 4-byte aligned.
    if (!inSource || (at - source) % 4 != 0) {
        return copyData(bytes, size);
    }
    // This must come before the move: called after it, releaseData would hand the block straight
    // back to _source.
    releaseData();
    const auto offset = static_cast<ptrdiff_t>(at - source);
    _storage = std::move(_source);
    _storageIsSource = true;
    // _data may point past the start of the block, so the memory has to be freed through _storage
    // and not through _data.
    _data = _storage.get() + offset;
    _dataLen = size;
    return true;
}

// The parameters are 64-bit so that an unsigned 32-bit header field is judged by its real value:
// 0xFFFFFFFF is refused as too large and does not turn into -1. On failure the image is already
// reset and the reason logged, so callers just return false.
bool Image::setDimensions(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0 || width > _largestSide || height > _largestSide) {
        log("Image: %s: size %lldx%lld is out of range (at most %d a side)",
            _filePath.empty() ? "<memory>" : _filePath.c_str(), static_cast<long long>(width),
            static_cast<long long>(height), _largestSide);
        reset();
        return false;
    }
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    return true;
}

// Records a level as an address inside _data, so the data must be in place first and must not be
// replaced afterwards. Levels are added from the largest down. A full table, an empty level or one
// that runs past _dataLen fails the whole image.
bool Image::addMipmap(int64_t offset, int64_t length)
{
    if (_numberOfMipmaps >= kMaxMipmaps || offset < 0 || length <= 0 || offset + length > _dataLen) {
        return fail("mipmap level outside the data");
    }
    _mipmaps[_numberOfMipmaps].address = _data + offset;
    _mipmaps[_numberOfMipmaps].len = static_cast<int>(length);
    ++_numberOfMipmaps;
    return true;
}

bool Image::isCompressed() const
{
    return isCompressedTexturePixelFormat(_renderFormat);
}

// ---- entry points ---------------------------------------------------------------

Image::GPUSupport Image::currentGPUSupport()
{
    const Configuration* configuration = Configuration::getInstance();
    GPUSupport support;
    support.npot = configuration->supportsNPOT();
    support.pvrtc = configuration->supportsPVRTC();
    support.s3tc = configuration->supportsS3TC();
    support.atitc = configuration->supportsATITC();
    support.bgra8888 = configuration->supportsBGRA8888();
    support.maxTextureSize = configuration->getMaxTextureSize();
    return support;
}

// A maxTextureSize of 0 or less means that no GPU limit is known, and kMaxDimension alone applies.
// Otherwise the smaller of the two wins.
int Image::largestSide(const GPUSupport& support)
{
    return support.maxTextureSize > 0 ? std::min(kMaxDimension, support.maxTextureSize) : kMaxDimension;
}

bool Image::initWithImageFile(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    _filePath = files->fullPathForFilename(path);
    return initWithFileBytes(files->getDataFromFile(_filePath));
}

// Unlike initWithImageFile, it does no path lookup: the path must already be the full one.
bool Image::initWithImageFileThreadSafe(const std::string& fullpath)
{
    _filePath = fullpath;
    return initWithFileBytes(FileUtils::getInstance()->getDataFromFile(fullpath));
}

bool Image::initWithFileBytes(const ByteBuffer& bytes)
{
    if (bytes.isNull()) {
        reset();
        return fail("the file is empty or cannot be read");
    }
    return initWithImageData(bytes.getBytes(), static_cast<ssize_t>(bytes.getSize()));
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen)
{
    // Capabilities given beforehand take the place of the Configuration query, which is then not
    // made at all.
    return initWithImageData(data, dataLen, _givenSupport ? *_givenSupport : currentGPUSupport());
}

// The old image is gone as soon as this is called, even if the new data is null or cannot be
// decoded. One container layer is unpacked: the result goes to decode, which does not look for
// another.
bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen, const GPUSupport& support)
{
    reset();
    if (data == nullptr || dataLen <= 0) {
        return fail("no data");
    }
    // Containers are unpacked into a block of their own; the caller's bytes are never kept.
    unsigned char* unpacked = nullptr;
    int64_t unpackedLength = 0;
    if (InflateUtils::isTXZBuffer(data, dataLen)) {
        unpackedLength = InflateUtils::inflateTXZBuffer(data, dataLen, &unpacked);
        if (unpackedLength <= 0 || unpacked == nullptr) {
            std::free(unpacked);
            return fail("the TXZ container cannot be unpacked");
        }
    } else if (InflateUtils::isGZipBuffer(data, dataLen)) {
        unpackedLength = InflateUtils::inflateMemory(data, dataLen, &unpacked);
        if (unpackedLength <= 0 || unpacked == nullptr) {
            std::free(unpacked);
            return fail("the gzip stream cannot be unpacked");
        }
    }
    // No container was found. _source stays empty, so the readers copy what they keep and the
    // caller may free its bytes afterwards.
    if (unpacked == nullptr) {
        return decode(data, dataLen, support);
    }
    // Uncompressed PVR pixels are taken in place from the unpacked block: one allocation.
    _source.reset(unpacked);
    _sourceLength = unpackedLength;
    const bool decoded = decode(unpacked, static_cast<ssize_t>(unpackedLength), support);
    // If a reader adopted the block, it now sits in _storage and _source is already empty;
    // clearing the flag turns it into ordinary pixels that the next releaseData frees. If no
    // reader did, the next line frees it. With the flag left set, a later releaseData would move
    // the pixels to _source instead of freeing them.
    _storageIsSource = false;
    _source.reset();
    _sourceLength = 0;
    return decoded;
}

bool Image::initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int /*bitsPerComponent*/,
    bool preMulti)
{
    reset();
    if (data == nullptr || !setDimensions(width, height)) {
        return false;
    }
    // The cast comes first so that the product is computed in 64 bits. Bytes beyond this size are
    // accepted and ignored.
    const int64_t size = static_cast<int64_t>(width) * height * 4;
    if (dataLen < size) {
        return fail("raw data shorter than width x height x 4 bytes");
    }
    if (!copyData(data, size)) {
        return false;
    }
    _renderFormat = PF::RGBA8888;
    _hasPremultipliedAlpha = preMulti;
    return true;
}

// The first matching signature decides, so the order of the tests matters. Each length test covers
// the furthest byte compared after it; the PVR v2 tag, for example, sits at bytes 44 to 47. TGA
// has no signature here and comes back as UNKNOWN.
Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLen)
{
    static const unsigned char kPNGSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const unsigned char kPVRv3Version[] = {'P', 'V', 'R', 3};
    if (data == nullptr || dataLen <= 0) {
        return Format::UNKNOWN;
    }
    if (dataLen > 8 && std::memcmp(data, kPNGSignature, 8) == 0) {
        return Format::PNG;
    }
    if (dataLen >= 5 && data[0] == 0xFF && data[1] == 0xD8) {
        return Format::JPG;
    }
    if (dataLen > 4
        && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0)
            || (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42))) {
        return Format::TIFF;
    }
    if (dataLen > 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        return Format::WEBP;
    }
    if (dataLen > 51 && (std::memcmp(data + 44, "PVR!", 4) == 0 || std::memcmp(data, kPVRv3Version, 4) == 0)) {
        return Format::PVR;
    }
    if (dataLen >= kPKMHeaderSize && isValidPKMHeader(data)) {
        return Format::ETC;
    }
    if (dataLen >= 3 && std::memcmp(data, "DDS", 3) == 0) {
        return Format::S3TC;
    }
    if (dataLen >= 4 && std::memcmp(data + 1, "KTX", 3) == 0) {
        return Format::ATITC;
    }
    return Format::UNKNOWN;
}

bool Image::decode(const unsigned char* data, ssize_t dataLen, const GPUSupport& support)
{
    _fileType = detectFormat(data, dataLen);
    // Must be set before a reader runs: setDimensions, the library decoders and tgaSidesFit all
    // compare with it.
    _largestSide = largestSide(support);
    switch (_fileType) {
    case Format::PNG:
        return initWithPngData(data, dataLen);
    case Format::JPG:
        return initWithJpgData(data, dataLen);
    case Format::TIFF:
        return initWithTiffData(data, dataLen);
    case Format::WEBP:
        return initWithWebpData(data, dataLen);
    case Format::PVR:
        return initWithPVRData(data, dataLen, support);
    case Format::ETC:
        return initWithETCData(data, dataLen);
    case Format::S3TC:
        return initWithS3TCData(data, dataLen, support);
    case Format::ATITC:
        return initWithATITCData(data, dataLen, support);
    default: {
        // Data without a known signature is tried as TGA, the last candidate. A false result here
        // has already gone through fail, so there is nothing more to report.
        if (!tgaSidesFit(data, dataLen)) {
            return false;
        }
        std::unique_ptr<TGAImage> tga = loadTGABuffer(data, dataLen);
        if (!tga || tga->status != TGAImage::OK) {
            return fail("unknown image format");
        }
        return initWithTGAData(tga.get());
    }
    }
}

// ---- library decoders -----------------------------------------------------------

bool Image::initWithLibraryDecoder(LibraryDecoder decoder, const unsigned char* data, ssize_t dataLen)
{
    DecodedPixels pixels;
    // Starts as an empty string, so fail gets a terminated text even from a decoder that reports
    // failure without writing one.
    char message[kDecoderMessageLength] = "";
    const bool decoded = decoder(data, dataLen, _largestSide, pixels, message);
    return takeDecoded(decoded, pixels, message);
}

// Moves a decoder's result into the image. Ownership of the block passes from pixels to _storage,
// so pixels must not be used for its data afterwards. On failure the decoder's message becomes the
// logged reason.
bool Image::takeDecoded(bool decoded, DecodedPixels& pixels, const char* message)
{
    if (!decoded) {
        return fail(message);
    }
    releaseData();
    _storage.reset(pixels.data.release());
    _data = _storage.get();
    _dataLen = pixels.length;
    _width = pixels.width;
    _height = pixels.height;
    _renderFormat = pixels.format;
    _hasPremultipliedAlpha = pixels.premultiplied;
    return true;
}

bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen)
{
    DecodedPixels pixels;
    char message[kDecoderMessageLength] = "";
    const bool decoded = decodePng(data, dataLen, _largestSide, pixels, message, _prefersBGRA);
    if (!takeDecoded(decoded, pixels, message)) {
        return false;
    }
    // The decoder may give either channel order. The flag records that the pixels are in BGRA
    // order, so that swapToRGBA can turn them back later.
    _swappedToBGRA = _renderFormat == PF::BGRA8888;
    // Alpha is the fourth byte in either order.
    if (_renderFormat == PF::RGBA8888 || _swappedToBGRA) {
        premultiplyAlpha();
    }
    return true;
}

bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen)
{
    DecodedPixels pixels;
    char message[kDecoderMessageLength] = "";
    const bool decoded = decodeJpeg(data, dataLen, _largestSide, pixels, message, _prefersBGRA);
    if (!takeDecoded(decoded, pixels, message)) {
        return false;
    }
    // No premultiplying follows as it does for PNG, because JPEG pixels carry no alpha of their
    // own.
    _swappedToBGRA = _renderFormat == PF::BGRA8888;
    return true;
}

bool Image::initWithTiffData(const unsigned char* data, ssize_t dataLen)
{
    return initWithLibraryDecoder(decodeTiff, data, dataLen);
}

bool Image::initWithWebpData(const unsigned char* data, ssize_t dataLen)
{
    return initWithLibraryDecoder(decodeWebp, data, dataLen);
}

// Works in place on four bytes per pixel with alpha last, so other formats must not get here. It
// does not look at _hasPremultipliedAlpha, and a second run would darken the colours again.
void Image::premultiplyAlpha()
{
    const int64_t pixels = static_cast<int64_t>(_width) * _height;
    unsigned char* p = _data;
    for (int64_t i = 0; i < pixels; ++i, p += 4) {
        // With alpha + 1 the division by 255 becomes a shift by 8, exact at both ends: alpha 255
        // multiplies by 256 and leaves the colour as it is, alpha 0 gives 0. A colour of 200 with
        // alpha 127 becomes 200 * 128 >> 8 = 100.
        const unsigned scale = p[3] + 1u;
        p[0] = static_cast<unsigned char>((p[0] * scale) >> 8);
        p[1] = static_cast<unsigned char>((p[1] * scale) >> 8);
        p[2] = static_cast<unsigned char>((p[2] * scale) >> 8);
    }
    _hasPremultipliedAlpha = true;
}

// Swaps the first and third byte of width x height pixels, which is one level; the PVR v3 reader
// sets the flag only for images with a single level. Clearing the flag at the end keeps a second
// call from swapping back.
void Image::swapToRGBA()
{
    if (!_swappedToBGRA) {
        return;
    }
    const int64_t pixels = static_cast<int64_t>(_width) * _height;
    unsigned char* p = _data;
    for (int64_t i = 0; i < pixels; ++i, p += 4) {
        std::swap(p[0], p[2]);
    }
    _renderFormat = PF::RGBA8888;
    _swappedToBGRA = false;
}

// ---- PVR ------------------------------------------------------------------------

bool Image::initWithPVRData(const unsigned char* data, ssize_t dataLen, const GPUSupport& support)
{
    static const unsigned char kVersion3[] = {'P', 'V', 'R', 3};
    // The v2 tag lies where a v3 header keeps its mipmap count, so data can match both versions.
    // v2 is tried first, and v3 only if the v3 magic is there as well.
    const bool isVersion2 = dataLen >= kPVRHeaderSize && std::memcmp(data + 44, "PVR!", 4) == 0;
    if (isVersion2) {
        if (initWithPVRv2Data(data, dataLen, support)) {
            return true;
        }
        if (std::memcmp(data, kVersion3, 4) != 0) {
            return false;
        }
        // The v3 attempt starts from a clean state. If the v2 reader had adopted the unpacked
        // block, releaseData has returned it to _source, so the data pointer is still valid here.
        reset();
    }
    return initWithPVRv3Data(data, dataLen, support);
}

// Adds the levels one after another from the start of the pixel data, halving the sides down to 1.
// _renderFormat, the size and the data must be set before. With untilDataEnds the data length ends
// the walk, as for v2; otherwise exactly levelLimit levels must be present, as for v3.
bool Image::pvrLevels(int levelLimit, int64_t dataLength, int bpp, bool untilDataEnds)
{
    const PVRBlocks blocks = blocksOfPVRFormat(_renderFormat);
    const bool compressed = isPVRTC(_renderFormat);
    int width = _width;
    int height = _height;
    int64_t offset = 0;
    while (_numberOfMipmaps < levelLimit && (!untilDataEnds || offset < dataLength)) {
        const int64_t blockLength = pvrLevelLength(blocks, width, height, bpp);
        const int64_t remaining = dataLength - offset;
        // PVRTC levels must have their full block length. Uncompressed ones need just their
        // pixels, because blockLength is padded to 2 x 2: a final 1x1 RGBA8888 level with 4 bytes
        // left is accepted, though blockLength says 16, and is recorded with length 4.
        const int64_t required = compressed ? blockLength : static_cast<int64_t>(width) * height * bpp / 8;
        if (remaining < required) {
            return fail("a PVR level is cut short");
        }
        const int64_t length = std::min(blockLength, remaining);
        if (!addMipmap(offset, length)) {
            return false;
        }
        offset += length;
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }
    return true;
}

bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t dataLen, const GPUSupport& support)
{
    if (dataLen < kPVRHeaderSize || std::memcmp(data + 44, "PVR!", 4) != 0) {
        return false;
    }
    // This reader takes nothing about premultiplied alpha from the v2 header, so the image says
    // that it does not know.
    _hasPremultipliedAlphaInfo = false;
    const uint32_t height = readLE32(data + 4);
    const uint32_t width = readLE32(data + 8);
    const uint8_t format = static_cast<uint8_t>(readLE32(data + 16) & 0xFF);
    const uint32_t declaredLength = readLE32(data + 20);

    if (!support.npot && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        return fail("PVR size is not a power of two and the GPU needs one");
    }
    // These are the two PVRTC rows of kPVRv2FormatMap; a PVRTC row added there needs to be added
    // here too.
    if (!support.pvrtc && (format == 0x18 || format == 0x19)) {
        return fail("the GPU does not support PVRTC");
    }
    const PVRv2Row* row = std::find_if(std::begin(kPVRv2FormatMap), std::end(kPVRv2FormatMap),
        [format](const PVRv2Row& r) { return r.format == format; });
    const TexturePixelFormatInfo* info =
        row != std::end(kPVRv2FormatMap) ? findTexturePixelFormatInfo(row->pixelFormat) : nullptr;
    if (info == nullptr) {
        return fail("unsupported PVR v2 pixel format");
    }
    if (row->pixelFormat == PF::BGRA8888 && !support.bgra8888) {
        return fail("the GPU does not support BGRA8888");
    }
    // The header length is already checked, so the subtraction is not negative. The declared
    // length may be shorter than the file: the whole rest is kept, but the levels end at the
    // declared length.
    if (declaredLength == 0 || declaredLength > static_cast<uint64_t>(dataLen - kPVRHeaderSize)) {
        return fail("PVR data length does not match the file");
    }
    if (!setDimensions(width, height) || !adoptOrCopyData(data + kPVRHeaderSize, dataLen - kPVRHeaderSize)) {
        return false;
    }
    _hasPremultipliedAlphaInfo = false;
    _renderFormat = row->pixelFormat;
    // The level count comes from the data: levels are added until declaredLength is used up or the
    // table is full.
    return pvrLevels(kMaxMipmaps, declaredLength, info->bpp, true);
}

bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t dataLen, const GPUSupport& support)
{
    static const unsigned char kVersion[] = {'P', 'V', 'R', 3};
    if (dataLen < kPVRHeaderSize || std::memcmp(data, kVersion, 4) != 0) {
        return fail("not a PVR file");
    }
    const uint32_t flags = readLE32(data + 4);
    const uint64_t pixelFormat = readLE64(data + 8);
    const uint32_t height = readLE32(data + 24);
    const uint32_t width = readLE32(data + 28);
    const uint32_t mipmapCount = readLE32(data + 44);
    const uint32_t metadataLength = readLE32(data + 48);

    if (!support.pvrtc && pixelFormat <= kPVRv3PVRTC4RGBA) {
        return fail("the GPU does not support PVRTC");
    }
    const PVRv3Row* row = std::find_if(std::begin(kPVRv3FormatMap), std::end(kPVRv3FormatMap),
        [pixelFormat](const PVRv3Row& r) { return r.format == pixelFormat; });
    const TexturePixelFormatInfo* info =
        row != std::end(kPVRv3FormatMap) ? findTexturePixelFormatInfo(row->pixelFormat) : nullptr;
    if (info == nullptr) {
        return fail("unsupported PVR v3 pixel format");
    }
    // A caller that prefers BGRA pixels has found that its textures take them; one level
    // of BGRA pixels is otherwise swapped to RGBA at upload, as a PNG's would be.
    if (row->pixelFormat == PF::BGRA8888 && !support.bgra8888 && !_prefersBGRA && mipmapCount > 1) {
        return fail("the GPU does not support BGRA8888");
    }
    // Compared in 64 bits before it is subtracted, so dataLength below cannot become negative. The
    // metadata itself is skipped unread.
    if (metadataLength > static_cast<uint64_t>(dataLen - kPVRHeaderSize)) {
        return fail("PVR metadata longer than the file");
    }
    const int64_t dataLength = dataLen - kPVRHeaderSize - metadataLength;
    if (!setDimensions(width, height) || !adoptOrCopyData(data + kPVRHeaderSize + metadataLength, dataLength)) {
        return false;
    }
    _renderFormat = row->pixelFormat;
    _hasPremultipliedAlpha = (flags & 2) != 0;
    // A count of 0 still means one level, and larger counts are cut to the size of the mipmap
    // table.
    const int levels = static_cast<int>(std::clamp<uint32_t>(mipmapCount, 1, kMaxMipmaps));
    if (!pvrLevels(levels, dataLength, info->bpp, false)) {
        return false;
    }
    // One level of BGRA pixels is what a PNG decoded straight to BGRA gives, and is
    // uploaded the same way: as it stands where BGRA textures are taken, swapped otherwise.
    _swappedToBGRA =
        _renderFormat == PF::BGRA8888 && _numberOfMipmaps == 1 && (_prefersBGRA || !support.bgra8888);
    return true;
}

// ---- ETC1, S3TC, ATC ------------------------------------------------------------

bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen < kPKMHeaderSize || !isValidPKMHeader(data)) {
        return fail("not a PKM file");
    }
    if (!setDimensions(getPKMWidth(data), getPKMHeight(data))) {
        return false;
    }
    if (dataLen - kPKMHeaderSize < etc1EncodedSize(_width, _height)) {
        return fail("ETC1 blocks cut short");
    }
    // ETC1 is decoded to three bytes per pixel whatever the GPU supports, which is why this reader
    // takes no GPUSupport. Rows are packed without padding, so the stride is width x 3.
    if (!allocateData(static_cast<int64_t>(_width) * 3 * _height)) {
        return false;
    }
    if (decodeETC1Image(data + kPKMHeaderSize, _data, _width, _height, 3, _width * 3) != 0) {
        return fail("ETC1 decoding failed");
    }
    _renderFormat = PF::RGB888;
    return true;
}

// Common end of the DDS and KTX readers. The levels must be in file order within one buffer, with
// at least one entry, because the kept data is the span from the first level's start to the last
// one's end.
bool Image::initWithBlockLevels(const BlockLevel* levels, int count, bool keepCompressed,
    TexturePixelFormat compressedFormat, BlockDecoder decoder, int kind)
{
    if (keepCompressed) {
        const unsigned char* first = levels[0].blocks;
        const unsigned char* end = levels[count - 1].blocks + levels[count - 1].length;
        if (!adoptOrCopyData(first, end - first)) {
            return false;
        }
        // Offsets are taken from the block addresses and not summed from the lengths, since KTX
        // has a 4-byte size between levels. For 8x8 and 4x4 levels of 32 and 8 bytes, the second
        // lies at 36 in KTX and at 32 in DDS.
        for (int i = 0; i < count; ++i) {
            if (!addMipmap(levels[i].blocks - first, levels[i].length)) {
                return false;
            }
        }
        _renderFormat = compressedFormat;
        return true;
    }
    // The levels are decoded into one block, end to end at four bytes per pixel. Levels of 8x8 and
    // 4x4 take 256 + 64 = 320 bytes.
    int64_t total = 0;
    for (int i = 0; i < count; ++i) {
        total += static_cast<int64_t>(levels[i].width) * levels[i].height * 4;
    }
    if (!allocateData(total)) {
        return false;
    }
    int64_t offset = 0;
    for (int i = 0; i < count; ++i) {
        const int64_t length = static_cast<int64_t>(levels[i].width) * levels[i].height * 4;
        // Offsets are multiples of 4 into a malloc block, so the words are aligned.
        decoder(levels[i].blocks, reinterpret_cast<uint32_t*>(_data + offset), levels[i].width, levels[i].height, kind);
        if (!addMipmap(offset, length)) {
            return false;
        }
        offset += length;
    }
    _renderFormat = PF::RGBA8888;
    return true;
}

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen, const GPUSupport& support)
{
    if (dataLen < kDDSHeaderSize) {
        return fail("DDS header cut short");
    }
    S3TCDecodeFlag flag = S3TCDecodeFlag::DXT1;
    PF format = PF::NONE;
    if (!dxtKind(readLE32(data + 84), &flag, &format)) {
        return fail("DDS pixel format is not DXT1, DXT3 or DXT5");
    }
    // DDS stores the height before the width, so the offsets look swapped next to the argument
    // order.
    if (!setDimensions(readLE32(data + 16), readLE32(data + 12))) {
        return false;
    }
    const int64_t blockBytes = flag == S3TCDecodeFlag::DXT1 ? 8 : 16;
    const int count = blockLevelCount(readLE32(data + 28), _width, _height);
    BlockLevel levels[kMaxMipmaps];
    int64_t offset = kDDSHeaderSize;
    int width = _width;
    int height = _height;
    for (int i = 0; i < count; ++i) {
        // Partly filled blocks are stored whole: a 6x6 DXT1 level has 2 x 2 blocks of 8 bytes, 32
        // in total. The offset cannot exceed dataLen here, as each earlier level was checked
        // before it was added.
        const int64_t length = blockBytes * blocksOf(width) * blocksOf(height);
        if (length > dataLen - offset) {
            return fail("DDS level cut short");
        }
        levels[i] = BlockLevel{data + offset, length, width, height};
        offset += length;
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }
    // initWithBlockLevels passes the flag through as a plain int so that it can serve both
    // formats; the lambda turns it back into the enum of its decoder.
    const BlockDecoder decoder = [](const unsigned char* blocks, uint32_t* out, int w, int h, int kind) {
        decodeS3TC(blocks, out, w, h, static_cast<S3TCDecodeFlag>(kind));
    };
    return initWithBlockLevels(levels, count, support.s3tc, format, decoder, static_cast<int>(flag));
}

bool Image::initWithATITCData(const unsigned char* data, ssize_t dataLen, const GPUSupport& support)
{
    if (dataLen < kKTXHeaderSize) {
        return fail("KTX header cut short");
    }
    ATITCDecodeFlag flag = ATITCDecodeFlag::ATC_RGB;
    PF format = PF::NONE;
    if (!atcKind(readLE32(data + 28), &flag, &format)) {
        return fail("KTX internal format is not an ATC format");
    }
    if (!setDimensions(readLE32(data + 36), readLE32(data + 40))) {
        return false;
    }
    const int64_t blockBytes = flag == ATITCDecodeFlag::ATC_RGB ? 8 : 16;
    const int count = blockLevelCount(readLE32(data + 56), _width, _height);
    BlockLevel levels[kMaxMipmaps];
    // Each level is preceded by its 4-byte image size.
    int64_t offset = kKTXHeaderSize + static_cast<int64_t>(readLE32(data + 60));
    int width = _width;
    int height = _height;
    for (int i = 0; i < count; ++i) {
        const int64_t length = blockBytes * blocksOf(width) * blocksOf(height);
        // The first offset includes a 32-bit length from the file and may lie past the end, so
        // that is tested before the subtraction. The 4 stands for the size field in front of the
        // level.
        if (offset > dataLen || 4 + length > dataLen - offset) {
            return fail("KTX level cut short");
        }
        // The stored size is stepped over, not read; the length follows from the level's sides.
        offset += 4;
        levels[i] = BlockLevel{data + offset, length, width, height};
        offset += length;
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }
    const BlockDecoder decoder = [](const unsigned char* blocks, uint32_t* out, int w, int h, int kind) {
        decodeATITC(blocks, out, w, h, static_cast<ATITCDecodeFlag>(kind));
    };
    return initWithBlockLevels(levels, count, support.atitc, format, decoder, static_cast<int>(flag));
}

// ---- TGA ------------------------------------------------------------------------

namespace {

// TGA's 16-bit pixels are A1R5G5B5; GL's RGB5A1 keeps alpha in the lowest bit.
void convertTGA16ToRGB5A1(unsigned char* data, int64_t pixels)
{
    // The mask drops alpha before the shift, and alpha then returns as the lowest bit: opaque red
    // 0xFC00 becomes (0x7C00 << 1) | 1 = 0xF801. The input bytes are read low byte first, while
    // the result is written in the host's order.
    for (int64_t i = 0; i < pixels; ++i) {
        unsigned char* p = data + 2 * i;
        const uint16_t argb = static_cast<uint16_t>(p[0] | (p[1] << 8));
        const uint16_t rgba = static_cast<uint16_t>(((argb & 0x7FFF) << 1) | (argb >> 15));
        std::memcpy(p, &rgba, 2);
    }
}

} // namespace

bool Image::tgaSidesFit(const unsigned char* data, ssize_t dataLen)
{
    // The sides come from the header, as the other formats' do: checked before any pixel
    // is allocated or decoded.
    TGAImage header;
    if (!loadTGAHeader(data, dataLen, &header) || (header.type != 2 && header.type != 3 && header.type != 10)) {
        return true; // not a TGA this reader decodes: it says so itself
    }
    // Taken as unsigned 16-bit values, so a side of 40000 held in a signed short as -25536 is
    // still compared as 40000.
    const int width = static_cast<uint16_t>(header.width);
    const int height = static_cast<uint16_t>(header.height);
    if (width <= _largestSide && height <= _largestSide) {
        return true;
    }
    char why[96];
    std::snprintf(why, sizeof why, "TGA header declares %dx%d pixels, more than %d a side", width, height, _largestSide);
    return fail(why);
}

// Types 2 and 10 are true colour and type 3 is grey; together with the pixel depth they select the
// format, and other combinations are refused. The pixel block is taken out of tgaData, which the
// caller still owns.
bool Image::initWithTGAData(TGAImage* tgaData)
{
    const bool trueColour = tgaData->type == 2 || tgaData->type == 10;
    PF format = PF::NONE;
    if (trueColour && tgaData->pixelDepth == 32) {
        format = PF::RGBA8888;
    } else if (trueColour && tgaData->pixelDepth == 24) {
        format = PF::RGB888;
    } else if (trueColour && tgaData->pixelDepth == 16) {
        format = PF::RGB5A1;
    } else if (tgaData->type == 3 && tgaData->pixelDepth == 8) {
        format = PF::I8;
    } else {
        return fail("unsupported TGA pixel depth");
    }
    if (tgaData->imageData == nullptr || !setDimensions(tgaData->width, tgaData->height)) {
        return fail("TGA without pixels");
    }
    // The loader gives rows bottom first; images keep the top row first.
    flipTGAImage(tgaData);
    releaseData();
    _storage.reset(tgaData->takeImageData());
    _data = _storage.get();
    _dataLen = static_cast<int64_t>(_width) * _height * (tgaData->pixelDepth / 8);
    // The other depths are stored as the loader gives them. This one is rearranged in place, so it
    // has to wait until _data points at the pixels.
    if (format == PF::RGB5A1) {
        convertTGA16ToRGB5A1(_data, static_cast<int64_t>(_width) * _height);
    }
    _renderFormat = format;
    // Replaces the UNKNOWN that detectFormat gave, now that the data has proved to be a TGA.
    _fileType = Format::TGA;
    _hasPremultipliedAlpha = false;
    return true;
}

} // namespace engine
