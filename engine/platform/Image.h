#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

#include "engine/core/Ref.h"
#include "engine/platform/TexturePixelFormat.h"

namespace engine {

class ByteBuffer;
struct TGAImage;
struct DecodedPixels;

// A decoded image: pixels (or compressed levels) ready for a texture upload.
// Rows are top row first for every format.
class Image : public Ref {
public:
    enum class Format {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        RAW_DATA = 9,
        UNKNOWN = 10,
    };

    // What the GPU takes directly. Compressed levels are kept for the GPU when it
    // supports them, and decoded in software (or refused) when it does not.
    struct GPUSupport {
        bool npot = false;
        bool pvrtc = false;
        bool s3tc = false;
        bool atitc = false;
        bool bgra8888 = false;
        // The renderer's GL_MAX_TEXTURE_SIZE; 0 when unknown (no context yet).
        int maxTextureSize = 0;
    };

    static constexpr int kMaxMipmaps = 16;
    // Larger images are refused from their header, before any pixel is decoded: no
    // texture could hold them (every picture of the bundle is far smaller).
    static constexpr int kMaxDimension = 8192;
    // The longest side taken with that GPU: kMaxDimension, or its largest texture side
    // when that is smaller.
    static int largestSide(const GPUSupport& support);

    Image();
    ~Image() override;

    // Image file by name (resolved through the file utilities).
    bool initWithImageFile(const std::string& path);
    // Image file by full path, without the lookup; safe on a loader thread.
    bool initWithImageFileThreadSafe(const std::string& fullpath);
    // A whole file's bytes; gzip and TXZ containers are unpacked first. The decoding
    // choices follow the GPU facts of the engine configuration.
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);
    // The same with the decoding choices given by the caller (tools, tests).
    bool initWithImageData(const unsigned char* data, ssize_t dataLen, const GPUSupport& support);
    // Copies width x height RGBA8888 pixels; dataLen must cover them.
    bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int bitsPerComponent,
        bool preMulti = false);

    static Format detectFormat(const unsigned char* data, ssize_t dataLen);

    // Asks that 8-bit RGBA pixels decoded from a PNG, and colour JPEGs (opaque), be
    // given in BGRA order (render format BGRA8888, isSwappedToBGRA()), and that a
    // one-level BGRA8888 PVR v3 file be taken as such pixels, as a BGRA
    // texture stores them: the upload then needs no copy. Set before an init; other
    // images are unchanged.
    void setPrefersBGRA(bool prefers) { _prefersBGRA = prefers; }
    // The GPU facts to decode for, taken on the thread that owns the configuration before
    // the image is decoded on another: the configuration is not for other threads.
    void setGPUSupport(const GPUSupport& support) { _givenSupport = support; }
    // RGBA8888 pixels held in BGRA order on request (premultiplied as RGBA would be).
    bool isSwappedToBGRA() const { return _swappedToBGRA; }
    // Puts swapped pixels back into RGBA order (render format RGBA8888).
    void swapToRGBA();
    // The engine configuration's view of the GPU.
    static GPUSupport currentGPUSupport();

    unsigned char* getData() const { return _data; }
    ssize_t getDataLen() const { return _dataLen; }
    Format getFileType() const { return _fileType; }
    TexturePixelFormat getRenderFormat() const { return _renderFormat; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    const MipmapInfo* getMipmaps() const { return _mipmaps; }
    bool hasPremultipliedAlphaInfo() const { return _hasPremultipliedAlphaInfo; }
    bool isPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }
    bool isCompressed() const;

