/*
 * Turns a parsed bitmap-font description and its image into an atlas of ready letter definitions.
 * Creation loads the image once so that a font without one is refused early; building the atlas
 * asks the texture cache for it again, because the font keeps no pointer to it. The description is
 * retained from constructor to destructor, and kerning is read from it pair by pair.
 */
#include "engine/text/FontFNT.h"

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/text/BMFontConfiguration.h"
#include "engine/text/FontAtlas.h"

namespace engine {

namespace {

Texture2D* loadImage(const BMFontConfiguration& configuration)
{
    const std::string& image = configuration.getAtlasName();
    Texture2D* texture = image.empty() ? nullptr : Director::getInstance()->getTextureCache()->addImage(image);
    if (texture == nullptr) {
        log("FontFNT: the font image '%s' cannot be loaded", image.c_str());
    }
    return texture;
}

} // namespace

FontFNT* FontFNT::create(const std::string& fntFile, const Vec2& imageOffset)
{
    BMFontConfiguration* configuration = loadFntConfiguration(fntFile);
    if (configuration == nullptr || loadImage(*configuration) == nullptr) {
        return nullptr;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    // The offset arrives in pixels and is stored divided by the scale factor, like the letter
    // rectangles it is added to: at scale 2, (10, 20) is kept as (5, 10).
    auto* font = new FontFNT(configuration, Vec2(imageOffset.x / scale, imageOffset.y / scale));
    font->autorelease();
    return font;
}

void FontFNT::purgeCachedData()
{
    purgeFntConfigurationCache();
}

FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration)
    , _imageOffset(imageOffset)
{
    _configuration->retain();
}

FontFNT::~FontFNT()
{
    _configuration->release();
}

FontAtlas* FontFNT::createFontAtlas()
{
    // Checked before the atlas is allocated, so the early returns have nothing to release.
    if (_configuration->getCharacters().empty() || _configuration->getCharacterSet().empty()
        || _configuration->getCommonHeight() == 0) {
        log("FontFNT: the font of %s has no characters or no line height; no atlas",
            _configuration->getAtlasName().c_str());
        return nullptr;
    }
    Texture2D* texture = loadImage(*_configuration);
    if (texture == nullptr) {
        return nullptr;
    }
    auto* atlas = new FontAtlas(*this);
    atlas->setCommonLineHeight(static_cast<float>(_configuration->getCommonHeight()));
    const float scale = Director::getInstance()->getContentScaleFactor();
    for (const BMFontGlyph& glyph : _configuration->getCharacters()) {
        LetterDefinition letter;
        letter.charCode = static_cast<char16_t>(glyph.id & 0xFFFFu);
        // Position and size are divided by the scale factor, while offsets, advance and line
        // height keep the description's values. With scale 2, x = 64 and a stored offset of 5, u
        // is 37.
        letter.u = glyph.x / scale + _imageOffset.x;
        letter.v = glyph.y / scale + _imageOffset.y;
        letter.width = glyph.width / scale;
        letter.height = glyph.height / scale;
        letter.offsetX = glyph.xOffset;
        letter.offsetY = glyph.yOffset;
        letter.page = 0;
        letter.valid = true;
        letter.xAdvance = glyph.xAdvance;
        letter.clipBottom = 0;
        atlas->addLetterDefinition(letter);
    }
    atlas->addTexture(texture, 0);
    return atlas;
}

std::unique_ptr<int[]> FontFNT::getHorizontalKerningForTextUTF16(const std::u16string& text, int& count) const
{
    std::unique_ptr<int[]> kerning = newKerningArray(text, count);
    // Entry i belongs to the pair of units i - 1 and i, so entry 0 has no pair; empty or one-unit
    // text skips the loop.
    for (size_t i = 1; i < text.size(); ++i) {
        kerning[i] = getKerningForPair(text[i - 1], text[i]);
    }
    return kerning;
}

int FontFNT::getKerningForPair(char16_t first, char16_t second) const
{
    return _configuration->getKerningAmount(BMFontConfiguration::kerningKey(first, second));
}

} // namespace engine
