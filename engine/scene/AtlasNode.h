#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "engine/core/BlendFunc.h"
#include "engine/core/Color3B.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/TextureProtocol.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;
class TextureAtlas;

// Base of nodes that draw a run of equal tiles cut from one texture laid out as a grid
// (a character map). Subclasses write the quads in updateAtlasValues; the first
// quads-to-draw of them are drawn with one quad command.
class AtlasNode : public Node, public TextureProtocol {
public:
    // Null (logged) when the file yields no texture.
    static AtlasNode* create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);

    AtlasNode() = default;
    ~AtlasNode() override;

    // False (logged) for a null texture or when no atlas can be made. A tile size of 0
    // gives no rows or columns.
    bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender);
    bool initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);

    // Writes the quads; nothing here.
    virtual void updateAtlasValues() {}

    Texture2D* getTexture() const override;
    // A null texture is refused (logged).
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas);
    ssize_t getQuadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(ssize_t quadsToDraw) { _quadsToDraw = quadsToDraw; }
    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    // Measures the tile grid in pixels instead of points.
    void setIgnoreContentScaleFactor(bool ignore) { _ignoreContentScaleFactor = ignore; }
    bool isIgnoreContentScaleFactor() const { return _ignoreContentScaleFactor; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // With opacity modifying RGB the node's colour is the set colour times the opacity,
    // and getColor returns the colour as set.
    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

protected:
    void calculateMaxItems();
    void updateBlendFunc();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    Color3B _colorUnmodified = Color3B::WHITE;
    TextureAtlas* _textureAtlas = nullptr; // one reference
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
    ssize_t _quadsToDraw = 0;
    bool _ignoreContentScaleFactor = false;
    QuadCommand _quadCommand;
};

} // namespace engine
