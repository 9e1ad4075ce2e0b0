// libFuzzer target: any bytes (after one byte of settings) as a TrueType or OpenType
// file or collection. FontFreeType opens its first face as the labels do, plain,
// outlined or as distance fields, and rasterises letters of the game's texts into an
// atlas page; the face chosen by the settings byte is opened from memory as installed
// faces are (scalable, Unicode map, pixel size) and its letters rendered.
// Refused faces log a line each: run with -close_fd_mask=1 to keep the output quiet.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/Rect.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/GlyphBitmap.h"
#include "hostkit/FontFaces.h"

namespace {

const char16_t kLetters[] = u"Ag W,.0\u00e9\u91d1\u5e01\u5173\u5361\u3002\uff01 \t\ufffd";

void openAsInstalled(const uint8_t* data, size_t size, int index, int pixelSize)
{
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), index, &face) != 0) {
        return;
    }
    if (FT_IS_SCALABLE(face) && FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0
        && hostkit::FontFaces::setPixelSize(face, pixelSize)) {
        for (const char16_t letter : kLetters) {
            const FT_UInt glyph = FT_Get_Char_Index(face, letter);
            if (glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            }
        }
    }
    FT_Done_Face(face);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    const uint8_t settings = data[0];
    ++data;
    --size;
    const int fontSize = 6 + (settings >> 4) * 5;
    openAsInstalled(data, size, settings & 3, fontSize);

    // Faces share a file's bytes by its name: every input gets a name of its own.
    static unsigned long counter = 0;
    const std::string path =
        "/tmp/font-face-fuzz-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".ttf";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    const bool distanceField = (settings & 4) != 0;
    const int outline = (settings & 8) != 0 ? 1 + (settings & 3) : 0;
    engine::FontFreeType* font = engine::FontFreeType::create(path, fontSize, engine::GlyphCollection::DYNAMIC,
        nullptr, distanceField, outline);
    std::remove(path.c_str());
    if (font == nullptr) {
        return 0;
    }
    std::vector<unsigned char> page(512 * 512 * 2);
    for (const char16_t letter : kLetters) {
        engine::GlyphBitmap bitmap;
        engine::Rect rect;
        int advance = 0;
        if (font->rasterizeGlyph(letter, bitmap, rect, advance) && !bitmap.empty()) {
            if (bitmap.pixels.size() < static_cast<size_t>(bitmap.width) * bitmap.height * bitmap.bytesPerPixel) {
                __builtin_trap();
            }
            font->blitGlyph(page.data(), 500, 3, bitmap, bitmap.width, bitmap.height);
        }
    }
    int count = 0;
    font->getHorizontalKerningForTextUTF16(u"AVAWTo\u91d1", count);
    (void)font->getFontMaxHeight();
    (void)font->getFontAscender();
    font->release();
    return 0;
}
