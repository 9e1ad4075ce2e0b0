#pragma once

#include <cstdint>
#include <memory>

namespace engine {

// A TGA file read into memory. Rows are bottom row first whatever the file's origin.
struct TGAImage {
    enum Status : int32_t {
        OK = 0,
        ERROR_READING_FILE = 2,   // pixel data shorter than announced
        ERROR_INDEXED_COLOR = 3,  // colour-mapped image (type 1)
        ERROR_MEMORY = 4,         // header too short, bad size or out of memory
        ERROR_COMPRESSED_FILE = 5 // any other unsupported image type
    };

    int32_t status = OK;
    uint8_t type = 0;       // 2 true colour, 3 grey, 10 run-length true colour
    uint8_t pixelDepth = 0; // bits per pixel
    int16_t width = 0;
    int16_t height = 0;
    uint8_t* imageData = nullptr; // malloc'd, width x height x pixelDepth / 8 bytes
    int32_t flipped = 0;          // top-left origin; cleared once the rows are reversed

    TGAImage() = default;
    ~TGAImage();
    TGAImage(const TGAImage&) = delete;
    TGAImage& operator=(const TGAImage&) = delete;

    // Hands the pixels over to the caller, who frees them with free.
    uint8_t* takeImageData();
};

// Reads the 18-byte header into the record; false (status ERROR_MEMORY) when too short.
bool loadTGAHeader(const uint8_t* buffer, int64_t bufSize, TGAImage* info);
// Plain pixel data of types 2 and 3, from offset; false (status set) when too short.
bool loadTGAImageData(const uint8_t* buffer, int64_t bufSize, int64_t offset, TGAImage* info);
// Reverses the order of the rows and clears the flipped flag.
void flipTGAImage(TGAImage* info);

// Reads a TGA file; null only for null bytes. The pixels of a record whose status is not
// OK are not set.
std::unique_ptr<TGAImage> loadTGABuffer(const uint8_t* buffer, int64_t size);

} // namespace engine
