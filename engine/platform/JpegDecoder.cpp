#include "engine/platform/ImageDecoders.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports fatal errors through error_exit, which jumps back here. Only C frames
// and the plain callbacks below lie between, and this function holds its resources in
// plain (volatile) pointers, so no destructor is ever skipped.

namespace engine {

namespace {

// Working memory libjpeg may take for one image (progressive files keep all coefficients).
constexpr long kMaxLibraryMemory = 512L * 1024 * 1024;
// Pixels one byte of a JPEG stream can describe at most (see the check in decodeJpeg).
constexpr uint64_t kMaxPixelsPerByte = 512;
// Scans of a progressive image: encoders write 6 to 18 (60 at most for ten components);
// each costs a pass over the image's coefficients, so thousands of scans in a megabyte
// keep the decoder busy for minutes.
constexpr int kMaxScans = 64;

struct JpegErrorContext {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char* message;
    bool truncated;
};

// Ends the decoding (as an error does) once libjpeg meets a scan past kMaxScans.
void limitScans(j_common_ptr info)
{
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number <= kMaxScans) {
        return;
    }
    auto* context = reinterpret_cast<JpegErrorContext*>(info->err);
    std::snprintf(context->message, kDecoderMessageLength, "progressive JPEG with more than %d scans", kMaxScans);
    std::longjmp(context->jump, 1);
}

// Start-of-scan markers in the stream. Entropy-coded data never holds the bytes FF DA
// (an FF there is followed by 00 or a restart number), so each is a scan, or, at worst, a
// byte pair inside a marker's own data: the count is never below the scans.
int scanMarkers(const unsigned char* data, int64_t length)
{
    int count = 0;
    for (int64_t i = 0; i + 1 < length && count <= kMaxScans; ++i) {
        count += data[i] == 0xFF && data[i + 1] == 0xDA ? 1 : 0;
    }
    return count;
}

void jpegErrorExit(j_common_ptr info)
{
    auto* context = reinterpret_cast<JpegErrorContext*>(info->err);
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    std::snprintf(context->message, kDecoderMessageLength, "libjpeg: %.180s", text);
    std::longjmp(context->jump, 1);
}

// Warnings are not printed; the end of the data before the end of the image is an
// error, since libjpeg would fill the missing rows with grey.
void jpegEmitMessage(j_common_ptr info, int level)
{
    if (level >= 0) {
        return;
    }
    auto* context = reinterpret_cast<JpegErrorContext*>(info->err);
    info->err->num_warnings++;
    if (info->err->msg_code == JWRN_JPEG_EOF) {
        context->truncated = true;
    }
}

} // namespace

bool decodeJpeg(const unsigned char* data, int64_t length, int maxDimension, DecodedPixels& out, char* message,
    bool bgra)
{
    if (data == nullptr || length <= 0) {
        std::snprintf(message, kDecoderMessageLength, "empty JPEG stream");
        return false;
    }
    jpeg_decompress_struct info;
    JpegErrorContext errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    errors.manager.emit_message = jpegEmitMessage;
    errors.message = message;
    errors.truncated = false;
    unsigned char* volatile pixels = nullptr;

    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_progress_mgr progress{};
    progress.progress_monitor = limitScans;
    info.progress = &progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    if (!sidesFit("JPEG", info.image_width, info.image_height, maxDimension, message)) {
        longjmp(errors.jump, 1);
    }
    // Checked before libjpeg or this function allocates for the image: a Huffman-coded
    // stream spends at least a bit on each 8x8 block of its densest component, so one
    // byte describes at most 512 pixels. (An arithmetic-coded flat image can do better;
    // one that small is refused as well.)
    if (!streamCanFill(static_cast<uint64_t>(info.image_width) * info.image_height, static_cast<uint64_t>(length),
            kMaxPixelsPerByte)) {
        std::snprintf(message, kDecoderMessageLength, "JPEG of %ux%u pixels is larger than its %lld bytes can describe",
            info.image_width, info.image_height, static_cast<long long>(length));
        longjmp(errors.jump, 1);
    }
    // The scans are counted before any is decoded, so a stream of too many is refused at
    // once; the progress monitor holds the decoding to the same bound.
    if (jpeg_has_multiple_scans(&info) && scanMarkers(data, length) > kMaxScans) {
        std::snprintf(message, kDecoderMessageLength, "progressive JPEG with more than %d scans", kMaxScans);
        longjmp(errors.jump, 1);
    }
    info.mem->max_memory_to_use = kMaxLibraryMemory;
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    info.out_color_space = grey ? JCS_GRAYSCALE : (bgra ? JCS_EXT_BGRA : JCS_RGB);
    jpeg_start_decompress(&info);

    const JDIMENSION width = info.output_width;
    const JDIMENSION height = info.output_height;
    const int components = info.output_components;
    if (width == 0 || height == 0 || width > static_cast<JDIMENSION>(maxDimension)
        || height > static_cast<JDIMENSION>(maxDimension)) {
        std::snprintf(message, kDecoderMessageLength, "JPEG of %ux%u pixels is too large", width, height);
        longjmp(errors.jump, 1);
    }
    if (components != (grey ? 1 : (bgra ? 4 : 3))) {
        std::snprintf(message, kDecoderMessageLength, "JPEG with %d components", components);
        longjmp(errors.jump, 1);
    }
    const size_t rowBytes = static_cast<size_t>(width) * components;
    pixels = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    if (pixels == nullptr) {
        std::snprintf(message, kDecoderMessageLength, "out of memory");
        longjmp(errors.jump, 1);
    }
    while (info.output_scanline < height && !errors.truncated) {
        JSAMPROW row = pixels + info.output_scanline * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    if (errors.truncated) {
        std::snprintf(message, kDecoderMessageLength, "libjpeg: the data ends before the image");
        longjmp(errors.jump, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);

    out.data.reset(pixels);
    out.length = static_cast<int64_t>(rowBytes * height);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.format = grey ? TexturePixelFormat::I8 : (bgra ? TexturePixelFormat::BGRA8888 : TexturePixelFormat::RGB888);
    out.premultiplied = false;
    return true;
}

} // namespace engine
