/*
 * Rasterizes TrueType glyphs with FreeType and copies them into atlas pages as plain coverage,
 * distance fields or outline-and-glyph pairs. Creation sets up the stroker if an outline is
 * wanted, then opens the face over font bytes shared by name. For a letter, rasterizeGlyph picks
 * the font's own face or a fallback, copies the coverage and blends in the outline; blitGlyph then
 * writes the result to a page. Every face and stroker holds its own reference to the FreeType
 * library, and the destructor gives back only what was really taken.
 */
#include "engine/text/FontFreeType.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include FT_BITMAP_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

#include "engine/core/ByteBuffer.h"
#include "engine/core/Log.h"
#include "engine/core/UnicodeUtils.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/text/DistanceField.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontFallbacks.h"
#include "engine/text/FreeTypeLibrary.h"

namespace engine {

namespace {

// copyClipped computes row offsets and limits from these, so a page buffer passed to blitGlyph
// must have exactly this size in pixels.
constexpr int kPageWidth = 512;
constexpr int kPageHeight = 512;

// The bytes of a font file, shared by every face made from it: FreeType reads a memory
// face in place, so the bytes live as long as the faces.
struct FontData {
    ByteBuffer bytes;
    unsigned count = 0;
};

// Keyed by font name. The map does not move its elements when it grows, so references to an entry
// stay good until it is erased.
std::unordered_map<std::string, FontData>& fontDataTable()
{
    static std::unordered_map<std::string, FontData> table;
    return table;
}

float contentScaleFactor()
{
    return Director::getInstance()->getContentScaleFactor();
}

// 26.6 fixed point to whole pixels, rounding towards minus infinity.
int wholePixels(FT_Pos value)
{
    // For example, 100 (1.56 pixels) gives 1 and -100 gives -2, where a division would give -1.
    return static_cast<int>(value >> 6);
}

// Copies FreeType's coverage into rows of width bytes, honouring the pitch (and its
// sign: negative pitches store the rows bottom up). 1-bit bitmaps become 0 or 255.
bool copyCoverage(const FT_Bitmap& source, GlyphBitmap& target)
{
    // A glyph without pixels, such as a space, leaves the target empty and still counts as
    // success.
    target = GlyphBitmap();
    const int width = static_cast<int>(source.width);
    const int rows = static_cast<int>(source.rows);
    if (source.buffer == nullptr || width <= 0 || rows <= 0) {
        return true;
    }
    if (source.pixel_mode != FT_PIXEL_MODE_GRAY && source.pixel_mode != FT_PIXEL_MODE_MONO) {
        log("FontFreeType: glyph bitmap in pixel mode %d cannot be used", static_cast<int>(source.pixel_mode));
        return false;
    }
    const int pitch = source.pitch;
    const size_t stride = static_cast<size_t>(pitch < 0 ? -pitch : pitch);
    target.width = width;
    target.height = rows;
    target.bytesPerPixel = 1;
    target.pixels.assign(static_cast<size_t>(width) * rows, 0);
    for (int r = 0; r < rows; ++r) {
        // With a pitch of -4 and 3 rows, target row 0 is read from buffer row 2.
        const int sourceRow = pitch < 0 ? rows - 1 - r : r;
        const unsigned char* in = source.buffer + stride * static_cast<size_t>(sourceRow);
        unsigned char* out = target.pixels.data() + static_cast<size_t>(r) * width;
        if (source.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(out, in, static_cast<size_t>(width));
        } else {
            for (int c = 0; c < width; ++c) {
                // The leftmost pixel is the highest bit of a byte: column 10 is tested in byte 1
                // with the mask 0x20.
                out[c] = (in[c / 8] & (0x80 >> (c % 8))) != 0 ? 255 : 0;
            }
        }
    }
    return true;
}

// Copies rows of a source image of bytesPerPixel into a page of the same, starting at
// (x, y), limited to width x height there and to the page.
void copyClipped(unsigned char* page, int bytesPerPixel, int x, int y, const unsigned char* source, int sourceWidth,
    int sourceHeight, int width, int height)
{
    // The end is the nearest of cell, source and page edge. With x = 500, a cell of 20 and a
    // source of 16 it is min(520, 516, 512) = 512, so 12 columns are copied.
    const int right = std::min({x + width, x + sourceWidth, kPageWidth});
    const int bottom = std::min({y + height, y + sourceHeight, kPageHeight});
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    if (right <= left || bottom <= top) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(right - left) * bytesPerPixel;
    for (int row = top; row < bottom; ++row) {
        // When x or y is negative, left - x and row - y skip the source columns and rows that lie
        // off the page.
        const unsigned char* in = source + (static_cast<size_t>(row - y) * sourceWidth + (left - x)) * bytesPerPixel;
        unsigned char* out = page + (static_cast<size_t>(row) * kPageWidth + left) * bytesPerPixel;
        std::memcpy(out, in, rowBytes);
    }
}

} // namespace

// The font is returned with its creation reference and is not autoreleased; createFontAtlas gives
// that reference up.
FontFreeType* FontFreeType::create(const std::string& fontName, int fontSize, GlyphCollection glyphs,
    const char* customGlyphs, bool distanceFieldEnabled, int outline)
{
    auto* font = new FontFreeType(distanceFieldEnabled, outline);
    // The constructor cannot report failure, so a missing stroker is detected here. Releasing the
    // font runs the destructor, which copes with a partly built one.
    if (outline > 0 && font->_stroker == nullptr) {
        font->release();
        return nullptr;
    }
    font->setGlyphCollection(glyphs, customGlyphs);
    if (!font->openFace(fontName, fontSize)) {
        font->release();
        return nullptr;
    }
    return font;
}

void FontFreeType::shutdownFreeType()
{
    FontFallbacks::destroyInstance();
    FreeTypeLibrary::shutdown();
}

// Each face in _fallbackFaces brought one library reference with it, returned after the face is
// closed. A unique_ptr does not call its deleter for null, so entries for fonts that failed to
// open release nothing.
void FontFreeType::FaceDeleter::operator()(FT_FaceRec_* face) const
{
    FT_Done_Face(face);
    FreeTypeLibrary::release();
}

unsigned FontFreeType::getFontDataUseCount(const std::string& fontName)
{
    const auto found = fontDataTable().find(fontName);
    return found == fontDataTable().end() ? 0 : found->second.count;
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline)
    : _distanceFieldEnabled(distanceFieldEnabled)
    , _outlineSize(static_cast<float>(outline))
{
    if (outline <= 0) {
        return;
    }
    // An outlined glyph takes two bytes a pixel while the distance field is made from one-byte
    // coverage, so the two modes exclude each other and the outline wins.
    if (_distanceFieldEnabled) {
        log("FontFreeType: an outlined font is not drawn as distance fields; distance field off");
        _distanceFieldEnabled = false;
    }
    _outlineSize = static_cast<float>(outline) * contentScaleFactor();
    FT_Library library = FreeTypeLibrary::acquire();
    if (library == nullptr) {
        return;
    }
    // Recorded before the stroker is made, so that the destructor returns the library even if
    // FT_Stroker_New fails.
    _holdsLibraryForStroker = true;
    if (FT_Stroker_New(library, &_stroker) != 0) {
        log("FontFreeType: no stroker for an outline of %d", outline);
        _stroker = nullptr;
        return;
    }
    // The radius is in 26.6 fixed point: an outline of 2 at scale factor 2 is 4 pixels, passed as
    // 256.
    FT_Stroker_Set(_stroker, static_cast<FT_Fixed>(_outlineSize * 64.0f), FT_STROKER_LINECAP_ROUND,
        FT_STROKER_LINEJOIN_ROUND, 0);
}

// The order matters: faces and stroker go before the library references they depend on, and the
// font bytes go last because the face reads them in place until it is closed. The bytes are erased
// when the last font using them is gone.
FontFreeType::~FontFreeType()
{
    _fallbackFaces.clear();
    if (_stroker != nullptr) {
        FT_Stroker_Done(_stroker);
        _stroker = nullptr;
    }
    if (_holdsLibraryForStroker) {
        FreeTypeLibrary::release();
    }
    if (_fontRef != nullptr) {
        FT_Done_Face(_fontRef);
        _fontRef = nullptr;
    }
    if (_holdsLibraryForFace) {
        FreeTypeLibrary::release();
    }
    if (_holdsFontData) {
        auto& table = fontDataTable();
        const auto found = table.find(_fontName);
        if (found != table.end() && --found->second.count == 0) {
            table.erase(found);
        }
    }
}

// Each resource is recorded in a member as soon as it is taken, so any later step may simply
// return false and leave the cleanup to the destructor. Call it once per font, since a second call
// would overwrite those records.
bool FontFreeType::openFace(const std::string& fontName, int fontSize)
{
    // Set first because the destructor finds the shared bytes by this name.
    _fontName = fontName;
    if (fontSize <= 0) {
        log("FontFreeType: font size %d of %s refused", fontSize, fontName.c_str());
        return false;
    }
    auto& table = fontDataTable();
    auto found = table.find(fontName);
    if (found == table.end()) {
        ByteBuffer bytes = FileUtils::getInstance()->getDataFromFile(fontName);
        // Nothing has been added to the table yet, so a failed read leaves no entry and a later
        // attempt reads the file again.
        if (bytes.isNull()) {
            log("FontFreeType: font file %s is missing or empty", fontName.c_str());
            return false;
        }
        found = table.emplace(fontName, FontData()).first;
        found->second.bytes = std::move(bytes);
    }
    ++found->second.count;
    _holdsFontData = true;

    FT_Library library = FreeTypeLibrary::acquire();
    if (library == nullptr) {
        return false;
    }
    _holdsLibraryForFace = true;
    const ByteBuffer& bytes = found->second.bytes;
    FT_Face face = nullptr;
    FT_Error error = FT_New_Memory_Face(library, bytes.getBytes(), static_cast<FT_Long>(bytes.getSize()), 0, &face);
    if (error != 0) {
        log("FontFreeType: FreeType refuses the face of %s (error %d)", fontName.c_str(), error);
        return false;
    }
    // Stored before the remaining checks, so that the face is closed if one of them fails.
    _fontRef = face;
    error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (error != 0) {
        log("FontFreeType: %s has no Unicode character map", fontName.c_str());
        return false;
    }
    // At 72 dpi a point is one pixel, so size 24 at scale factor 2 becomes 24 * 64 * 2 = 3072, or
    // 48 pixels. The value is kept so that fallback faces get the same size.
    const auto size = static_cast<FT_F26Dot6>(static_cast<double>(fontSize) * 64.0 * contentScaleFactor());
    _charSize = size;
    error = FT_Set_Char_Size(face, size, size, 72, 72);
    if (error != 0) {
        log("FontFreeType: %s refuses the size %d (error %d)", fontName.c_str(), fontSize, error);
        return false;
    }
    return true;
}

// Gives up the font's creation reference on success and on failure alike, so the caller must not
// release it again. That release comes last because the font may end with it.
FontAtlas* FontFreeType::createFontAtlas()
{
    auto* atlas = new FontAtlas(*this);
    if (atlas->getTexture(0) == nullptr) {
        log("FontFreeType: no page texture for the atlas of %s", _fontName.c_str());
        atlas->release();
        release();
        return nullptr;
    }
    // A dynamic collection names no letters in advance, so its atlas starts without any prepared
    // here.
    if (_usedGlyphs != GlyphCollection::DYNAMIC) {
        const char* glyphs = getCurrentGlyphCollection();
        std::u16string units;
        if (UnicodeUtils::UTF8ToUTF16(glyphs != nullptr ? glyphs : "", units)) {
            atlas->prepareLetters(units);
        } else {
            log("FontFreeType: the glyph text of %s is not UTF-8; no letters prepared", _fontName.c_str());
        }
    }
    release();
    return atlas;
}

std::unique_ptr<int[]> FontFreeType::getHorizontalKerningForTextUTF16(const std::u16string& text, int& count) const
{
    // Without a face the result is null and count is left as it was.
    if (_fontRef == nullptr) {
        return nullptr;
    }
    std::unique_ptr<int[]> kerning = newKerningArray(text, count);
    // FreeType reports kerning here only for faces with kerning data it can read itself; for
    // others the array stays as newKerningArray made it, and the lookups per pair are saved.
    if (kerning != nullptr && FT_HAS_KERNING(_fontRef)) {
        for (int i = 1; i < count; ++i) {
            kerning[static_cast<size_t>(i)] =
                getKerningForPair(text[static_cast<size_t>(i) - 1], text[static_cast<size_t>(i)]);
        }
    }
    return kerning;
}

// Looks only at the font's own face, even for letters drawn by a fallback. A character that face
// does not map gives 0.
int FontFreeType::getKerningForPair(char16_t first, char16_t second) const
{
    if (_fontRef == nullptr) {
        return 0;
    }
    const FT_UInt firstIndex = FT_Get_Char_Index(_fontRef, first);
    if (firstIndex == 0) {
        return 0;
    }
    const FT_UInt secondIndex = FT_Get_Char_Index(_fontRef, second);
    if (secondIndex == 0) {
        return 0;
    }
    FT_Vector kerning;
    if (FT_Get_Kerning(_fontRef, firstIndex, secondIndex, FT_KERNING_DEFAULT, &kerning) != 0) {
        return 0;
    }
    // Default mode returns scaled, grid-fitted 26.6 values, so -128 means two pixels closer.
    return wholePixels(kerning.x);
}

int FontFreeType::getFontMaxHeight() const
{
    return _fontRef != nullptr ? wholePixels(_fontRef->size->metrics.height) : 0;
}

int FontFreeType::getFontAscender() const
{
    return _fontRef != nullptr ? wholePixels(_fontRef->size->metrics.ascender) : 0;
}

// Returns the face to draw with and the glyph's index in that same face; the two must be used
// together. It may overwrite the glyph slot of the font's own face, so the glyph has to be loaded
// afterwards.
FT_Face FontFreeType::faceFor(char16_t charCode, FT_UInt& glyphIndex) const
{
    // Set first, because both returns of _fontRef hand out this index. It is 0 if the face lacks
    // the character, which rasterizeGlyph refuses; a glyph that is mapped but empty keeps its
    // index and becomes a blank letter with an advance.
    glyphIndex = FT_Get_Char_Index(_fontRef, charCode);
    if (FontFallbacks::draws(_fontRef, charCode)) {
        return _fontRef;
    }
    const char* family = _fontRef->family_name != nullptr ? _fontRef->family_name : "";
    const FontFallbacks::FontFile* file = FontFallbacks::getInstance()->fontFor(family, charCode);
    FT_Face fallback = file != nullptr ? fallbackFace(file->path, file->faceIndex) : nullptr;
    const FT_UInt fallbackIndex = fallback != nullptr ? FT_Get_Char_Index(fallback, charCode) : 0;
    if (fallbackIndex == 0) {
        return _fontRef;
    }
    glyphIndex = fallbackIndex;
    return fallback;
}

// Opens a fallback face at this font's size and keeps it for the font's lifetime. Failures are
// stored as null, so the same file is not opened or logged again for each letter.
FT_Face FontFreeType::fallbackFace(const std::string& path, int faceIndex) const
{
    const auto key = std::make_pair(path, faceIndex);
    auto found = _fallbackFaces.find(key);
    if (found != _fallbackFaces.end()) {
        return found->second.get();
    }
    FT_Face face = nullptr;
    FT_Library library = FreeTypeLibrary::acquire();
    if (library != nullptr) {
        if (FT_New_Face(library, path.c_str(), faceIndex, &face) != 0) {
            log("FontFreeType: the fallback font %s (face %d) cannot be opened", path.c_str(), faceIndex);
            face = nullptr;
        } else if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0
            || FT_Set_Char_Size(face, _charSize, _charSize, 72, 72) != 0) {
            log("FontFreeType: the fallback font %s (face %d) refuses a Unicode map or the size of %s",
                path.c_str(), faceIndex, _fontName.c_str());
            // No FacePtr owns the face yet, so it is closed by hand, and the library reference is
            // returned just below.
            FT_Done_Face(face);
            face = nullptr;
        }
        if (face == nullptr) {
            FreeTypeLibrary::release();
        }
    }
    return _fallbackFaces.emplace(key, FacePtr(face)).first->second.get();
}

