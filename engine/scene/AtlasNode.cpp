/*
 * Draws quads from one texture that is divided into equal tiles. Initialisation loads or takes a
 * texture, wraps it in a retained atlas, derives blending and colour handling from the texture's
 * alpha format, and works out how many tiles fit. Colour and opacity changes both pass through
 * setColor, which scales the colour by the opacity when the flag asks for it. draw fills the
 * node's own quad command and queues it on the renderer.
 */
#include "engine/scene/AtlasNode.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"

namespace engine {

AtlasNode* AtlasNode::create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender)
{
    auto* node = new AtlasNode();
    if (node->initWithTileFile(tile, tileWidth, tileHeight, itemsToRender)) {
        node->autorelease();
        return node;
    }
    // The node was never autoreleased, so it is deleted directly; the destructor accepts an atlas
    // that was never set.
    delete node;
    return nullptr;
}

AtlasNode::~AtlasNode()
{
    if (_textureAtlas != nullptr) {
        _textureAtlas->release();
        _textureAtlas = nullptr;
    }
}

bool AtlasNode::initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender)
{
    // An empty file name skips the cache and takes the same failure path as an image that does not
    // load.
    Texture2D* texture = tile.empty() ? nullptr : TextureCache::getInstance()->addImage(tile);
    if (texture == nullptr) {
        log("AtlasNode: image %s could not be loaded; no atlas node made", tile.c_str());
        return false;
    }
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender)
{
    if (texture == nullptr) {
        log("AtlasNode: no texture given; no atlas node made");
        return false;
    }
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    _colorUnmodified = Color3B::WHITE;
    _isOpacityModifyRGB = true;
    // Premultiplied blending is the starting point; updateBlendFunc below replaces it when the
    // texture has straight alpha.
    _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;

    auto* atlas = new TextureAtlas();
    // A negative item count becomes an atlas of capacity 0.
    if (!atlas->initWithTexture(texture, std::max(itemsToRender, 0))) {
        log("AtlasNode: no atlas of %d quads could be made; no atlas node made", itemsToRender);
        atlas->release();
        return false;
    }
    setTextureAtlas(atlas);
    // setTextureAtlas has taken its own reference, so the one from new is dropped here and the
    // node remains as the owner.
    atlas->release();

    updateBlendFunc();
    _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
    calculateMaxItems();
    // Stored without the clamp used for the atlas; draw ignores a count of zero or less.
    _quadsToDraw = itemsToRender;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
    return true;
}

void AtlasNode::setTextureAtlas(TextureAtlas* textureAtlas)
{
    if (_textureAtlas == textureAtlas) {
        return;
    }
    // Retains the new atlas and releases the old one, so callers keep responsibility for their own
    // reference.
    assignRetained(_textureAtlas, textureAtlas);
}

void AtlasNode::calculateMaxItems()
{
    const Texture2D* texture = getTexture();
    if (texture == nullptr) {
        _itemsPerRow = _itemsPerColumn = 0;
        return;
    }
    // The tile size must be in the same unit as the size chosen here: pixels when the content
    // scale factor is ignored, otherwise scaled content units.
    const Size size = _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // The cast drops a partial tile at the edge: a height of 256 with tiles of 30 gives 8 rows. A
    // tile size of zero or less gives 0 instead of a division by it.
    _itemsPerColumn = _itemHeight > 0 ? static_cast<int>(size.height / static_cast<float>(_itemHeight)) : 0;
    _itemsPerRow = _itemWidth > 0 ? static_cast<int>(size.width / static_cast<float>(_itemWidth)) : 0;
}

// Texture and blending

Texture2D* AtlasNode::getTexture() const
{
    return _textureAtlas != nullptr ? _textureAtlas->getTexture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* texture)
{
    if (texture == nullptr || _textureAtlas == nullptr) {
        log("AtlasNode: no texture given, or no atlas yet; texture unchanged");
        return;
    }
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
}

void AtlasNode::updateBlendFunc()
{
    const Texture2D* texture = getTexture();
    if (texture != nullptr && !texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::STRAIGHT_ALPHA;
    }
}

// Colour

void AtlasNode::setColor(const Color3B& color)
{
    // The requested colour is kept apart from the scaled one, so later opacity changes start from
    // the full value and lose no precision.
    _colorUnmodified = color;
    Color3B shown = color;
    if (_isOpacityModifyRGB) {
        const int opacity = _displayedOpacity;
        // At opacity 128 a channel of 200 becomes 200 * 128 / 255 = 100. The product is computed
        // as int, so it does not overflow eight bits.
        shown.r = static_cast<uint8_t>(shown.r * opacity / 255);
        shown.g = static_cast<uint8_t>(shown.g * opacity / 255);
        shown.b = static_cast<uint8_t>(shown.b * opacity / 255);
    }
    Node::setColor(shown);
}

const Color3B& AtlasNode::getColor() const
{
    return _isOpacityModifyRGB ? _colorUnmodified : Node::getColor();
}

void AtlasNode::setOpacity(uint8_t opacity)
{
    // The node's opacity is set first, because setColor scales with _displayedOpacity.
    Node::setOpacity(opacity);
    if (_isOpacityModifyRGB) {
        setColor(_colorUnmodified);
    }
}

void AtlasNode::setOpacityModifyRGB(bool modify)
{
    // Must be read before the flag changes, since the flag decides which of the two colours
    // getColor returns.
    const Color3B color = getColor();
    _isOpacityModifyRGB = modify;
    setColor(color);
}

// Drawing

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/)
{
    const Texture2D* texture = getTexture();
    if (renderer == nullptr || texture == nullptr || _glProgramState == nullptr) {
        return;
    }
    // Never past the atlas's quads, whatever the subclass asked for.
    const ssize_t count = std::min(_quadsToDraw, _textureAtlas->getCapacity());
    if (count <= 0) {
        return;
    }
    // The command is a member, not a local, so the pointer given to the renderer stays valid after
    // draw returns, as long as the node lives.
    _quadCommand.init(_globalZOrder, texture->getName(), _glProgramState, _blendFunc, _textureAtlas->getQuads(), count,
        transform);
    renderer->addCommand(&_quadCommand);
}

} // namespace engine
