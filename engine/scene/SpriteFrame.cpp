/*
 * Builds frames from pixel measurements and derives their point values. Both ways of creating a
 * frame end in store, which divides by the director's content scale factor of that moment, so a
 * later change of the factor leaves existing frames as they are. A frame either retains the
 * texture it was given or keeps a file name, which getTexture passes to the texture cache for as
 * long as no texture is set.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

float contentScaleFactor()
{
    // Callers divide by this, so a factor of zero or less is replaced by 1, which leaves points
    // equal to pixels.
    const float factor = Director::getInstance()->getContentScaleFactor();
    return factor > 0.0f ? factor : 1.0f;
}

} // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels)
{
    // An untrimmed frame: the rectangle's own size doubles as the original size.
    return createWithTexture(texture, rectInPixels, false, Vec2::ZERO, rectInPixels.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
    const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    auto* frame = new SpriteFrame();
    frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(const std::string& textureFileName, const Rect& rectInPixels, bool rotated,
    const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    auto* frame = new SpriteFrame();
    frame->initWithTextureFilename(textureFileName, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame()
{
    if (_texture != nullptr) {
        _texture->release();
    }
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
    const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    setTexture(texture);
    store(rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& textureFileName, const Rect& rectInPixels, bool rotated,
    const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    // Clearing the texture makes getTexture fall through to the file name.
    setTexture(nullptr);
    _textureFilename = textureFileName;
    store(rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    return true;
}

void SpriteFrame::store(const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
    const Size& originalSizeInPixels)
{
    // With a factor of 2, a pixel rectangle at (10, 20) of 64 x 32 becomes (5, 10) of 32 x 16 in
    // points.
    const float factor = contentScaleFactor();
    _rectInPixels = rectInPixels;
    _rect = Rect(rectInPixels.origin.x / factor, rectInPixels.origin.y / factor, rectInPixels.size.width / factor,
        rectInPixels.size.height / factor);
    _rotated = rotated;
    _offsetInPixels = offsetInPixels;
    _offset = Vec2(offsetInPixels.x / factor, offsetInPixels.y / factor);
    _originalSizeInPixels = originalSizeInPixels;
    _originalSize = Size(originalSizeInPixels.width / factor, originalSizeInPixels.height / factor);
}

Texture2D* SpriteFrame::getTexture() const
{
    if (_texture != nullptr) {
        return _texture;
    }
    if (!_textureFilename.empty()) {
        return TextureCache::getInstance()->addImage(_textureFilename);
    }
    return nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture)
{
    if (_texture == texture) {
        return;
    }
    assignRetained(_texture, texture);
}

SpriteFrame* SpriteFrame::clone() const
{
    auto* copy = new SpriteFrame();
    // This call resets the texture, so setTexture has to follow it. The point values are worked
    // out anew from the pixels.
    copy->initWithTextureFilename(_textureFilename, _rectInPixels, _rotated, _offsetInPixels, _originalSizeInPixels);
    copy->setTexture(_texture);
    copy->autorelease();
    return copy;
}

} // namespace engine