bool FontFreeType::rasterizeGlyph(char16_t charCode, GlyphBitmap& bitmap, Rect& rect, int& xAdvance) const
{
    // Cleared first and filled only at the end, so a false return leaves an empty bitmap, a zero
    // rectangle and no advance.
    bitmap = GlyphBitmap();
    rect = Rect::ZERO;
    xAdvance = 0;
    if (_fontRef == nullptr) {
        return false;
    }
    FT_UInt glyphIndex = 0;
    const FT_Face face = faceFor(charCode, glyphIndex);
    if (glyphIndex == 0) {
        return false;
    }
    // Distance fields are drawn at other sizes than this one, so the shape is rendered without
    // fitting it to this size's pixel grid.
    const FT_Int32 flags =
        _distanceFieldEnabled ? (FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT) : FT_LOAD_RENDER;
    if (FT_Load_Glyph(face, glyphIndex, flags) != 0) {
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    GlyphBitmap glyph;
    // The coverage and the metrics below are copied out before blendOutline, which loads the glyph
    // again and thereby replaces the slot's content.
    if (!copyCoverage(slot->bitmap, glyph)) {
        return false;
    }
    // FreeType measures the bearing upwards from the baseline, while the rectangle's y grows
    // downwards: a glyph whose top is 20 pixels above the baseline gets y = -20.
    Rect glyphRect(static_cast<float>(wholePixels(slot->metrics.horiBearingX)),
        static_cast<float>(-wholePixels(slot->metrics.horiBearingY)),
        static_cast<float>(wholePixels(slot->metrics.width)), static_cast<float>(wholePixels(slot->metrics.height)));
    int advance = wholePixels(slot->metrics.horiAdvance);
    if (_outlineSize > 0.0f) {
        // A blank letter has no border to stroke; it keeps its (widened) advance.
        if (!glyph.empty() && !blendOutline(face, glyphIndex, glyph, glyphRect, advance)) {
            return false;
        }
        // Only blank letters are widened here, since blendOutline has already widened the others
        // and left a filled bitmap. With an outline of 4 pixels, a space of 6 advances 14.
        if (glyph.empty()) {
            advance = static_cast<int>(static_cast<float>(advance) + 2.0f * _outlineSize);
        }
    }
    bitmap = std::move(glyph);
    rect = glyphRect;
    xAdvance = advance;
    return true;
}

// Replaces the one-byte glyph with a two-byte blend and adjusts rectangle and advance to the
// outlined shape. The three are changed only after the outline has been rasterized, so a failure
// leaves them untouched.
bool FontFreeType::blendOutline(FT_Face face, FT_UInt glyphIndex, GlyphBitmap& bitmap, Rect& rect,
    int& xAdvance) const
{
    GlyphBitmap outline;
    FT_BBox box{};
    if (!rasterizeOutline(face, glyphIndex, outline, box)) {
        return false;
    }
    const int width = std::max(outline.width, bitmap.width);
    const int height = std::max(outline.height, bitmap.height);
    GlyphBitmap blend;
    blend.width = width;
    blend.height = height;
    blend.bytesPerPixel = 2;
    blend.pixels.assign(static_cast<size_t>(width) * height * 2, 0);
    // Each of the two centred in the blend; the outline goes to the first byte of a
    // pixel, the glyph to the second.
    const auto place = [&blend, width, height](const GlyphBitmap& source, int channel) {
        const int px = (width - source.width) / 2;
        const int py = (height - source.height) / 2;
        for (int y = 0; y < source.height; ++y) {
            for (int x = 0; x < source.width; ++x) {
                // With a blend 20 wide and a glyph of 12 x 12 centred at (4, 4), the glyph's first
                // pixel goes to byte (4 * 20 + 4) * 2 + 1 = 169.
                const size_t target = (static_cast<size_t>(py + y) * width + (px + x)) * 2 + channel;
                blend.pixels[target] = source.pixels[static_cast<size_t>(y) * source.width + x];
            }
        }
    };
    place(outline, 0);
    place(bitmap, 1);
    // The position comes from the outline's box, not the glyph's: xMin = -256 and yMax = 1280 in
    // 26.6 give (-4, -20).
    rect.setRect(static_cast<float>(wholePixels(box.xMin)), static_cast<float>(-wholePixels(box.yMax)),
        static_cast<float>(width), static_cast<float>(height));
    xAdvance = static_cast<int>(static_cast<float>(xAdvance) + 2.0f * _outlineSize);
    bitmap = std::move(blend);
    return true;
}

bool FontFreeType::rasterizeOutline(FT_Face face, FT_UInt glyphIndex, GlyphBitmap& outline, FT_BBox& box) const
{
    // Loaded again without rendering, because the stroker needs the vector outline and not a
    // bitmap. Embedded bitmaps are refused for the same reason.
    if (_stroker == nullptr || FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_BITMAP) != 0
        || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    // FT_Get_Glyph makes a copy that this method owns; every exit below has to free it.
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) {
        return false;
    }
    // Replaces the glyph with its outer border.
    if (FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1) != 0 || glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        // A failed stroke leaves the original glyph in the pointer and a successful one the border
        // that replaced it, so there is one object to free either way.
        FT_Done_Glyph(glyph);
        return false;
    }
    FT_Outline* border = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    // The box is in 26.6 units but widened to whole pixels, so the divisions below lose nothing.
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &box);
    const int width = wholePixels(box.xMax - box.xMin);
    const int rows = wholePixels(box.yMax - box.yMin);
    if (width <= 0 || rows <= 0) {
        FT_Done_Glyph(glyph);
        return false;
    }
    outline.width = width;
    outline.height = rows;
    outline.bytesPerPixel = 1;
    outline.pixels.assign(static_cast<size_t>(width) * rows, 0);

    FT_Bitmap target;
    FT_Bitmap_Init(&target);
    target.width = static_cast<unsigned>(width);
    target.rows = static_cast<unsigned>(rows);
    // A positive pitch stores the top row first, the order blendOutline copies in.
    target.pitch = width;
    // FreeType draws straight into the result's zeroed pixels, so the vector must not be resized
    // before the rendering is done.
    target.buffer = outline.pixels.data();
    target.num_grays = 256;
    target.pixel_mode = FT_PIXEL_MODE_GRAY;
    FT_Raster_Params params{};
    params.target = &target;
    params.flags = FT_RASTER_FLAG_AA;
    // Moves the border's lower left corner to the bitmap's origin: an xMin of -256 shifts it right
    // by 4 pixels. The box itself keeps the old position, which blendOutline needs for the
    // rectangle.
    FT_Outline_Translate(border, -box.xMin, -box.yMin);
    const FT_Error error = FT_Outline_Render(face->glyph->library, border, &params);
    // The border points into the glyph and is not used past this line.
    FT_Done_Glyph(glyph);
    return error == 0;
}

