#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "engine/core/BlendFunc.h"
#include "engine/core/Mat4.h"
#include "engine/core/Rect.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/TextureProtocol.h"
#include "engine/render/TexturedQuad.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

// A textured rectangle: one quad cut from a texture by a rectangle that may be packed
// turned 90 degrees clockwise, flipped on either axis, and trimmed (an offset inside an
// untrimmed size). Alone it draws with one quad command that the renderer merges with
// its neighbours of the same texture; inside a SpriteBatchNode it is never visited and
// writes its quad into the batch's atlas instead whenever it is dirty.
class Sprite : public Node, public TextureProtocol {
public:
    static constexpr ssize_t INDEX_NOT_INITIALIZED = -1;
    // Cache key of the texture of sprites made without one.
    static const char* const WHITE_TEXTURE_KEY;
    // The shared 2 x 2 white texture under that key, made on first use; null when it
    // cannot be uploaded.
    static Texture2D* getWhiteTexture();

    // The white texture with a zero rectangle.
    static Sprite* create();
    // Null (logged) when the file yields no texture.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    // Null (logged) for a null texture.
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    // Null for a null frame or a name the sprite-frame cache does not hold (logged).
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    // Writes into the quad the texture coordinates of a rectangle of the texture, given in
    // points (packed a quarter turn round when rotated, and flipped as asked); nothing
    // for a texture without pixels.
    static void writeTextureCoords(TexturedQuad& quad, const Texture2D* texture, const Rect& rectInPoints,
        bool rotated = false, bool flippedX = false, bool flippedY = false);

    Sprite() = default;
    ~Sprite() override;

    std::string getDescription() const override;

    // Batch
    virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
    virtual void setBatchNode(SpriteBatchNode* batchNode);
    ssize_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(ssize_t atlasIndex) { _atlasIndex = atlasIndex; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    const Mat4& getTransformToBatch() const { return _transformToBatch; }

    // Texture. A file that yields no texture leaves the sprite as it is (logged); a null
    // texture means the white texture; a batched sprite keeps the batch's texture.
    virtual void setTexture(const std::string& filename);
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return _texture; }

    // Rectangle in points; the untrimmed size becomes the content size.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { _rect = rect; }
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    const TexturedQuad& getQuad() const { return _quad; }

    // Frames. An unknown name or a null frame leaves the sprite as it is (logged).
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setSpriteFrame(SpriteFrame* spriteFrame);
    virtual void setDisplayFrame(SpriteFrame* spriteFrame) { setSpriteFrame(spriteFrame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // A new autoreleased frame of what the sprite shows.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    // The frame at the index of the named animation of the animation cache; an unknown
    // animation or an index outside it leaves the sprite as it is (logged).
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);

    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    bool isFlippedX() const { return _flippedX; }
    void setFlippedX(bool flippedX);
    bool isFlippedY() const { return _flippedY; }
    void setFlippedY(bool flippedY);

    // Initialisers; each ends in initWithTexture (texture, rect, rotated).
    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    // Transform setters also mark a batched sprite and its descendants dirty.
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void setIgnoreAnchorPointForPosition(bool ignore) override;

    // Children of a batched sprite must be sprites; others are refused (logged).
    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Batched: rewrites the quad in the atlas when dirty, then the children's.
    void updateTransform() override;

    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    // Result of the last visibility test of a self-rendered sprite.
    bool isInsideBounds() const { return _insideBounds; }

protected:
    void updateColor() override;
    virtual void setTextureCoords(const Rect& rect);
    virtual void updateBlendFunc();

    // After a transform change: a batched sprite and its subtree rewrite their quads.
    void markTransformDirty();
    // The four corners from the offset position and the rectangle size, z = 0.
    void setVerticesFromRect();
    // Puts a new child and its subtree into this sprite's batch; false (logged) for a
    // child that cannot join it.
    bool joinBatch(Node* child);

    TextureAtlas* _textureAtlas = nullptr; // the batch's, not retained
    ssize_t _atlasIndex = INDEX_NOT_INITIALIZED;
    SpriteBatchNode* _batchNode = nullptr; // not retained
    bool _dirty = false;
    bool _recursiveDirty = false;
    bool _shouldBeHidden = false;
    Mat4 _transformToBatch;

    BlendFunc _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
    Texture2D* _texture = nullptr; // retained
    QuadCommand _quadCommand;

    Rect _rect;
    bool _rectRotated = false;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    TexturedQuad _quad{};

    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _insideBounds = true;
};

} // namespace engine
