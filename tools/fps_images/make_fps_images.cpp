// Draws the digit strip of the Director's statistics display and writes it as a C++
// source holding the PNG bytes: one row of 12 x 32 cells with the characters from "."
// (46) to "z" (122) in code order, white with a dark rim so the figures read on any
// scene. Every glyph's ink stays within 22 rows of its cell (the labels are stacked 22
// points apart) and the cell's bottom row stays clear (bytes outside the strip sample
// it). Run tools/fps_images/run.sh after changing this file; the output is reproducible.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kCellWidth = 12;
constexpr int kCellHeight = 32;
constexpr int kFirst = 46;
constexpr int kLast = 122;
constexpr int kPixelSize = 20;
constexpr int kBaseline = 24;    // rows from the cell's top
constexpr int kMaxInkWidth = 10; // leaves a column on each side for the rim

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> coverage;
    unsigned char& at(int x, int y) { return coverage[static_cast<size_t>(y) * width + x]; }
};

bool drawCharacter(FT_Face face, int code, int cell, Canvas& canvas)
{
    FT_Set_Transform(face, nullptr, nullptr);
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) {
        return false;
    }
    if (static_cast<int>(face->glyph->bitmap.width) > kMaxInkWidth) {
        // Squeezed sideways into the cell.
        FT_Matrix squeeze{static_cast<FT_Fixed>(0x10000L * kMaxInkWidth / face->glyph->bitmap.width), 0, 0, 0x10000L};
        FT_Set_Transform(face, &squeeze, nullptr);
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) {
            return false;
        }
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int left = cell * kCellWidth + (kCellWidth - static_cast<int>(bitmap.width)) / 2;
    const int top = kBaseline - face->glyph->bitmap_top;
    for (int y = 0; y < static_cast<int>(bitmap.rows); ++y) {
        for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
            const int cx = left + x;
            const int cy = top + y;
            if (cx < cell * kCellWidth || cx >= (cell + 1) * kCellWidth || cy < 1 || cy >= kCellHeight - 2) {
                continue;
            }
            canvas.at(cx, cy) = bitmap.buffer[y * bitmap.pitch + x];
        }
    }
    return true;
}

// White glyphs over a dark rim one pixel wide, as straight-alpha RGBA.
std::vector<unsigned char> colour(Canvas& glyphs)
{
    std::vector<unsigned char> rgba(static_cast<size_t>(glyphs.width) * glyphs.height * 4, 0);
    for (int y = 0; y < glyphs.height; ++y) {
        for (int x = 0; x < glyphs.width; ++x) {
            int rim = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < glyphs.width && ny < glyphs.height
                        && nx / kCellWidth == x / kCellWidth) {
                        rim = std::max(rim, static_cast<int>(glyphs.at(nx, ny)));
                    }
                }
            }
            rim = rim * 200 / 255;
            const int glyph = glyphs.at(x, y);
            const int alpha = glyph + rim * (255 - glyph) / 255;
            unsigned char* pixel = &rgba[(static_cast<size_t>(y) * glyphs.width + x) * 4];
            const int white = alpha == 0 ? 0 : glyph * 255 / alpha;
            pixel[0] = pixel[1] = pixel[2] = static_cast<unsigned char>(white);
            pixel[3] = static_cast<unsigned char>(alpha);
        }
    }
    return rgba;
}

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

bool encodePng(const std::vector<unsigned char>& rgba, int width, int height, std::vector<unsigned char>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<size_t>(y) * width * 4]));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writeSource(const std::vector<unsigned char>& png, const char* path)
{
    FILE* out = std::fopen(path, "w");
    if (out == nullptr) {
        return false;
    }
    std::fprintf(out,
        "// Generated by tools/fps_images/make_fps_images.cpp from the game font; do not edit.\n"
        "// clang-format off\n"
        "#include \"engine/core/StatsImage.h\"\n\nnamespace engine {\n\nconst unsigned char kStatsImagePng[] = {");
    for (size_t i = 0; i < png.size(); ++i) {
        std::fprintf(out, "%s%u,", i % 20 == 0 ? "\n    " : " ", png[i]);
    }
    std::fprintf(out, "\n};\n\nconst size_t kStatsImagePngSize = sizeof(kStatsImagePng);\n\n} // namespace engine\n");
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FONT OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0
        || FT_Set_Pixel_Sizes(face, 0, kPixelSize) != 0) {
        std::fprintf(stderr, "make_fps_images: cannot open %s\n", argv[1]);
        return 1;
    }
    Canvas canvas;
    canvas.width = (kLast - kFirst + 1) * kCellWidth;
    canvas.height = kCellHeight;
    canvas.coverage.assign(static_cast<size_t>(canvas.width) * canvas.height, 0);
    for (int code = kFirst; code <= kLast; ++code) {
        if (!drawCharacter(face, code, code - kFirst, canvas)) {
            std::fprintf(stderr, "make_fps_images: no glyph for %d\n", code);
            return 1;
        }
    }
    std::vector<unsigned char> png;
    if (!encodePng(colour(canvas), canvas.width, canvas.height, png) || !writeSource(png, argv[2])) {
        std::fprintf(stderr, "make_fps_images: cannot write %s\n", argv[2]);
        return 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