void FontFreeType::blitGlyph(unsigned char* page, int x, int y, const GlyphBitmap& bitmap, int cellWidth,
    int cellHeight) const
{
    if (page == nullptr || bitmap.empty()) {
        return;
    }
    if (_distanceFieldEnabled) {
        const std::vector<unsigned char> field = makeDistanceField(bitmap.pixels.data(), bitmap.width, bitmap.height);
        // The field is larger than the glyph by DistanceMapSpread on each side, so 10 x 12 with a
        // spread of 3 would be copied as 16 x 18, cut to the cell.
        const int spread = 2 * DistanceMapSpread;
        copyClipped(page, 1, x, y, field.data(), bitmap.width + spread, bitmap.height + spread, cellWidth, cellHeight);
        return;
    }
    const int bytesPerPixel = _outlineSize > 0.0f ? 2 : 1;
    // Page offsets and source offsets are computed with one pixel size, so a one-byte bitmap
    // copied as two bytes would be read past its end.
    if (bitmap.bytesPerPixel != bytesPerPixel) {
        log("FontFreeType: a glyph of %d bytes a pixel does not fit a page of %d", bitmap.bytesPerPixel, bytesPerPixel);
        return;
    }
    copyClipped(page, bytesPerPixel, x, y, bitmap.pixels.data(), bitmap.width, bitmap.height, cellWidth, cellHeight);
}

} // namespace engine
