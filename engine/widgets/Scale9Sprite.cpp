/*
 * Draws one image stretched to the node's size by cutting it into a 3 by 3 grid of sprites, so
 * that corners keep their shape while edges and centre stretch. Loading goes through
 * updateWithBatchNode, which drops the old slices, resolves the cap insets and cuts anew. Setting
 * a size only marks the positions dirty; updatePositions scales and places the slices at the next
 * visit. Changing the insets cuts again from the kept image, rect and rotation. The batch node is
 * there for its texture: the slices are children of this node, not of the batch node.
 */
#include "engine/widgets/Scale9Sprite.h"

#include <sys/types.h>

#include <algorithm>

#include "engine/core/AffineTransform.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {
namespace extension {

namespace {

// The constructor runs during static initialisation and is given the name together with
// createInstance; the variable itself is not read here.
const ObjectFactory::TypeEntry s_registration("Scale9Sprite", &Scale9Sprite::createInstance);

// A batch node holds the texture for the slices: one sprite per cell.
constexpr ssize_t kSliceCount = 9;

// Local z of the slices: corners over edges over the centre.
constexpr int kCentreZ = 0;
constexpr int kEdgeZ = 1;
constexpr int kCornerZ = 2;

// Where a cell of an image packed turned clockwise lies in its texture: the image's
// (x, y) lands at (rect x + rect height - y, rect y + x). The sprite takes the origin
// of that box with the cell's own, unturned size.
Rect rotatedCell(const Rect& cell, const Rect& rect)
{
    // A point is turned first and moved second. With a rect at (100, 50) of 40 x 20, the cell (0,
    // 0, 10, 5) becomes a box from (115, 50) to (120, 60), so the result is (115, 50, 10, 5).
    AffineTransform t = AffineTransform::IDENTITY;
    t = translateAffineTransform(t, rect.size.height + rect.origin.x, rect.origin.y);
    t = rotateAffineTransform(t, 1.57079633f);
    const Rect box = applyAffineTransformToRect(cell, t);
    return Rect(box.origin.x, box.origin.y, cell.size.width, cell.size.height);
}

Rect translatedCell(const Rect& cell, const Rect& rect)
{
    return Rect(cell.origin.x + rect.origin.x, cell.origin.y + rect.origin.y, cell.size.width, cell.size.height);
}

} // namespace

Scale9Sprite* Scale9Sprite::create()
{
    return createAutoreleased<Scale9Sprite>();
}

Scale9Sprite::Scale9Sprite() = default;

Scale9Sprite::~Scale9Sprite()
{
    releaseSlices();
    if (_scale9Image != nullptr) {
        _scale9Image->release();
    }
}

bool Scale9Sprite::init()
{
    return initWithBatchNode(nullptr, Rect::ZERO, Rect::ZERO);
}

// Loading

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    // A zero rect stands for the whole texture and zero cap insets for a split into thirds; the
    // shorter overloads rely on both.
    return initWithBatchNode(SpriteBatchNode::create(file, kSliceCount), rect, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect)
{
    return initWithFile(file, rect, Rect::ZERO);
}

// The argument order sets this apart from the overload that takes a file and a rect: here the rect
// is the cap insets, and the whole image is used.
bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file)
{
    return initWithFile(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file)
{
    return initWithFile(file, Rect::ZERO, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    if (spriteFrame == nullptr) {
        log("Scale9Sprite: no sprite frame given; the image stays as it was");
        return false;
    }
    SpriteBatchNode* batchNode = SpriteBatchNode::createWithTexture(spriteFrame->getTexture(), kSliceCount);
    return initWithBatchNode(batchNode, spriteFrame->getRect(), spriteFrame->isRotated(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame)
{
    return initWithSpriteFrame(spriteFrame, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (frame == nullptr) {
        log("Scale9Sprite: no sprite frame named %s; the image stays as it was", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name)
{
    return initWithSpriteFrameName(name, Rect::ZERO);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets)
{
    if (batchNode != nullptr) {
        updateWithBatchNode(batchNode, rect, rotated, capInsets);
    }
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _positionsAreDirty = true;
    return true;
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets)
{
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame)
{
    if (spriteFrame == nullptr) {
        log("Scale9Sprite: no sprite frame given; the image stays as it was");
        return;
    }
    SpriteBatchNode* batchNode = SpriteBatchNode::createWithTexture(spriteFrame->getTexture(), kSliceCount);
    updateWithBatchNode(batchNode, spriteFrame->getRect(), spriteFrame->isRotated(), Rect::ZERO);
    // The new frame is cut into thirds, and the distances go back to 0 to match; otherwise the
    // next setInset call would mix in distances meant for the old image.
    _insetLeft = 0.0f;
    _insetTop = 0.0f;
    _insetRight = 0.0f;
    _insetBottom = 0.0f;
}

// Slicing

bool Scale9Sprite::updateWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
    const Rect& capInsets)
{
    const uint8_t opacity = getOpacity();
    const Color3B color = getColor();

    // Takes off every child, not the slices alone. When setCapInsets passes _scale9Image back in,
    // the reference held by that member keeps the batch node alive through this.
    removeAllChildrenWithCleanup(true);
    releaseSlices();
    assignRetained(_scale9Image, batchNode);
    if (_scale9Image == nullptr) {
        return false;
    }
    _scale9Image->removeAllChildrenWithCleanup(true);
    _capInsets = capInsets;
    _spriteFrameRotated = rotated;

    Rect imageRect = rect;
    if (imageRect.equals(Rect::ZERO)) {
        const Size textureSize = _scale9Image->getTexture()->getContentSize();
        imageRect = Rect(0.0f, 0.0f, textureSize.width, textureSize.height);
    }
    // The resolved rect is kept, not a zero one as given, so a later change of insets cuts the
    // same area and the inset distances are measured from its size.
    _spriteRect = imageRect;
    _originalSize = imageRect.size;
    _preferredSize = _originalSize;
    _capInsetsInternal = internalInsets(capInsets, imageRect.size);

    // The nine slices and the batch node: one block for the children, not three as it grows.
    _children.reserve(static_cast<size_t>(kSliceCount) + 1);
    createSlices(imageRect, rotated);
    setContentSize(_originalSize);
    addChild(_scale9Image);

    if (_spritesGenerated) {
        // The new slices take the colour and opacity the old ones had.
        setOpacity(opacity);
        setColor(color);
    }
    _spritesGenerated = true;
    return true;
}

Rect Scale9Sprite::internalInsets(const Rect& capInsets, const Size& imageSize) const
{
    const float w = imageSize.width;
    const float h = imageSize.height;
    if (capInsets.equals(Rect::ZERO)) {
        // An image of 90 x 60 gives (30, 20, 30, 20): the corners, the edges and the centre are
        // all 30 x 20.
        return Rect(w / 3.0f, h / 3.0f, w / 3.0f, h / 3.0f);
    }
    // Insets reaching past the image would give cells of negative size.
    const float left = std::clamp(capInsets.origin.x, 0.0f, w);
    // The origin is settled before the size, as what remains beyond it bounds the size: on a 90 x
    // 60 image (80, 10, 30, 20) becomes (80, 10, 10, 20). This also keeps the upper bound given to
    // std::clamp from falling below 0.
    const float top = std::clamp(capInsets.origin.y, 0.0f, h);
    const Rect inside(left, top, std::clamp(capInsets.size.width, 0.0f, w - left),
        std::clamp(capInsets.size.height, 0.0f, h - top));
    if (!inside.equals(capInsets)) {
        log("Scale9Sprite: cap insets (%g, %g, %g, %g) reach outside the %g x %g image; (%g, %g, %g, %g) used",
            capInsets.origin.x, capInsets.origin.y, capInsets.size.width, capInsets.size.height, w, h, inside.origin.x,
            inside.origin.y, inside.size.width, inside.size.height);
    }
    return inside;
}

void Scale9Sprite::createSlices(const Rect& rect, bool rotated)
{
    // The insets describe the centre cell, with y counted down from the image's top. On 90 x 60
    // with (10, 5, 60, 40) the borders are 10 at the left, 5 at the top, 20 at the right and 15 at
    // the bottom.
    const float l = _capInsetsInternal.origin.x;
    const float t = _capInsetsInternal.origin.y;
    const float cw = _capInsetsInternal.size.width;
    const float ch = _capInsetsInternal.size.height;
    const float w = rect.size.width;
    const float h = rect.size.height;
    const float rightWidth = w - (l + cw);
    const float bottomHeight = h - (t + ch);

    Texture2D* texture = _scale9Image->getTexture();
    const auto makeSlice = [&](float x, float y, float width, float height, int z) {
        const Rect cell(x, y, width, height);
        Sprite* slice =
            Sprite::createWithTexture(texture, rotated ? rotatedCell(cell, rect) : translatedCell(cell, rect), rotated);
        // A slice that cannot be made stays null; updatePositions does without an edge, but needs
        // the corners and the centre.
        if (slice == nullptr) {
            return static_cast<Sprite*>(nullptr);
        }
        // This reference belongs to the member pointer and is given back by releaseSlices, apart
        // from the place the slice has among the children.
        slice->retain();
        addChild(slice, z);
        return slice;
    };
    _centre = makeSlice(l, t, cw, ch, kCentreZ);
    _top = makeSlice(l, 0.0f, cw, t, kEdgeZ);
    _bottom = makeSlice(l, t + ch, cw, bottomHeight, kEdgeZ);
    _left = makeSlice(0.0f, t, l, ch, kEdgeZ);
    _right = makeSlice(l + cw, t, rightWidth, ch, kEdgeZ);
    _topLeft = makeSlice(0.0f, 0.0f, l, t, kCornerZ);
    _topRight = makeSlice(l + cw, 0.0f, rightWidth, t, kCornerZ);
    _bottomLeft = makeSlice(0.0f, t + ch, l, bottomHeight, kCornerZ);
    _bottomRight = makeSlice(l + cw, t + ch, rightWidth, bottomHeight, kCornerZ);
}

void Scale9Sprite::releaseSlices()
{
    for (Sprite** slice :
        {&_topLeft, &_top, &_topRight, &_left, &_centre, &_right, &_bottomLeft, &_bottom, &_bottomRight}) {
        if (*slice != nullptr) {
            (*slice)->release();
            *slice = nullptr;
        }
    }
}

// Layout

void Scale9Sprite::setContentSize(const Size& size)
{
    Node::setContentSize(size);
    // Only marked here: however often the size changes between two visits, the slices are laid out
    // once.
    _positionsAreDirty = true;
}

void Scale9Sprite::setPreferredSize(const Size& size)
{
    setContentSize(size);
    _preferredSize = size;
}

void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (_positionsAreDirty) {
        updatePositions();
        _positionsAreDirty = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

// Corners keep their size; the middle row and column take what is left. A zero-size
// centre cell stretches to nothing, and the borders still sit at the edges. Narrower (or
// lower) than its two borders, the sprite squeezes the borders to fit and shows no
// centre: nothing is drawn outside its box.
void Scale9Sprite::updatePositions()
{
    // Without an image there is nothing to place. The visit clears the dirty flag all the same;
    // loading sets it again through setContentSize.
    if (_topLeft == nullptr || _topRight == nullptr || _bottomLeft == nullptr || _bottomRight == nullptr
        || _centre == nullptr) {
        return;
    }
    const Size size = _contentSize;
    const Size centreSize = _centre->getContentSize();
    const float borderWidth = _topLeft->getContentSize().width + _topRight->getContentSize().width;
    const float borderHeight = _topLeft->getContentSize().height + _bottomRight->getContentSize().height;
    // Stays 1 while the borders fit. With borders of 30 and 30 and a width of 30 it is 0.5: each
    // border shrinks to 15 and nothing is left for the centre.
    const float squeezeX = size.width < borderWidth && borderWidth > 0.0f ? std::max(size.width, 0.0f) / borderWidth : 1.0f;
    const float squeezeY = size.height < borderHeight && borderHeight > 0.0f ? std::max(size.height, 0.0f) / borderHeight : 1.0f;
    // In the usual case, borders of 30 and 30, a centre of 30 and a width of 150 leave 90: the
    // centre's scale is 3 and the right column starts at x 120.
    const float sizableWidth = std::max(size.width - borderWidth, 0.0f);
    const float sizableHeight = std::max(size.height - borderHeight, 0.0f);
    const float horizontalScale = centreSize.width > 0.0f ? sizableWidth / centreSize.width : 0.0f;
    const float verticalScale = centreSize.height > 0.0f ? sizableHeight / centreSize.height : 0.0f;
    // For a centre cell of zero width the scale is 0 and says nothing about the gap, so the
    // remaining width itself places the right column.
    const float rescaledWidth = centreSize.width > 0.0f ? centreSize.width * horizontalScale : sizableWidth;
    const float rescaledHeight = centreSize.height > 0.0f ? centreSize.height * verticalScale : sizableHeight;
    const float leftWidth = _bottomLeft->getContentSize().width * squeezeX;
    const float bottomHeight = _bottomLeft->getContentSize().height * squeezeY;

    for (Sprite* slice : {_topLeft, _top, _topRight, _left, _centre, _right, _bottomLeft, _bottom, _bottomRight}) {
        if (slice != nullptr) {
            slice->setAnchorPoint(Vec2::ZERO);
        }
    }
    for (Sprite* corner : {_topLeft, _topRight, _bottomLeft, _bottomRight}) {
        corner->setScaleX(squeezeX);
        corner->setScaleY(squeezeY);
    }
    _centre->setScaleX(horizontalScale);
    _centre->setScaleY(verticalScale);
    _bottomLeft->setPosition(Vec2(0.0f, 0.0f));
    _bottomRight->setPosition(Vec2(leftWidth + rescaledWidth, 0.0f));
    _topLeft->setPosition(Vec2(0.0f, bottomHeight + rescaledHeight));
    _topRight->setPosition(Vec2(leftWidth + rescaledWidth, bottomHeight + rescaledHeight));
    // Edges stretch along their length only; across it they take the corners' squeeze, so that
    // they stay as thick as the corners beside them.
    if (_left != nullptr) {
        _left->setPosition(Vec2(0.0f, bottomHeight));
        _left->setScaleX(squeezeX);
        _left->setScaleY(verticalScale);
    }
    if (_right != nullptr) {
        _right->setPosition(Vec2(leftWidth + rescaledWidth, bottomHeight));
        _right->setScaleX(squeezeX);
        _right->setScaleY(verticalScale);
    }
    if (_bottom != nullptr) {
        _bottom->setPosition(Vec2(leftWidth, 0.0f));
        _bottom->setScaleX(horizontalScale);
        _bottom->setScaleY(squeezeY);
    }
    if (_top != nullptr) {
        _top->setPosition(Vec2(leftWidth, bottomHeight + rescaledHeight));
        _top->setScaleX(horizontalScale);
        _top->setScaleY(squeezeY);
    }
    _centre->setPosition(Vec2(leftWidth, bottomHeight));
}

// Insets

void Scale9Sprite::setCapInsets(const Rect& capInsets)
{
    // The slices already cut for these insets stay.
    if (_spritesGenerated && _scale9Image != nullptr && capInsets.equals(_capInsets)) {
        // The comparison is with the insets as given, not as clamped, so repeating a request that
        // reaches outside the image does not cut or log again.
        return;
    }
    // Cutting anew sets the content size to the image's own, so the size in use is carried across.
    const Size size = _contentSize;
    updateWithBatchNode(_scale9Image, _spriteRect, _spriteFrameRotated, capInsets);
    setContentSize(size);
}

void Scale9Sprite::updateCapInsetsFromDistances()
{
    // Four zeros ask for thirds, not for a centre that covers the whole image.
    if (_insetLeft == 0.0f && _insetTop == 0.0f && _insetRight == 0.0f && _insetBottom == 0.0f) {
        setCapInsets(Rect::ZERO);
        return;
    }
    // Turns distances from the edges into an origin and a centre size: on 90 x 60, left 10, top 5,
    // right 20 and bottom 15 give (10, 5, 60, 40).
    setCapInsets(Rect(_insetLeft, _insetTop, _spriteRect.size.width - _insetLeft - _insetRight,
        _spriteRect.size.height - _insetTop - _insetBottom));
}

void Scale9Sprite::setInsetLeft(float inset)
{
    _insetLeft = inset;
    // Cuts at once with the other distances as they stand: on a 90 x 60 image with the rest at 0,
    // a left inset of 10 gives (10, 0, 80, 60).
    updateCapInsetsFromDistances();
}

void Scale9Sprite::setInsetTop(float inset)
{
    _insetTop = inset;
    updateCapInsetsFromDistances();
}

void Scale9Sprite::setInsetRight(float inset)
{
    _insetRight = inset;
    updateCapInsetsFromDistances();
}

void Scale9Sprite::setInsetBottom(float inset)
{
    _insetBottom = inset;
    updateCapInsetsFromDistances();
}

// Colour: nothing to colour before an image is loaded; with cascading on, the slices
// follow the node.

void Scale9Sprite::setOpacity(uint8_t opacity)
{
    // The value is dropped, not kept for a later load, so colour and opacity are to be set after
    // the image.
    if (_scale9Image == nullptr) {
        return;
    }
    Node::setOpacity(opacity);
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity)
{
    if (_scale9Image == nullptr) {
        return;
    }
    Node::updateDisplayedOpacity(parentOpacity);
}

void Scale9Sprite::setColor(const Color3B& color)
{
    if (_scale9Image == nullptr) {
        return;
    }
    Node::setColor(color);
}

void Scale9Sprite::cascadeToNewChild(Node* child)
{
    // updateWithBatchNode assigns _scale9Image before it adds the slices, so this condition
    // already holds for them.
    if (_scale9Image != nullptr) {
        Node::cascadeToNewChild(child);
    }
}

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor)
{
    if (_scale9Image == nullptr) {
        return;
    }
    Node::updateDisplayedColor(parentColor);
}

void Scale9Sprite::setOpacityModifyRGB(bool value)
{
    if (_scale9Image == nullptr) {
        return;
    }
    _opacityModifyRGB = value;
}

} // namespace extension
} // namespace engine
