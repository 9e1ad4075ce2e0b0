#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/text/LetterDefinition.h"

namespace engine {

class Font;
class FontFreeType;
class Texture2D;

// The letters of one font and the page textures that hold their pixels. Bitmap-font
// and char-map atlases are complete when built; TrueType atlases rasterise each letter
// the first time a text needs it and pack it into 512 x 512 pages, row by row, keeping
// the current page in memory so that adding letters costs one sub-image upload.
class FontAtlas : public Ref {
public:
    static constexpr int CacheTextureWidth = 512;
    static constexpr int CacheTextureHeight = 512;
    // Labels listen to it; nothing in the engine dispatches it: pages stay while the
    // atlas lives.
    static const char* const CMD_PURGE_FONTATLAS;

    // Retains the font. A TrueType font's atlas starts with an empty page 0 (A8, or
    // AI88 when outlined); other fonts fill their atlas themselves.
    explicit FontAtlas(Font& font);
    ~FontAtlas() override;

    // Stores a copy under its code, replacing an earlier letter with that code.
    void addLetterDefinition(const LetterDefinition& letter);
    // False, with only out.valid changed (to false), when the code has no letter.
    bool getLetterDefinition(char16_t charCode, LetterDefinition& out) const;
    size_t getLetterCount() const { return _letters.size(); }

    // Rasterises the letters of the text that the atlas lacks. False for an atlas whose
    // font is not a TrueType font.
    bool prepareLetters(const std::u16string& text);

    // Retains the texture under the slot (replacing an earlier one).
    void addTexture(Texture2D* texture, int64_t slot);
    Texture2D* getTexture(int64_t slot) const;
    size_t getPageCount() const { return _atlasTextures.size(); }

    float getCommonLineHeight() const { return _commonLineHeight; }
    void setCommonLineHeight(float height) { _commonLineHeight = height; }
    Font* getFont() const { return _font; }

    // Sub-image uploads of page rows so far: adding known letters costs none.
    unsigned getPageUploadCount() const { return _pageUploads; }

private:
    // A zeroed page texture of the current format under the slot; false (logged) when
    // it cannot be made.
    bool addEmptyPage(int64_t slot);
    void uploadRows(int startRow, int rowCount);
    void startNextPage(float& startRow);
    void placeLetter(FontFreeType& font, char16_t code, float& startRow);

    Font* _font = nullptr;
    FontFreeType* _fontFreeType = nullptr;
    std::map<int64_t, Texture2D*> _atlasTextures;
    std::unordered_map<char16_t, LetterDefinition> _letters;
    float _commonLineHeight = 0.0f;

    // TrueType pages only.
    int _currentPage = 0;
    std::vector<unsigned char> _currentPageData;
    int _bytesPerPixel = 1;
    float _currentPageOrigX = 0.0f;
    float _currentPageOrigY = 0.0f;
    float _letterPadding = 0.0f;
    int _fontAscender = 0;
    unsigned _pageUploads = 0;
};

} // namespace engine
