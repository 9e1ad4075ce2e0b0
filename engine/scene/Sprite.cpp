/*
 * Draws one textured quad, either on its own or as part of a sprite batch. On its own,
 * setTextureRect writes the corners in local space and draw queues the quad with the node's
 * transform. In a batch draw does nothing: setters mark the sprite dirty, and updateTransform
 * computes the corners in the batch's space and copies the quad to its slot in the shared atlas.
 * Texture, rectangle, flips and frame offset meet in setTextureRect, so a new texture or offset
 * has to be set before it runs.
 */
#include "engine/scene/Sprite.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/director/Director.h"
#include "engine/platform/Image.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

namespace {

constexpr int kWhiteSide = 2;

// Names every sprite looks up, made once: each is too long for a string's own buffer, so
// a name made per sprite cost an allocation.
const std::string& whiteTextureKey()
{
    // Built on the first call, not at program start, so it does not depend on the order in which
    // globals are set up.
    static const std::string key = Sprite::WHITE_TEXTURE_KEY;
    return key;
}

const std::string& spriteProgramName()
{
    static const std::string name = "ShaderPositionTextureColor_noMVP";
    return name;
}

float contentScaleFactor()
{
    const float factor = Director::getInstance()->getContentScaleFactor();
    // A factor of 0 or less counts as 1, so that scaling a rectangle by it can't shrink it to
    // nothing or turn it round.
    return factor > 0.0f ? factor : 1.0f;
}

Rect scaled(const Rect& rect, float factor)
{
    return Rect(rect.origin.x * factor, rect.origin.y * factor, rect.size.width * factor, rect.size.height * factor);
}

// Runs the initialiser on a new sprite; autoreleased on success, deleted on failure.
template <class Init>
Sprite* createWith(Init init)
{
    auto* sprite = new Sprite();
    if (init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

// The shared 2 x 2 white texture, made once and kept by the texture cache.
Texture2D* whiteTexture()
{
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* texture = cache->getTextureForKey(whiteTextureKey());
    if (texture != nullptr) {
        return texture;
    }
    // 2 * 2 pixels of 4 bytes each make 16 bytes; with all of them 0xFF the texture is opaque
    // white.
    unsigned char pixels[kWhiteSide * kWhiteSide * 4];
    std::fill(std::begin(pixels), std::end(pixels), 0xFF);
    auto* image = new Image();
    if (image->initWithRawData(pixels, sizeof(pixels), kWhiteSide, kWhiteSide, 8, false)) {
        texture = cache->addImage(image, whiteTextureKey());
    }
    // Drops this function's own reference whether or not the cache was given the image. The
    // texture is still null when the image could not be filled, and callers check for that.
    image->release();
    return texture;
}

} // namespace

const char* const Sprite::WHITE_TEXTURE_KEY = "/eng_2x2_white_image";

Texture2D* Sprite::getWhiteTexture()
{
    return whiteTexture();
}

// Factories

Sprite* Sprite::create()
{
    return createWith([](Sprite* sprite) { return sprite->init(); });
}

Sprite* Sprite::create(const std::string& filename)
{
    return createWith([&](Sprite* sprite) { return sprite->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect)
{
    return createWith([&](Sprite* sprite) { return sprite->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    return createWith([&](Sprite* sprite) { return sprite->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    return createWith([&](Sprite* sprite) { return sprite->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame)
{
    if (spriteFrame == nullptr) {
        log("Sprite: no sprite frame given; no sprite made");
        return nullptr;
    }
    return createWith([&](Sprite* sprite) { return sprite->initWithSpriteFrame(spriteFrame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (frame == nullptr) {
        log("Sprite: no sprite frame named %s; no sprite made", spriteFrameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite::~Sprite()
{
    // Gives back the reference taken in setTexture.
    if (_texture != nullptr) {
        _texture->release();
        _texture = nullptr;
    }
}

std::string Sprite::getDescription() const
{
    // While batched, the sprite is drawn from the atlas, so that texture's name is the one
    // reported.
    Texture2D* texture = _batchNode != nullptr && _textureAtlas != nullptr ? _textureAtlas->getTexture() : _texture;
    const int textureID = texture != nullptr ? static_cast<int>(texture->getName()) : 0;
    return formatString("<Sprite | Tag = %d, TextureID = %d>", _tag, textureID);
}

// Initialisers

bool Sprite::init()
{
    // The null texture is replaced by the white one in setTexture, so a sprite without an image is
    // valid; its rectangle is empty until one is set.
    return initWithTexture(nullptr, Rect::ZERO);
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    if (texture == nullptr) {
        log("Sprite: no texture given; no sprite made");
        return false;
    }
    const Size size = texture->getContentSize();
    return initWithTexture(texture, Rect(0.0f, 0.0f, size.width, size.height));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect)
{
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    // Sets the defaults first and then applies texture and rectangle. The texture has to come
    // before the rectangle, because texture coordinates are divided by its pixel size. Setting the
    // texture can also replace the blend function and opacity mode given here as defaults.
    bool result = Node::init();
    if (result) {
        _batchNode = nullptr;
        _recursiveDirty = false;
        setDirty(false);

        _opacityModifyRGB = true;
        _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
        _flippedX = false;
        _flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));

        _offsetPosition = Vec2::ZERO;
        _quad = TexturedQuad{};
        _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = Color4B::WHITE;

        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(spriteProgramName()));
        setTexture(texture);
        // No trimming is known at this point, so the rectangle's own size also serves as the
        // untrimmed size. initWithSpriteFrame corrects it afterwards.
        setTextureRect(rect, rotated, rect.size);
        setBatchNode(nullptr);
        result = _texture != nullptr;
        if (!result) {
            log("Sprite: the white texture could not be made; no sprite made");
        }
    }
    // setBatchNode has just cleared both flags. They are set again so that the first
    // updateTransform in a batch computes the quad even if no setter has been called since.
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame)
{
    if (spriteFrame == nullptr) {
        log("Sprite: no sprite frame given; no sprite made");
        return false;
    }
    Texture2D* texture = spriteFrame->getTexture();
    if (texture == nullptr) {
        log("Sprite: the sprite frame's texture %s could not be loaded; no sprite made",
            spriteFrame->getTextureFileName().c_str());
        return false;
    }
    // This first pass uses the frame's rectangle as if it were neither rotated nor trimmed.
    // setSpriteFrame then adds the offset, rotation and original size, which initWithTexture has
    // no way to receive in full.
    const bool result = initWithTexture(texture, spriteFrame->getRect());
    setSpriteFrame(spriteFrame);
    return result;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (frame == nullptr) {
        log("Sprite: no sprite frame named %s; no sprite made", spriteFrameName.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::initWithFile(const std::string& filename)
{
    // An empty name takes the failure path without asking the cache.
    Texture2D* texture = filename.empty() ? nullptr : TextureCache::getInstance()->addImage(filename);
    if (texture == nullptr) {
        log("Sprite: image %s could not be loaded; no sprite made", filename.c_str());
        return false;
    }
    const Size size = texture->getContentSize();
    return initWithTexture(texture, Rect(0.0f, 0.0f, size.width, size.height));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect)
{
    Texture2D* texture = filename.empty() ? nullptr : TextureCache::getInstance()->addImage(filename);
    if (texture == nullptr) {
        log("Sprite: image %s could not be loaded; no sprite made", filename.c_str());
        return false;
    }
    return initWithTexture(texture, rect);
}

// Texture

void Sprite::setTexture(const std::string& filename)
{
    Texture2D* texture = filename.empty() ? nullptr : TextureCache::getInstance()->addImage(filename);
    if (texture == nullptr) {
        log("Sprite: image %s could not be loaded; texture unchanged", filename.c_str());
        return;
    }
    // The texture goes first: the rectangle below is turned into coordinates by this texture's
    // size.
    setTexture(texture);
    const Size size = texture->getContentSize();
    setTextureRect(Rect(0.0f, 0.0f, size.width, size.height));
}

void Sprite::setTexture(Texture2D* texture)
{
    if (texture == nullptr) {
        texture = whiteTexture();
        if (texture == nullptr) {
            return;
        }
    }
    // A batched sprite keeps its own texture, since it is drawn from the atlas. Setting the same
    // texture again changes nothing, so the blend function stays as it is too.
    if (_batchNode != nullptr || _texture == texture) {
        return;
    }
    assignRetained(_texture, texture);
    updateBlendFunc();
}

void Sprite::updateBlendFunc()
{
    // The blend function and the opacity mode have to agree. Premultiplied pixels already carry
    // their alpha in the colour, so the vertex colour must carry the opacity as well; straight
    // pixels leave that multiplication to the blending, and doing it twice would darken the sprite
    // as it fades.
    if (_texture == nullptr || !_texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::STRAIGHT_ALPHA;
        setOpacityModifyRGB(false);
    } else {
        _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
        setOpacityModifyRGB(true);
    }
}

// Rectangle and texture coordinates

void Sprite::setTextureRect(const Rect& rect)
{
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    // Set before setTextureCoords, which reads it to decide how the rectangle lies in the texture.
    // The content size likewise comes before the offset that is worked out from it below.
    _rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    // The offset says how far the trimmed rectangle's centre lies from the centre of the untrimmed
    // frame. A flip mirrors the frame about that centre, so the offset changes sign on the flipped
    // axis.
    Vec2 relativeOffset = _unflippedOffsetPositionFromCenter;
    if (_flippedX) {
        relativeOffset.x = -relativeOffset.x;
    }
    if (_flippedY) {
        relativeOffset.y = -relativeOffset.y;
    }
    // For a content width of 100, a rectangle 60 wide and an offset of 5, the left edge is at 5 +
    // (100 - 60) / 2 = 25. Flipped on x it is at -5 + 20 = 15, which is the mirror image: 15 units
    // are then free on the left and 25 on the right.
    _offsetPosition.x = relativeOffset.x + (_contentSize.width - _rect.size.width) / 2;
    _offsetPosition.y = relativeOffset.y + (_contentSize.height - _rect.size.height) / 2;

    // In a batch the corners depend on the transform too, so updateTransform writes them later. On
    // its own the sprite needs only local corners, which can be written now.
    if (_batchNode != nullptr) {
        setDirty(true);
    } else {
        setVerticesFromRect();
    }
}

void Sprite::setVerticesFromRect()
{
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    _quad.bl.vertices = Vec3(x1, y1, 0.0f);
    _quad.br.vertices = Vec3(x2, y1, 0.0f);
    _quad.tl.vertices = Vec3(x1, y2, 0.0f);
    _quad.tr.vertices = Vec3(x2, y2, 0.0f);
}

void Sprite::setTextureCoords(const Rect& rectInPoints)
{
    const Texture2D* texture =
        _batchNode != nullptr && _textureAtlas != nullptr ? _textureAtlas->getTexture() : _texture;
    writeTextureCoords(_quad, texture, rectInPoints, _rectRotated, _flippedX, _flippedY);
}

void Sprite::writeTextureCoords(TexturedQuad& quad, const Texture2D* texture, const Rect& rectInPoints, bool rotated,
    bool flippedX, bool flippedY)
{
    // Without a texture that has pixels the quad keeps its old coordinates; this also keeps the
    // divisions below from dividing by zero.
    if (texture == nullptr || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
        return;
    }
    const Rect rect = scaled(rectInPoints, contentScaleFactor());
    const auto width = static_cast<float>(texture->getPixelsWide());
    const auto height = static_cast<float>(texture->getPixelsHigh());

    // A rotated frame is stored a quarter turn round, so its width runs along the texture's y axis
    // and its height along x. At a scale factor of 1, a 40 by 20 rectangle at (10, 30) covers x
    // from 10 to 30 and y from 30 to 70.
    if (rotated) {
        float left = rect.origin.x / width;
        float right = (rect.origin.x + rect.size.height) / width;
        float top = rect.origin.y / height;
        float bottom = (rect.origin.y + rect.size.width) / height;
        // The sprite's horizontal axis runs along the texture's vertical one here, so a flip on x
        // swaps top and bottom, and a flip on y swaps left and right.
        if (flippedX) {
            std::swap(top, bottom);
        }
        if (flippedY) {
            std::swap(left, right);
        }
        quad.bl.texCoords = Tex2F(left, top);
        quad.br.texCoords = Tex2F(left, bottom);
        quad.tl.texCoords = Tex2F(right, top);
        quad.tr.texCoords = Tex2F(right, bottom);
    } else {
        // A rectangle 32 wide at x = 16 in a texture 64 wide gives 0.25 and 0.75 at a scale factor
        // of 1. Texture rows count downwards from the top while the node's y axis points up, so
        // the lower corners take the larger value.
        float left = rect.origin.x / width;
        float right = (rect.origin.x + rect.size.width) / width;
        float top = rect.origin.y / height;
        float bottom = (rect.origin.y + rect.size.height) / height;
        if (flippedX) {
            std::swap(left, right);
        }
        if (flippedY) {
            std::swap(top, bottom);
        }
        quad.bl.texCoords = Tex2F(left, bottom);
        quad.br.texCoords = Tex2F(right, bottom);
        quad.tl.texCoords = Tex2F(left, top);
        quad.tr.texCoords = Tex2F(right, top);
    }
}

void Sprite::setFlippedX(bool flippedX)
{
    if (_flippedX == flippedX) {
        return;
    }
    _flippedX = flippedX;
    // Feeding the current values back in works out both the texture coordinates and the frame
    // offset again, as both depend on the flips. Passing _contentSize keeps the untrimmed size of
    // a trimmed frame.
    setTextureRect(_rect, _rectRotated, _contentSize);
}

void Sprite::setFlippedY(bool flippedY)
{
    if (_flippedY == flippedY) {
        return;
    }
    _flippedY = flippedY;
    setTextureRect(_rect, _rectRotated, _contentSize);
}

// Frames

void Sprite::setSpriteFrame(const std::string& spriteFrameName)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (frame == nullptr) {
        log("Sprite: no sprite frame named %s; frame unchanged", spriteFrameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* spriteFrame)
{
    if (spriteFrame == nullptr) {
        log("Sprite: no sprite frame given; frame unchanged");
        return;
    }
    Texture2D* texture = spriteFrame->getTexture();
    if (texture == nullptr) {
        log("Sprite: the sprite frame's texture %s could not be loaded; frame unchanged",
            spriteFrame->getTextureFileName().c_str());
        return;
    }
    // Nothing has been changed up to here, so a failure above leaves the old frame whole. Offset
    // and texture must both be in place before setTextureRect, which uses them for the corners and
    // the coordinates.
    _unflippedOffsetPositionFromCenter = spriteFrame->getOffset();
    if (texture != _texture) {
        setTexture(texture);
    }
    _rectRotated = spriteFrame->isRotated();
    setTextureRect(spriteFrame->getRect(), _rectRotated, spriteFrame->getOriginalSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const
{
    if (frame == nullptr || _texture == nullptr) {
        return false;
    }
    // Compares values, not frame objects: another frame with the same rectangle, texture name and
    // offset counts as displayed.
    const Texture2D* texture = frame->getTexture();
    return texture != nullptr && frame->getRect().equals(_rect) && texture->getName() == _texture->getName()
        && frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    // The frame is made from the sprite's current state, not looked up. Rectangle, offset and size
    // are kept in points and go to the factory in pixels: with a factor of 2, a width of 50
    // becomes 100.
    const float factor = contentScaleFactor();
    return SpriteFrame::createWithTexture(_texture, scaled(_rect, factor), _rectRotated,
        Vec2(_unflippedOffsetPositionFromCenter.x * factor, _unflippedOffsetPositionFromCenter.y * factor),
        Size(_contentSize.width * factor, _contentSize.height * factor));
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex)
{
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (animation == nullptr) {
        log("Sprite: no animation named %s; frame unchanged", animationName.c_str());
        return;
    }
    const Vector<AnimationFrame*>& frames = animation->getFrames();
    // The index is tested for a negative value before it is cast to an unsigned type; an index
    // equal to the number of frames is refused as well.
    if (frameIndex < 0 || static_cast<size_t>(frameIndex) >= frames.size()) {
        log("Sprite: animation %s has no frame %ld; frame unchanged", animationName.c_str(),
            static_cast<long>(frameIndex));
        return;
    }
    setSpriteFrame(frames.at(static_cast<size_t>(frameIndex))->getSpriteFrame());
}

// Colour

void Sprite::updateColor()
{
    const Color4B color = vertexColor(_displayedColor, _displayedOpacity, _opacityModifyRGB);
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;

    // A sprite with a slot in the atlas sends its quad there at once; one without a slot is marked
    // dirty, so updateTransform sends it later. Outside a batch nothing more is needed, because
    // draw passes on _quad itself.
    if (_batchNode != nullptr) {
        if (_atlasIndex != INDEX_NOT_INITIALIZED && _textureAtlas != nullptr) {
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        } else {
            setDirty(true);
        }
    }
}

void Sprite::setOpacityModifyRGB(bool modify)
{
    // The corner colours are derived from this flag, so they are computed again, but only when it
    // really changes.
    if (_opacityModifyRGB == modify) {
        return;
    }
    _opacityModifyRGB = modify;
    updateColor();
}

// Drawing

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (_batchNode != nullptr || renderer == nullptr || _texture == nullptr || _glProgramState == nullptr) {
        return;
    }
    // Visibility is tested again only when the transform has changed; in other frames the last
    // answer in _insideBounds still holds.
    if ((flags & FLAGS_TRANSFORM_DIRTY) != 0) {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    if (!_insideBounds) {
        return;
    }
    // The renderer is handed the address of the command, so the command is a member and not a
    // local that would be gone when this method returns.
    _quadCommand.init(_globalZOrder, _texture->getName(), _glProgramState, _blendFunc, &_quad, 1, transform);
    renderer->addCommand(&_quadCommand);
}

// Batch

void Sprite::setBatchNode(SpriteBatchNode* batchNode)
{
    // Leaving a batch forgets the slot and the atlas and writes the corners again in local space,
    // because updateTransform had left them in the batch's space. Joining takes the batch's atlas
    // but does not assign _atlasIndex, so until that is set no quad can be sent.
    _batchNode = batchNode;
    if (batchNode == nullptr) {
        _atlasIndex = INDEX_NOT_INITIALIZED;
        _textureAtlas = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        setVerticesFromRect();
    } else {
        _transformToBatch = Mat4::IDENTITY;
        _textureAtlas = batchNode->getTextureAtlas();
    }
}

void Sprite::updateTransform()
{
    // Only dirty sprites are computed again. The result builds on the parent sprite's
    // _transformToBatch and _shouldBeHidden, so a parent has to be updated before its children.
    // The flags are cleared only once the quad is written.
    if (isDirty()) {
        const Sprite* parentSprite = nullptr;
        // A direct child of the batch node has no parent sprite: its own transform already leads
        // into the batch's space.
        if (_parent != nullptr && _parent != static_cast<Node*>(_batchNode)) {
            parentSprite = dynamic_cast<const Sprite*>(_parent);
        }
        if (!_visible || (parentSprite != nullptr && parentSprite->_shouldBeHidden)) {
            // The quad keeps its slot in the atlas, so a hidden sprite is drawn as a single point,
            // which covers no pixels. Setting _shouldBeHidden passes this on to child sprites,
            // even those that are visible themselves.
            _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = Vec3(0.0f, 0.0f, 0.0f);
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            if (parentSprite == nullptr) {
                _transformToBatch = getNodeToParentTransform();
            } else {
                // The parent stands on the left, so a corner first goes through this sprite's own
                // transform and then through the parent's.
                _transformToBatch = parentSprite->_transformToBatch * getNodeToParentTransform();
            }
            const float* m = _transformToBatch.m;
            const float x1 = _offsetPosition.x;
            const float y1 = _offsetPosition.y;
            const float x2 = x1 + _rect.size.width;
            const float y2 = y1 + _rect.size.height;
            // The matrix is stored by columns: 0 and 1 hold the x axis, 4 and 5 the y axis, 12 and
            // 13 the shift. sr2 is the negated m[4], so subtracting y1 * sr2 adds y1 * m[4]. With
            // a scale of 2 and a shift of 10, x1 = 5 lands at 5 * 2 + 10 = 20.
            const float x = m[12];
            const float y = m[13];
            const float cr = m[0];
            const float sr = m[1];
            const float cr2 = m[5];
            const float sr2 = -m[4];
            const float z = _positionZ;
            _quad.bl.vertices = Vec3(x1 * cr - y1 * sr2 + x, x1 * sr + y1 * cr2 + y, z);
            _quad.br.vertices = Vec3(x2 * cr - y1 * sr2 + x, x2 * sr + y1 * cr2 + y, z);
            _quad.tr.vertices = Vec3(x2 * cr - y2 * sr2 + x, x2 * sr + y2 * cr2 + y, z);
            _quad.tl.vertices = Vec3(x1 * cr - y2 * sr2 + x, x1 * sr + y2 * cr2 + y, z);
        }
        if (_textureAtlas != nullptr && _atlasIndex != INDEX_NOT_INITIALIZED) {
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        }
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void Sprite::markTransformDirty()
{
    // The flag says that this sprite and its child sprites are marked already, so a run of setter
    // calls walks the tree once. It stays set until updateTransform clears it.
    if (_recursiveDirty) {
        return;
    }
    _recursiveDirty = true;
    setDirty(true);
    // The corners of child sprites are computed through this transform, so they go out of date
    // along with it.
    if (!_children.empty()) {
        setDirtyRecursively(true);
    }
}

void Sprite::setDirtyRecursively(bool value)
{
    _recursiveDirty = value;
    setDirty(value);
    for (Node* child : _children) {
        // A child that is not a sprite is passed over, together with whatever hangs below it.
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            sprite->setDirtyRecursively(true);
        }
    }
}

void Sprite::setReorderChildDirtyRecursively()
{
    // Marks this sprite and the sprites above it up to the batch node, so that a sort starting at
    // the top finds its way down to the change. Each ancestor climbs on by itself, so the later
    // steps of the loop meet sprites already marked and return here. The climb ends at the first
    // ancestor that is not a sprite.
    if (_reorderChildDirty) {
        return;
    }
    _reorderChildDirty = true;
    for (Node* node = _parent; node != nullptr && node != static_cast<Node*>(_batchNode); node = node->getParent()) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (sprite == nullptr) {
            break;
        }
        sprite->setReorderChildDirtyRecursively();
    }
}

// Transform setters

// A batched sprite's quad follows its transform: each setter marks it dirty, and only
// when the value changes.

void Sprite::setScaleX(float scaleX)
{
    if (scaleX == _scaleX) {
        return;
    }
    Node::setScaleX(scaleX);
    markTransformDirty();
}

void Sprite::setScaleY(float scaleY)
{
    if (scaleY == _scaleY) {
        return;
    }
    Node::setScaleY(scaleY);
    markTransformDirty();
}

void Sprite::setScale(float scale)
{
    // The z scale is compared too: with x and y already at the value but z different, the call
    // still has to go through.
    if (scale == _scaleX && scale == _scaleY && scale == _scaleZ) {
        return;
    }
    Node::setScale(scale);
    markTransformDirty();
}

void Sprite::setScale(float scaleX, float scaleY)
{
    if (scaleX == _scaleX && scaleY == _scaleY) {
        return;
    }
    Node::setScale(scaleX, scaleY);
    markTransformDirty();
}

void Sprite::setPosition(const Vec2& position)
{
    if (position.equals(_position)) {
        return;
    }
    Node::setPosition(position);
    markTransformDirty();
}

void Sprite::setPosition(float x, float y)
{
    // Goes through the other overload, so the test for a change and the marking stay in one place.
    setPosition(Vec2(x, y));
}

void Sprite::setPositionZ(float positionZ)
{
    if (positionZ == _positionZ) {
        return;
    }
    Node::setPositionZ(positionZ);
    markTransformDirty();
}

void Sprite::setSkewX(float skewX)
{
    if (skewX == _skewX) {
        return;
    }
    Node::setSkewX(skewX);
    markTransformDirty();
}

void Sprite::setSkewY(float skewY)
{
    if (skewY == _skewY) {
        return;
    }
    Node::setSkewY(skewY);
    markTransformDirty();
}

void Sprite::setAnchorPoint(const Vec2& anchorPoint)
{
    if (anchorPoint.equals(_anchorPoint)) {
        return;
    }
    Node::setAnchorPoint(anchorPoint);
    markTransformDirty();
}

void Sprite::setVisible(bool visible)
{
    if (visible == _visible) {
        return;
    }
    Node::setVisible(visible);
    // Visibility counts as a transform change because updateTransform collapses the quad or
    // restores it accordingly.
    markTransformDirty();
}

void Sprite::setRotation(float rotation)
{
    if (rotation == _rotationZ_X) {
        return;
    }
    Node::setRotation(rotation);
    markTransformDirty();
}

void Sprite::setRotationSkewX(float rotationX)
{
    if (rotationX == _rotationZ_X) {
        return;
    }
    Node::setRotationSkewX(rotationX);
    markTransformDirty();
}

void Sprite::setRotationSkewY(float rotationY)
{
    if (rotationY == _rotationZ_Y) {
        return;
    }
    Node::setRotationSkewY(rotationY);
    markTransformDirty();
}

void Sprite::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (ignore == _ignoreAnchorPointForPosition) {
        return;
    }
    Node::setIgnoreAnchorPointForPosition(ignore);
    markTransformDirty();
}

// Children

bool Sprite::joinBatch(Node* child)
{
    // The tests here and the request for room come before appendChild, so a refused child is never
    // handed to the batch.
    if (child == nullptr || child->getParent() != nullptr || child == this) {
        log("Sprite::addChild: null child, or one that already has a parent; ignored");
        return false;
    }
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (sprite == nullptr) {
        log("Sprite::addChild: a batched sprite takes only sprites as children; child (tag %d) refused",
            child->getTag());
        return false;
    }
    if (!_batchNode->makeRoomFor(sprite)) {
        return false;
    }
    _batchNode->appendChild(sprite);
    // The new child has still to be sorted into its drawing order, so the path up to the batch
    // node is marked. If this sprite is marked already, so is that path.
    if (!_reorderChildDirty) {
        setReorderChildDirtyRecursively();
    }
    return true;
}

void Sprite::addChild(Node* child, int localZOrder, int tag)
{
    // The child joins the batch while it still has no parent, which joinBatch insists on, and
    // enters the tree afterwards. A refusal keeps it out of both. Outside a batch joinBatch is
    // skipped, as it relies on _batchNode.
    if (_batchNode != nullptr && !joinBatch(child)) {
        return;
    }
    Node::addChild(child, localZOrder, tag);
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (_batchNode != nullptr && !joinBatch(child)) {
        return;
    }
    Node::addChild(child, localZOrder, name);
}

void Sprite::removeChild(Node* child, bool cleanup)
{
    if (child == nullptr || child->getParent() != this) {
        return;
    }
    // The child leaves the atlas while it is still in the tree, because removing it from the tree
    // may give up the last reference to it.
    if (_batchNode != nullptr) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            _batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup)
{
    if (_batchNode != nullptr) {
        // Walks a snapshot, so a change to _children during the loop can't upset it.
        for (Node* child : snapshotChildren()) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) {
                _batchNode->removeSpriteFromAtlas(sprite);
            }
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::reorderChild(Node* child, int localZOrder)
{
    if (child == nullptr || child->getParent() != this) {
        return;
    }
    // In a batch the drawing order is the order of quads in the atlas, so the batch node has to
    // hear of the change as well as the ancestors. The flag keeps further calls before the next
    // sort from repeating this.
    if (_batchNode != nullptr && !_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, localZOrder);
}

void Sprite::sortAllChildren()
{
    if (!_reorderChildDirty) {
        return;
    }
    Node::sortAllChildren();
    // The atlas holds the quads of the whole subtree, so in a batch the children sort their own
    // children in the same pass; a child sprite with nothing to reorder returns at once. Outside a
    // batch only this level is sorted here.
    if (_batchNode != nullptr) {
        for (Node* child : _children) {
            child->sortAllChildren();
        }
    }
}

} // namespace engine
