#pragma once

#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace engine {

class Texture2D;

// One image of a sprite sheet: its rectangle in the texture (pixels, as packed), whether
// it was packed turned 90 degrees clockwise, its trim offset and its untrimmed size.
// The point values are the pixel values over the content scale factor at the time the
// frame is made.
class SpriteFrame : public Ref, public Clonable {
public:
    // Null texture allowed: the frame then has no texture until one is set.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
        const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    // The texture is loaded from the file when asked for.
    static SpriteFrame* create(const std::string& textureFileName, const Rect& rectInPixels, bool rotated,
        const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    SpriteFrame() = default;
    ~SpriteFrame() override;

    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
        const Size& originalSizeInPixels);
    bool initWithTextureFilename(const std::string& textureFileName, const Rect& rectInPixels, bool rotated,
        const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    const Rect& getRect() const { return _rect; }
    const Rect& getRectInPixels() const { return _rectInPixels; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    const Size& getOriginalSize() const { return _originalSize; }
    const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }
    const std::string& getTextureFileName() const { return _textureFilename; }

    // The texture set, else the texture of the file name through the texture cache (not
    // kept by the frame), else null.
    Texture2D* getTexture() const;
    void setTexture(Texture2D* texture);
    // The frame holds its texture: getTexture loads nothing.
    bool hasTexture() const { return _texture != nullptr; }

    SpriteFrame* clone() const override;

private:
    void store(const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    Vec2 _offset;
    Size _originalSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Vec2 _offsetInPixels;
    Size _originalSizeInPixels;
    Texture2D* _texture = nullptr;
    std::string _textureFilename;
};

} // namespace engine
