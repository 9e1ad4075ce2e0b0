/*
 * Reads true-colour, grey and run-length TGA files from memory into a TGAImage. loadTGABuffer
 * parses the header, rejects unsupported types and sizes, checks the data against the announced
 * pixels, and only then allocates. One of two loaders fills the buffer, swapping blue and red on
 * the way, and top-origin images are flipped last. Failures are reported through the status of the
 * returned record, which owns its pixels until takeImageData is called.
 */
#include "engine/platform/TGALoader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {

namespace {

constexpr int64_t kHeaderSize = 18;

int readLE16(const uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

int64_t bytesPerPixel(const TGAImage* info)
{
    // Depths below 8 give 0, which makes the byte count 0 and so has the image refused in
    // loadTGABuffer.
    return info->pixelDepth / 8;
}

int64_t imageByteCount(const TGAImage* info)
{
    return static_cast<int64_t>(info->width) * info->height * bytesPerPixel(info);
}

// The file stores blue-green-red; pixels of 24 bits and more become red-green-blue.
void swapRedBlue(uint8_t* pixel, const TGAImage* info)
{
    if (info->pixelDepth >= 24) {
        std::swap(pixel[0], pixel[2]);
    }
}

// Pixels start after the image-identification field and the colour map, when present.
int64_t pixelDataOffset(const uint8_t* buffer)
{
    const int64_t idLength = buffer[0];
    const bool hasColourMap = buffer[1] == 1;
    const int64_t mapEntries = readLE16(buffer + 5);
    const int64_t mapEntryBits = buffer[7];
    // Entry sizes round up to whole bytes: 256 entries of 15 bits take 512 bytes.
    const int64_t mapBytes = hasColourMap ? mapEntries * ((mapEntryBits + 7) / 8) : 0;
    return kHeaderSize + idLength + mapBytes;
}

// A packet byte of 0x82 repeats the next pixel 3 times, while 0x02 announces 3 separate pixels. If
// the stream ends early the function just returns, and the remaining pixels keep the zeros they
// were allocated with. A packet reaching past the last pixel is cut by the loop's bound.
void loadRunLengthImageData(const uint8_t* buffer, int64_t bufSize, int64_t offset, TGAImage* info)
{
    const int64_t pixelBytes = bytesPerPixel(info);
    const int64_t total = static_cast<int64_t>(info->width) * info->height;
    uint8_t* out = info->imageData;
    int64_t position = offset;
    int64_t remainingInPacket = 0;
    bool runPacket = false;
    const uint8_t* runPixel = nullptr;

    for (int64_t i = 0; i < total; ++i) {
        if (remainingInPacket == 0) {
            if (position >= bufSize) {
                return;
            }
            const uint8_t packet = buffer[position++];
            runPacket = (packet & 0x80) != 0;
            remainingInPacket = (packet & 0x7F) + 1;
            // Null marks that the pixel of a new run has yet to be read.
            runPixel = nullptr;
        }
        if (!runPacket || runPixel == nullptr) {
            if (bufSize - position < pixelBytes) {
                return;
            }
            std::memcpy(out, buffer + position, pixelBytes);
            swapRedBlue(out, info);
            position += pixelBytes;
            // Points at the output, already swapped, so the repeats are copied without swapping
            // again.
            runPixel = out;
        } else {
            std::memcpy(out, runPixel, pixelBytes);
        }
        out += pixelBytes;
        --remainingInPacket;
    }
}

// Whether the bytes after the header can describe the image: plain data must be all
// there; a run-length stream, whose rest may be missing, cannot describe more than 128
// pixels per byte. Checked before the pixels are allocated, so a short file cannot ask
// for gigabytes.
bool canHoldPixels(const TGAImage* info, int64_t available)
{
    if (available < 0) {
        return false;
    }
    if (info->type == 10) {
        return static_cast<int64_t>(info->width) * info->height <= available * 128;
    }
    return available >= imageByteCount(info);
}

void freeImageData(TGAImage* info)
{
    // The pointer is cleared so that the destructor does not free the pixels again.
    std::free(info->imageData);
    info->imageData = nullptr;
}

} // namespace

TGAImage::~TGAImage()
{
    std::free(imageData);
}

// After this the record holds null, so its destructor frees nothing and a second call returns
// null.
uint8_t* TGAImage::takeImageData()
{
    uint8_t* data = imageData;
    imageData = nullptr;
    return data;
}

bool loadTGAHeader(const uint8_t* buffer, int64_t bufSize, TGAImage* info)
{
    if (bufSize < kHeaderSize) {
        info->status = TGAImage::ERROR_MEMORY;
        return false;
    }
    info->type = buffer[2];
    // Sides above 32767 turn negative in the cast and are refused later as a bad size.
    info->width = static_cast<int16_t>(readLE16(buffer + 12));
    info->height = static_cast<int16_t>(readLE16(buffer + 14));
    info->pixelDepth = buffer[16];
    // Bit 5 set means that the file stores its top row first.
    info->flipped = (buffer[17] & 0x20) ? 1 : 0;
    return true;
}

// imageData must already have room for the whole image.
bool loadTGAImageData(const uint8_t* buffer, int64_t bufSize, int64_t offset, TGAImage* info)
{
    const int64_t byteCount = imageByteCount(info);
    if (offset > bufSize || bufSize - offset < byteCount) {
        info->status = TGAImage::ERROR_READING_FILE;
        return false;
    }
    std::memcpy(info->imageData, buffer + offset, byteCount);
    const int64_t pixelBytes = bytesPerPixel(info);
    if (info->pixelDepth >= 24) {
        for (int64_t i = 0; i < byteCount; i += pixelBytes) {
            swapRedBlue(info->imageData + i, info);
        }
    }
    return true;
}

void flipTGAImage(TGAImage* info)
{
    const int64_t rowBytes = static_cast<int64_t>(info->width) * bytesPerPixel(info);
    std::vector<uint8_t> row(rowBytes);
    // With an odd height the middle row stays put: 5 rows swap 0 with 4 and 1 with 3.
    for (int k = 0; k < info->height / 2; ++k) {
        uint8_t* top = info->imageData + k * rowBytes;
        uint8_t* bottom = info->imageData + (info->height - 1 - k) * rowBytes;
        std::memcpy(row.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row.data(), rowBytes);
    }
    info->flipped = 0;
}

std::unique_ptr<TGAImage> loadTGABuffer(const uint8_t* buffer, int64_t size)
{
    if (buffer == nullptr) {
        return nullptr;
    }
    auto info = std::make_unique<TGAImage>();
    if (!loadTGAHeader(buffer, size, info.get())) {
        return info;
    }
    if (info->type == 1) {
        info->status = TGAImage::ERROR_INDEXED_COLOR;
        return info;
    }
    if (info->type != 2 && info->type != 3 && info->type != 10) {
        info->status = TGAImage::ERROR_COMPRESSED_FILE;
        return info;
    }
    const int64_t byteCount = imageByteCount(info.get());
    if (info->width <= 0 || info->height <= 0 || byteCount <= 0) {
        info->status = TGAImage::ERROR_MEMORY;
        return info;
    }
    const int64_t offset = pixelDataOffset(buffer);
    // The difference is negative when the header announces more than the file holds, which
    // canHoldPixels rejects.
    if (!canHoldPixels(info.get(), size - offset)) {
        info->status = TGAImage::ERROR_READING_FILE;
        return info;
    }
    // Zeroed memory matters for run-length files, whose missing pixels are never written.
    info->imageData = static_cast<uint8_t*>(std::calloc(1, byteCount));
    if (info->imageData == nullptr) {
        info->status = TGAImage::ERROR_MEMORY;
        return info;
    }
    // A truncated run-length stream still ends with status OK, unlike plain data.
    if (info->type == 10) {
        loadRunLengthImageData(buffer, size, offset, info.get());
    } else if (!loadTGAImageData(buffer, size, offset, info.get())) {
        freeImageData(info.get());
        return info;
    }
    info->status = TGAImage::OK;
    if (info->flipped) {
        flipTGAImage(info.get());
    }
    return info;
}

} // namespace engine
