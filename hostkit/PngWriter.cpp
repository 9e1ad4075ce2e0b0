/*
 * Writes an RGBA pixel buffer to a PNG file through libpng and reports success only after the file
 * has been flushed and closed. The size is checked before the file is opened, so a refused call
 * leaves an existing file as it was. The libpng calls sit in a function of their own, and the
 * failing step leaves its reason in a buffer that the final log line prints.
 */
#include "hostkit/PngWriter.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "hostkit/HostLog.h"

namespace hostkit {

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// libpng's message goes to the caller's log line instead of standard error.
void onPngError(png_structp png, png_const_charp message)
{
    // The error pointer is the reason buffer given to png_create_write_struct; the limit of 128
    // must match its size in writePng.
    auto* reason = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(reason, 128, "libpng: %s", message);
    // libpng requires that an error handler does not return, so control jumps back to the setjmp
    // in writeRows.
    png_longjmp(png, 1);
}

// Keeps libpng's error path (longjmp) out of frames that own C++ objects.
bool writeRows(FILE* file, int width, int height, png_bytep* rows, char* reason)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, reason, onPngError, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Must come before the first call that writes. Both pointers are set before it and unchanged
    // until they are destroyed, so they still hold their values after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Writes everything still buffered and closes the file; a full disk often shows only here.
bool finishFile(std::unique_ptr<FILE, FileCloser> file, char* reason, size_t reasonSize)
{
    const bool flushed = std::fflush(file.get()) == 0 && std::ferror(file.get()) == 0;
    // Saved before fclose can overwrite errno; a close error is reported only when the flush
    // succeeded.
    int error = errno;
    const bool closed = std::fclose(file.release()) == 0;
    if (flushed && !closed) {
        error = errno;
    }
    if (!flushed || !closed) {
        std::snprintf(reason, reasonSize, "%s", std::strerror(error));
        return false;
    }
    return true;
}

} // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    // Four bytes a pixel: 2x3 needs exactly 24. The cast makes the product size_t, not int.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        hostkit::log("hostkit: refused PNG %s: %dx%d with %zu bytes", path.c_str(), width, height, rgba.size());
        return false;
    }
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        hostkit::log("hostkit: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // Only a regular file is removed when the write fails: never a device such as /dev/full.
    struct stat target {};
    const bool regular = fstat(fileno(file.get()), &target) == 0 && S_ISREG(target.st_mode);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Rows are packed without padding: at width 2, row 2 starts at byte 16.
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * width * 4);
    }
    char reason[128] = "libpng failed";
    // The file is handed over only after writeRows succeeds; otherwise it is still owned here and
    // the reset below closes it before removal.
    const bool written = writeRows(file.get(), width, height, rows.data(), reason)
        && finishFile(std::move(file), reason, sizeof(reason));
    if (!written) {
        file.reset();
        if (regular) {
            std::remove(path.c_str());
        }
        hostkit::log("hostkit: cannot write %s: %s%s", path.c_str(), reason,
            regular ? "; the partial file was removed" : "");
    }
    return written;
}

} // namespace hostkit