protected:
    bool decode(const unsigned char* data, ssize_t dataLen, const GPUSupport& support);

    bool initWithPngData(const unsigned char* data, ssize_t dataLen);
    bool initWithJpgData(const unsigned char* data, ssize_t dataLen);
    bool initWithTiffData(const unsigned char* data, ssize_t dataLen);
    bool initWithWebpData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRData(const unsigned char* data, ssize_t dataLen, const GPUSupport& support);
    bool initWithPVRv2Data(const unsigned char* data, ssize_t dataLen, const GPUSupport& support);
    bool initWithPVRv3Data(const unsigned char* data, ssize_t dataLen, const GPUSupport& support);
    bool initWithETCData(const unsigned char* data, ssize_t dataLen);
    bool initWithS3TCData(const unsigned char* data, ssize_t dataLen, const GPUSupport& support);
    bool initWithATITCData(const unsigned char* data, ssize_t dataLen, const GPUSupport& support);
    bool initWithTGAData(TGAImage* tgaData);
    // False (logged) for a TGA whose header declares a side past the largest.
    bool tgaSidesFit(const unsigned char* data, ssize_t dataLen);

    // Multiplies red, green and blue of RGBA8888 data by alpha.
    void premultiplyAlpha();

private:
    using LibraryDecoder = bool (*)(const unsigned char*, int64_t, int, DecodedPixels&, char*);

    bool initWithFileBytes(const ByteBuffer& bytes);
    bool initWithLibraryDecoder(LibraryDecoder decoder, const unsigned char* data, ssize_t dataLen);
    // Takes what a library decoder gave, or fails with its message.
    bool takeDecoded(bool decoded, DecodedPixels& pixels, const char* message);
    void reset();
    // Logs why the image at hand cannot be decoded, releases its data and gives false.
    bool fail(const char* why);
    // Allocates data of the given size; false (with a log line) when that is not possible.
    bool allocateData(int64_t size);
    bool copyData(const unsigned char* bytes, int64_t size);
    // Takes over the unpacked container when the bytes lie in it (aligned), copies otherwise.
    bool adoptOrCopyData(const unsigned char* bytes, int64_t size);
    // Frees the pixels; a container taken over during a decode goes back to be tried again.
    void releaseData();
    bool setDimensions(int64_t width, int64_t height);
    // Appends a level of the given length at offset into data; false past the array.
    bool addMipmap(int64_t offset, int64_t length);
    // Levels of the PVR data at hand: levelLimit levels, or (untilDataEnds) as many as
    // the data length holds, at most levelLimit.
    bool pvrLevels(int levelLimit, int64_t dataLength, int bpp, bool untilDataEnds);

    struct BlockLevel {
        const unsigned char* blocks;
        int64_t length;
        int width;
        int height;
    };
    using BlockDecoder = void (*)(const unsigned char* blocks, uint32_t* out, int width, int height, int kind);
    // Keeps the levels' blocks for the GPU, or decodes each to RGBA8888.
    bool initWithBlockLevels(const BlockLevel* levels, int count, bool keepCompressed,
        TexturePixelFormat compressedFormat, BlockDecoder decoder, int kind);

    struct FreeBlock {
        void operator()(unsigned char* block) const { std::free(block); }
    };
    using Block = std::unique_ptr<unsigned char, FreeBlock>;

    // The allocation the pixels live in; _data may point past a file header inside it.
    Block _storage;
    // An unpacked container while it is being decoded, and its length.
    Block _source;
    int64_t _sourceLength = 0;
    bool _storageIsSource = false;
    unsigned char* _data = nullptr;
    ssize_t _dataLen = 0;
    int _width = 0;
    int _height = 0;
    Format _fileType = Format::UNKNOWN;
    TexturePixelFormat _renderFormat = TexturePixelFormat::NONE;
    bool _hasPremultipliedAlpha = false;
    MipmapInfo _mipmaps[kMaxMipmaps];
    int _numberOfMipmaps = 0;
    bool _hasPremultipliedAlphaInfo = true;
    bool _prefersBGRA = false;
    std::optional<GPUSupport> _givenSupport;
    bool _swappedToBGRA = false;
    // The longest side the decoding at hand takes.
    int _largestSide = kMaxDimension;
    std::string _filePath;
};

} // namespace engine
