#pragma once

#include <memory>
#include <string>

#include "engine/core/Vec2.h"
#include "engine/text/Font.h"

namespace engine {

class BMFontConfiguration;

// A bitmap font: a parsed description (shared through the configuration cache) and
// its one image, which becomes the atlas's page 0.
class FontFNT : public Font {
public:
    // Autoreleased, or null when the description cannot be parsed or its image
    // cannot be loaded. The offset (pixels) is added to every letter's rectangle, for
    // images that are part of a larger texture.
    static FontFNT* create(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    // Releases every cached description; fonts in use keep theirs.
    static void purgeCachedData();

    ~FontFNT() override;

    // Null (logged) without characters, with line height 0, or without the image.
    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text, int& count) const override;
    int getKerningForPair(char16_t first, char16_t second) const;

    BMFontConfiguration* getConfiguration() const { return _configuration; }

private:
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);

    BMFontConfiguration* _configuration;
    Vec2 _imageOffset;
};

} // namespace engine
