#pragma once

#include <memory>
#include <string>

#include "engine/text/Font.h"

namespace engine {

class Texture2D;

// A character map: one image cut into equal cells holding consecutive character codes,
// row by row from a start character. The font does not retain its texture: the texture
// cache and, once built, the atlas hold it.
class FontCharMap : public Font {
public:
    // From a property list ("textureFilename" next to it, "itemWidth" and "itemHeight"
    // in pixels, "firstChar"); autoreleased, or null (logged) without the image.
    static FontCharMap* create(const std::string& plistFile);
    // From an image file; null (logged) without the image.
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    // Null (logged) only for a null texture.
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    // Every cell a letter; cells of size 0 or larger than the texture give none.
    FontAtlas* createFontAtlas() override;
    // All zeros: char maps have no kerning.
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text, int& count) const override;

    Texture2D* getTexture() const { return _texture; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    int getStartCharMap() const { return _mapStartChar; }

private:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    Texture2D* _texture;
    int _itemWidth;
    int _itemHeight;
    int _mapStartChar;
};

} // namespace engine
