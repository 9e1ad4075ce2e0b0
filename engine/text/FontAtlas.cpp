/*
 * Keeps a font's letters and page textures, and for TrueType fonts packs new letters into the
 * current page. prepareLetters hands each missing code to placeLetter, which draws into a page
 * buffer in memory and moves a pen along the rows. The changed rows reach the texture in one
 * upload at the end, or earlier when a page fills up. The buffer mirrors the current page only, so
 * a full page must be uploaded before the buffer is cleared for the next.
 */
#include "engine/text/FontAtlas.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/text/Font.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/GlyphBitmap.h"

namespace engine {

const char* const FontAtlas::CMD_PURGE_FONTATLAS = "__eng_FontAtlasPurgeTextures";

FontAtlas::FontAtlas(Font& font)
    : _font(&font)
{
    // Keeps the font alive as long as the atlas; _fontFreeType is the same object seen as its
    // derived type and holds no reference of its own.
    _font->retain();
    _fontFreeType = dynamic_cast<FontFreeType*>(_font);
    if (_fontFreeType == nullptr) {
        return;
    }
    _commonLineHeight = static_cast<float>(_fontFreeType->getFontMaxHeight());
    _fontAscender = _fontFreeType->getFontAscender();
    _letterPadding = _fontFreeType->isDistanceFieldEnabled() ? 2.0f * FontFreeType::DistanceMapSpread : 0.0f;
    _bytesPerPixel = _fontFreeType->getOutlineSize() > 0.0f ? 2 : 1;
    // The buffer must have its size before addEmptyPage, which makes the texture from it.
    _currentPageData.assign(static_cast<size_t>(CacheTextureWidth) * CacheTextureHeight * _bytesPerPixel, 0);
    addEmptyPage(0);
}

FontAtlas::~FontAtlas()
{
    for (auto& page : _atlasTextures) {
        page.second->release();
    }
    _atlasTextures.clear();
    _font->release();
}

bool FontAtlas::addEmptyPage(int64_t slot)
{
    const Texture2D::PixelFormat format =
        _bytesPerPixel == 2 ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::A8;
    auto* texture = new Texture2D();
    const bool made = texture->initWithData(_currentPageData.data(), static_cast<ssize_t>(_currentPageData.size()),
        format, CacheTextureWidth, CacheTextureHeight, Size(CacheTextureWidth, CacheTextureHeight));
    if (made) {
        texture->setAntiAliasTexParameters();
        addTexture(texture, slot);
    } else {
        log("FontAtlas: page %lld cannot be made; its letters will not show", static_cast<long long>(slot));
    }
    // addTexture took a reference of its own, so this gives up the creation one; a texture that
    // could not be set up goes away here.
    texture->release();
    return made;
}

void FontAtlas::addLetterDefinition(const LetterDefinition& letter)
{
    _letters[letter.charCode] = letter;
}

bool FontAtlas::getLetterDefinition(char16_t charCode, LetterDefinition& out) const
{
    const auto found = _letters.find(charCode);
    if (found == _letters.end()) {
        out.valid = false;
        return false;
    }
    out = found->second;
    return true;
}

void FontAtlas::addTexture(Texture2D* texture, int64_t slot)
{
    if (texture == nullptr) {
        log("FontAtlas: no texture given for page %lld", static_cast<long long>(slot));
        return;
    }
    auto found = _atlasTextures.find(slot);
    if (found != _atlasTextures.end()) {
        assignRetained(found->second, texture);
        return;
    }
    texture->retain();
    _atlasTextures.emplace(slot, texture);
}

Texture2D* FontAtlas::getTexture(int64_t slot) const
{
    const auto found = _atlasTextures.find(slot);
    return found == _atlasTextures.end() ? nullptr : found->second;
}

bool FontAtlas::prepareLetters(const std::u16string& text)
{
    if (_fontFreeType == nullptr) {
        return false;
    }
    if (text.empty()) {
        return true;
    }
    // First row changed since the last upload; it goes back to 0 when placeLetter moves on to a
    // new page.
    float startRow = _currentPageOrigY;
    bool added = false;
    for (const char16_t code : text) {
        if (_letters.count(code) != 0) {
            continue;
        }
        placeLetter(*_fontFreeType, code, startRow);
        added = true;
    }
    if (added) {
        // With a line height of 40, a start at row 40 and the pen now at row 80, this sends 80
        // rows, 40 to 119.
        uploadRows(static_cast<int>(startRow), static_cast<int>(_currentPageOrigY - startRow + _commonLineHeight));
    }
    return true;
}

void FontAtlas::placeLetter(FontFreeType& font, char16_t code, float& startRow)
{
    GlyphBitmap bitmap;
    Rect rect;
    int xAdvance = 0;
    const bool rendered = font.rasterizeGlyph(code, bitmap, rect, xAdvance);

    LetterDefinition letter;
    letter.charCode = code;
    letter.xAdvance = xAdvance;
    if (!rendered || bitmap.empty()) {
        // A blank letter (a space) is drawn as its advance alone.
        letter.valid = xAdvance != 0;
        _currentPageOrigX += 1.0f;
        // Stored even when rendering failed, so later texts do not rasterise the code again.
        _letters[code] = letter;
        return;
    }
    const float offsetAdjust = _letterPadding / 2.0f;
    const int bottomHeight = static_cast<int>(_commonLineHeight - static_cast<float>(_fontAscender));
    letter.valid = true;
    letter.width = rect.size.width + _letterPadding;
    letter.height = rect.size.height + _letterPadding;
    letter.offsetX = rect.origin.x + offsetAdjust;
    letter.offsetY = static_cast<float>(_fontAscender) + rect.origin.y - offsetAdjust;
    letter.clipBottom =
        static_cast<int>(static_cast<float>(bottomHeight) - (letter.height + rect.origin.y + offsetAdjust));

    // A letter ending exactly at 512 still fits: at 500, a width of 12 stays and 13 wraps. With a
    // line height of 40 the twelfth row starts at 440; the next would run from 480 to 520, so it
    // opens a new page.
    if (_currentPageOrigX + letter.width > CacheTextureWidth) {
        _currentPageOrigY += _commonLineHeight;
        _currentPageOrigX = 0.0f;
        if (_currentPageOrigY + _commonLineHeight >= CacheTextureHeight) {
            startNextPage(startRow);
        }
    }
    font.blitGlyph(_currentPageData.data(), static_cast<int>(_currentPageOrigX), static_cast<int>(_currentPageOrigY),
        bitmap, static_cast<int>(letter.width), static_cast<int>(letter.height));
    letter.u = _currentPageOrigX;
    letter.v = _currentPageOrigY;
    letter.page = _currentPage;
    // The pen moves in texture pixels, so this has to come before the width is divided by the
    // scale. The extra 1 leaves a column between neighbours.
    _currentPageOrigX += letter.width + 1.0f;

    const float scale = Director::getInstance()->getContentScaleFactor();
    // Only the texture rectangle is divided; xAdvance and the offsets keep their pixel values.
    letter.u /= scale;
    letter.v /= scale;
    letter.width /= scale;
    letter.height /= scale;
    _letters[code] = letter;
}

void FontAtlas::startNextPage(float& startRow)
{
    const int firstRow = static_cast<int>(startRow);
    // Has to run while _currentPage and the buffer still belong to the full page; after the fill,
    // the letters placed since the last upload would be lost.
    uploadRows(firstRow, CacheTextureHeight - firstRow);
    _currentPageOrigY = 0.0f;
    std::fill(_currentPageData.begin(), _currentPageData.end(), 0);
    ++_currentPage;
    addEmptyPage(_currentPage);
    startRow = 0.0f;
}

void FontAtlas::uploadRows(int startRow, int rowCount)
{
    Texture2D* page = getTexture(_currentPage);
    // A request for 40 rows from row 480 is cut to 32. A page whose texture could not be made is
    // passed over.
    startRow = std::clamp(startRow, 0, CacheTextureHeight);
    rowCount = std::min(rowCount, CacheTextureHeight - startRow);
    if (page == nullptr || rowCount <= 0) {
        return;
    }
    const size_t offset = static_cast<size_t>(startRow) * CacheTextureWidth * _bytesPerPixel;
    if (page->updateWithData(_currentPageData.data() + offset, 0, startRow, CacheTextureWidth, rowCount)) {
        ++_pageUploads;
    }
}

} // namespace engine
