/*
 * Draws a string from a fixed grid of equally sized cells in one texture, one quad per byte of
 * text. Initialisation sets up the atlas and the start character and then hands the text to the
 * setter, which makes room, rewrites positions, texture coordinates and colours, and updates the
 * content size. A later colour change touches only the colours of quads already laid out. The
 * setter does nothing but log until the atlas exists, so initialisation has to come first.
 */
#include "engine/text/LabelAtlas.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"

namespace engine {

LabelAtlas* LabelAtlas::create()
{
    auto* label = new LabelAtlas();
    label->autorelease();
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
    int startCharMap)
{
    Texture2D* texture =
        charMapFile.empty() ? nullptr : Director::getInstance()->getTextureCache()->addImage(charMapFile);
    if (texture == nullptr) {
        log("LabelAtlas: the char map image '%s' cannot be loaded", charMapFile.c_str());
        return nullptr;
    }
    auto* label = new LabelAtlas();
    // Until autorelease is called the label belongs to this function alone, so a failed init
    // deletes it directly.
    if (!label->initWithString(text, texture, itemWidth, itemHeight, startCharMap)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
    int startCharMap)
{
    if (!AtlasNode::initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(text.size()))) {
        return false;
    }
    _mapStartChar = startCharMap;
    // Clearing the old text and count keeps setString from taking its unchanged-text shortcut, so
    // the quads are built for the new texture and start character.
    _string.clear();
    _quadsToDraw = 0;
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& label)
{
    if (_textureAtlas == nullptr) {
        log("LabelAtlas: text '%s' set before initWithString; ignored", label.c_str());
        return;
    }
    const auto length = static_cast<ssize_t>(label.size());
    // Empty text never takes this shortcut, so even a first empty string sets the content size:
    // zero wide, one item high.
    if (label == _string && _quadsToDraw == length && length > 0) {
        return;
    }
    // Room is made before anything is stored, so a failed resize leaves the previous text, quads
    // and size in place.
    if (length > _textureAtlas->getTotalQuads() && length > _textureAtlas->getCapacity()
        && !_textureAtlas->resizeCapacity(length)) {
        log("LabelAtlas: no room for the %zd letters of '%s'", length, label.c_str());
        return;
    }
    _string = label;
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(length * _itemWidth), static_cast<float>(_itemHeight)));
    _quadsToDraw = length;
}

void LabelAtlas::updateAtlasValues()
{
    // With no cells per row the division and modulo below would divide by zero.
    if (_itemsPerRow == 0 || _textureAtlas == nullptr) {
        return;
    }
    const Texture2D* texture = _textureAtlas->getTexture();
    const auto textureWide = static_cast<float>(texture->getPixelsWide());
    const auto textureHigh = static_cast<float>(texture->getPixelsHigh());
    // Item sizes are in points while the texture is measured in pixels; the scale converts them
    // for texture coordinates only, and the quad positions stay in points.
    const float scale = _ignoreContentScaleFactor ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = static_cast<float>(_itemWidth) * scale;
    const float itemHeightInPixels = static_cast<float>(_itemHeight) * scale;

    const auto length = static_cast<ssize_t>(_string.size());
    // Never past the quads the atlas holds.
    const ssize_t count = std::min(length, _textureAtlas->getCapacity());
    TexturedQuad* quads = _textureAtlas->getQuads();
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    for (ssize_t i = 0; i < count; ++i) {
        // 8-bit arithmetic: a byte below the start character wraps round.
        const auto cell =
            static_cast<unsigned char>(static_cast<unsigned char>(_string[static_cast<size_t>(i)]) - _mapStartChar);
        // Cells run left to right, then down: with 4 per row and start character 48, the byte 53
        // gives cell 5, which is column 1, row 1.
        const int column = cell % _itemsPerRow;
        const int row = cell / _itemsPerRow;
        const float left = itemWidthInPixels * static_cast<float>(column) / textureWide;
        const float top = itemHeightInPixels * static_cast<float>(row) / textureHigh;
        const float right = left + itemWidthInPixels / textureWide;
        const float bottom = top + itemHeightInPixels / textureHigh;
        const auto x = static_cast<float>(i * _itemWidth);
        const auto x2 = static_cast<float>(i * _itemWidth + _itemWidth);
        const auto y2 = static_cast<float>(_itemHeight);

        TexturedQuad& quad = quads[i];
        quad.tl = {Vec3(x, y2, 0.0f), color, Tex2F(left, top)};
        quad.tr = {Vec3(x2, y2, 0.0f), color, Tex2F(right, top)};
        quad.bl = {Vec3(x, 0.0f, 0.0f), color, Tex2F(left, bottom)};
        quad.br = {Vec3(x2, 0.0f, 0.0f), color, Tex2F(right, bottom)};
    }
    // The total only grows here; after a shorter text it stays as it was, and _quadsToDraw holds
    // the current length.
    if (count > _textureAtlas->getTotalQuads()) {
        _textureAtlas->increaseTotalQuadsWith(count - _textureAtlas->getTotalQuads());
    }
}

void LabelAtlas::updateColor()
{
    if (_textureAtlas == nullptr) {
        return;
    }
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // Bounded by both counts, so leftover quads from a longer text are not recoloured and no quad
    // beyond the total is touched.
    const ssize_t count = std::min(static_cast<ssize_t>(_string.size()), _textureAtlas->getTotalQuads());
    TexturedQuad* quads = _textureAtlas->getQuads();
    for (ssize_t i = 0; i < count; ++i) {
        TexturedQuad quad = quads[i];
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
        _textureAtlas->updateQuad(&quad, i);
    }
}

std::string LabelAtlas::getDescription() const
{
    return formatString("<LabelAtlas | Tag = %d, Label = '%s'>", _tag, _string.c_str());
}

} // namespace engine
