/*
 * Makes fonts from an image cut into equal cells, one letter per cell with consecutive codes. The
 * create functions get the texture from a description file, an image file or the caller, and
 * return an autoreleased font, or null after logging the reason. createFontAtlas then works out
 * the grid and fills the whole atlas at once, since letters are not added on demand for this kind
 * of font.
 */
#include "engine/text/FontCharMap.h"

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/text/FontAtlas.h"

namespace engine {

namespace {

Texture2D* loadCharMap(const std::string& file)
{
    Texture2D* texture = file.empty() ? nullptr : Director::getInstance()->getTextureCache()->addImage(file);
    if (texture == nullptr) {
        log("FontCharMap: the char map image '%s' cannot be loaded", file.c_str());
    }
    return texture;
}

} // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plistFile);
    if (fullPath.empty()) {
        log("FontCharMap: the char map description %s is missing", plistFile.c_str());
        return nullptr;
    }
    VariantMap dict = files->getValueMapFromFile(fullPath);
    const float scale = Director::getInstance()->getContentScaleFactor();
    // A missing entry reads as 0; a missing cell size therefore ends in an atlas without letters.
    const auto number = [&dict](const char* key) {
        const auto found = dict.find(key);
        return found == dict.end() ? 0 : found->second.asInt();
    };
    const auto found = dict.find("textureFilename");
    const std::string imageName = found == dict.end() ? std::string() : found->second.asString();
    // The image lies next to the description; a name with ".." is refused.
    const std::string image = imageName.empty() ? std::string() : files->fullPathFromRelativeFile(imageName, fullPath);
    Texture2D* texture = loadCharMap(image);
    if (texture == nullptr) {
        return nullptr;
    }
    // Dividing by the content scale drops the fraction: 33 at scale 2 becomes 16. firstChar is a
    // character code and is not scaled.
    const auto width = static_cast<int>(static_cast<unsigned>(static_cast<float>(number("itemWidth")) / scale));
    const auto height = static_cast<int>(static_cast<unsigned>(static_cast<float>(number("itemHeight")) / scale));
    auto* font = new FontCharMap(texture, width, height, number("firstChar"));
    // The creation reference goes to the autorelease pool, so the font lasts only if someone
    // retains it, as the atlas does in its constructor.
    font->autorelease();
    return font;
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    Texture2D* texture = loadCharMap(charMapFile);
    return texture == nullptr ? nullptr : create(texture, itemWidth, itemHeight, startCharMap);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    if (texture == nullptr) {
        log("FontCharMap: no texture given; no char map");
        return nullptr;
    }
    auto* font = new FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    font->autorelease();
    return font;
}

FontCharMap::FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
    : _texture(texture)
    , _itemWidth(itemWidth)
    , _itemHeight(itemHeight)
    , _mapStartChar(startCharMap)
{
}

FontAtlas* FontCharMap::createFontAtlas()
{
    auto* atlas = new FontAtlas(*this);
    const Size size = _texture->getContentSize();
    // A cell size of 0 (or below) has no rows or columns rather than a division by 0.
    const int rows = _itemHeight > 0 ? static_cast<int>(size.height / static_cast<float>(_itemHeight)) : 0;
    // The cast drops partial cells: a width of 100 with cells of 16 gives 6 columns.
    const int columns = _itemWidth > 0 ? static_cast<int>(size.width / static_cast<float>(_itemWidth)) : 0;
    if (rows <= 0 || columns <= 0) {
        log("FontCharMap: cells of %d x %d on a %g x %g map give no letters", _itemWidth, _itemHeight,
            static_cast<double>(size.width), static_cast<double>(size.height));
    }
    // FontAtlas works out a line height itself only for TrueType fonts, so it has to be set here.
    atlas->setCommonLineHeight(static_cast<float>(_itemHeight));

    LetterDefinition letter;
    letter.offsetX = 0.0f;
    letter.offsetY = 0.0f;
    letter.page = 0;
    letter.valid = true;
    letter.width = static_cast<float>(_itemWidth);
    letter.height = static_cast<float>(_itemHeight);
    // Multiplied back into pixels, so 16 at scale 2 gives 32; TrueType letters keep xAdvance
    // undivided too.
    letter.xAdvance =
        static_cast<int>(static_cast<float>(_itemWidth) * Director::getInstance()->getContentScaleFactor());
    letter.clipBottom = 0;
    // Codes are 16-bit: past 65536 cells they would only replace earlier letters.
    constexpr long long kMaxCells = 65536;
    // Widened before multiplying, so that the product of two large counts does not overflow an
    // int.
    if (static_cast<long long>(rows) * columns > kMaxCells) {
        log("FontCharMap: %d x %d cells; only the first %lld get letters", columns, rows, kMaxCells);
    }
    long long cells = 0;
    int code = _mapStartChar;
    // Cells run row by row: starting at 32 with 16 columns, row 2, column 1 holds 65, the letter
    // A. Both loops test the limit, so filling can stop within a row: 300 x 300 cells end in row
    // 218 after column 135.
    for (int row = 0; row < rows && cells < kMaxCells; ++row) {
        for (int column = 0; column < columns && cells < kMaxCells; ++column, ++cells) {
            // The mask makes codes wrap, so 65535 is followed by 0.
            letter.charCode = static_cast<char16_t>(code & 0xFFFF);
            letter.u = static_cast<float>(_itemWidth) * static_cast<float>(column);
            letter.v = static_cast<float>(_itemHeight) * static_cast<float>(row);
            atlas->addLetterDefinition(letter);
            ++code;
        }
    }
    // Slot 0 matches letter.page. A map without cells still gets its texture and is returned, with
    // no letters.
    atlas->addTexture(_texture, 0);
    return atlas;
}

std::unique_ptr<int[]> FontCharMap::getHorizontalKerningForTextUTF16(const std::u16string& text, int& count) const
{
    // Char maps carry no pair kerning, so the zeroed entries stay as they are.
    return newKerningArray(text, count);
}

} // namespace engine
