/*
 * Draws the sprites below one node with a single batch command by keeping their quads in one
 * TextureAtlas. Direct children sit in _children, while _descendants is a flat list across the
 * levels of the tree. For sprites added through addChild, the atlas index is both the place in
 * _descendants and the slot of the quad, so adding, removing and sorting must change all three
 * together. New quads go to the end; visit sorts first, which renumbers them into drawing order,
 * and draw then lets the sprites refresh their quads before it queues the command.
 */
#include "engine/scene/SpriteBatchNode.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/MatrixStackScope.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

// The sprite and every sprite below it.
ssize_t countSprites(const Sprite* sprite)
{
    // A child that is not a Sprite is passed over with its whole subtree, as in appendChild, so
    // the count equals the number of quads that appendChild will insert.
    ssize_t count = 1;
    for (const Node* child : sprite->getChildren()) {
        if (const auto* childSprite = dynamic_cast<const Sprite*>(child)) {
            count += countSprites(childSprite);
        }
    }
    return count;
}

// Made once: too long for a string's own buffer, it cost an allocation per batch node.
const std::string& batchProgramName()
{
    static const std::string name = "ShaderPositionTextureColor";
    return name;
}

} // namespace

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity)
{
    // A failed init leaves _textureAtlas null, which the destructor accepts, so the batch can be
    // deleted directly; only a successful one goes to the autorelease pool.
    auto* batch = new SpriteBatchNode();
    if (batch->initWithTexture(texture, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity)
{
    auto* batch = new SpriteBatchNode();
    if (batch->initWithFile(fileImage, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

SpriteBatchNode::~SpriteBatchNode()
{
    // Sprites kept alive elsewhere must not reach this atlas after it is gone.
    for (Sprite* sprite : _descendants) {
        sprite->setBatchNode(nullptr);
    }
    if (_textureAtlas != nullptr) {
        _textureAtlas->release();
        _textureAtlas = nullptr;
    }
}

std::string SpriteBatchNode::getDescription() const
{
    return formatString("<SpriteBatchNode | tag = %d>", _tag);
}

bool SpriteBatchNode::init()
{
    // The blank texture gives the batch an atlas from the start, which setTexture needs because it
    // does nothing without one. The 0 selects DEFAULT_CAPACITY.
    auto* texture = new Texture2D();
    texture->autorelease();
    return initWithTexture(texture, 0);
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity)
{
    // An empty name never reaches the cache and ends in the same log and failure as an image that
    // cannot be loaded.
    Texture2D* texture = fileImage.empty() ? nullptr : TextureCache::getInstance()->addImage(fileImage);
    if (texture == nullptr) {
        log("SpriteBatchNode: image %s could not be loaded; no batch made", fileImage.c_str());
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    if (texture == nullptr) {
        log("SpriteBatchNode: no texture given; no batch made");
        return false;
    }
    if (!Node::init()) {
        return false;
    }
    if (capacity <= 0) {
        capacity = DEFAULT_CAPACITY;
    }
    // A second init replaces the atlas of the first, so the reference this node holds on the old
    // one has to be dropped here.
    if (_textureAtlas != nullptr) {
        _textureAtlas->release();
    }
    _textureAtlas = new TextureAtlas();
    if (!_textureAtlas->initWithTexture(texture, capacity)) {
        log("SpriteBatchNode: no atlas of %ld quads could be made; no batch made", static_cast<long>(capacity));
        _textureAtlas->release();
        _textureAtlas = nullptr;
        return false;
    }
    // Must follow the creation of the atlas, because updateBlendFunc reads the texture through it.
    updateBlendFunc();
    _children.reserve(static_cast<size_t>(capacity));
    _descendants.reserve(static_cast<size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(batchProgramName()));
    return true;
}

// Texture and blending

Texture2D* SpriteBatchNode::getTexture() const
{
    return _textureAtlas != nullptr ? _textureAtlas->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture)
{
    if (texture == nullptr) {
        log("SpriteBatchNode: no texture given; texture unchanged");
        return;
    }
    // Setting the current texture again leaves _blendFunc alone; a different texture recomputes it
    // and overwrites whatever was set before.
    if (_textureAtlas == nullptr || _textureAtlas->getTexture() == texture) {
        return;
    }
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

void SpriteBatchNode::updateBlendFunc()
{
    const Texture2D* texture = getTexture();
    _blendFunc = texture != nullptr && texture->hasPremultipliedAlpha() ? BlendFunc::PREMULTIPLIED_ALPHA
                                                                        : BlendFunc::STRAIGHT_ALPHA;
}

// Atlas capacity

bool SpriteBatchNode::increaseAtlasCapacity()
{
    if (_textureAtlas == nullptr) {
        return false;
    }
    const ssize_t oldCapacity = _textureAtlas->getCapacity();
    // Grows by about a third: 29 becomes 30 * 4 / 3 = 40. The + 1 matters for small atlases, since
    // integer division would otherwise keep 1 at 1 and 2 at 2; with it they become 2 and 4.
    const ssize_t capacity = (oldCapacity + 1) * 4 / 3;
    if (!_textureAtlas->resizeCapacity(capacity)) {
        log("SpriteBatchNode: the atlas could not grow to %ld quads; its quads are lost", static_cast<long>(capacity));
        return false;
    }
    // A resize can report success without adding room. Returning false then is what ends the loops
    // in makeRoomFor and insertQuadFromSprite, which repeat until the capacity suffices.
    if (_textureAtlas->getCapacity() <= oldCapacity) {
        log("SpriteBatchNode: the atlas cannot grow past %ld quads", static_cast<long>(oldCapacity));
        return false;
    }
    return true;
}

bool SpriteBatchNode::makeRoomFor(Sprite* sprite)
{
    if (_textureAtlas == nullptr) {
        return false;
    }
    // Counts the whole subtree up front, so a sprite is refused before any part of it has joined.
    // With 28 quads in an atlas of 29, a sprite with 14 sprites below it needs 28 + 15 = 43, and
    // the loop grows the atlas from 29 to 40 to 54.
    const ssize_t needed = _textureAtlas->getTotalQuads() + countSprites(sprite);
    while (_textureAtlas->getCapacity() < needed) {
        if (!increaseAtlasCapacity()) {
            log("SpriteBatchNode: no room for %ld more sprites; sprite (tag %d) refused",
                static_cast<long>(countSprites(sprite)), sprite->getTag());
            return false;
        }
    }
    return true;
}

// Children

bool SpriteBatchNode::acceptsChild(Node* child)
{
    // Runs before Node::addChild, so a refused child is never linked to this node, though the
    // atlas may already have grown.
    if (child == nullptr || child->getParent() != nullptr || child == this) {
        log("SpriteBatchNode::addChild: null child, or one that already has a parent; ignored");
        return false;
    }
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (sprite == nullptr) {
        log("SpriteBatchNode::addChild: only sprites can join a batch; child (tag %d) refused", child->getTag());
        return false;
    }
    return makeRoomFor(sprite);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag)
{
    if (!acceptsChild(child)) {
        return;
    }
    Node::addChild(child, localZOrder, tag);
    // The static cast relies on acceptsChild having found a Sprite with its dynamic_cast.
    appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!acceptsChild(child)) {
        return;
    }
    Node::addChild(child, localZOrder, name);
    appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::appendChild(Sprite* sprite)
{
    // The quad goes to the end whatever its z order, so the flag is needed to make the next visit
    // sort it into place.
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity() && !increaseAtlasCapacity()) {
        sprite->setBatchNode(nullptr);
        return;
    }
    _descendants.push_back(sprite);
    // The sprite's place in _descendants doubles as its atlas slot; the first sprite gets 0. The
    // push must come first, since the index is taken from the new size.
    const auto index = static_cast<ssize_t>(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(&sprite->getQuad(), index);

    // Sprites below follow depth first, parent before children. This order is provisional, because
    // updateAtlasIndex later puts children with negative z in front of their parent.
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            appendChild(childSprite);
        }
    }
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite)
{
    // Read before setBatchNode detaches the sprite. An index outside the used quads, such as
    // INDEX_NOT_INITIALIZED, removes nothing from the atlas.
    const ssize_t index = sprite->getAtlasIndex();
    if (index >= 0 && index < _textureAtlas->getTotalQuads()) {
        _textureAtlas->removeQuadAtIndex(index);
    }
    sprite->setBatchNode(nullptr);

    const auto found = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (found != _descendants.end()) {
        // Closes the gap in the numbering: when index 2 of five sprites goes, those at 3 and 4
        // become 2 and 3. The recursion below depends on this, as each child reads its own index
        // afresh after the shift.
        for (auto later = found + 1; later != _descendants.end(); ++later) {
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        }
        _descendants.erase(found);
    }

    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            removeSpriteFromAtlas(childSprite);
        }
    }
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup)
{
    // Only direct children pass; a sprite deeper in the tree has another parent and is ignored
    // here.
    if (child == nullptr || child->getParent() != this) {
        return;
    }
    // Done while the child is still attached, so that its subtree can be walked and its quads
    // taken out before Node lets go of it.
    if (auto* sprite = dynamic_cast<Sprite*>(child)) {
        removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // Covers sprites at all depths that _descendants lists, and runs before Node drops the
    // children. List and quads are then emptied at once, which avoids renumbering after each
    // removal.
    for (Sprite* sprite : _descendants) {
        sprite->setBatchNode(nullptr);
    }
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    if (_textureAtlas != nullptr) {
        _textureAtlas->removeAllQuads();
    }
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder)
{
    // No shortcut for an unchanged z: setLocalZOrder stores the new z before it calls
    // here, and the batch must still re-sort.
    if (child == nullptr || child->getParent() != this) {
        return;
    }
    Node::reorderChild(child, localZOrder);
}

// Sorting and atlas order

void SpriteBatchNode::sortAllChildren()
{
    if (!_reorderChildDirty) {
        return;
    }
    Node::sortAllChildren();
    if (_children.empty()) {
        return;
    }
    // The levels below must be in order before indices are dealt out, because updateAtlasIndex
    // takes the first child to have the lowest z.
    for (Node* child : _children) {
        child->sortAllChildren();
    }
    ssize_t index = 0;
    for (Node* child : _children) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            updateAtlasIndex(sprite, &index);
        }
    }
}

void SpriteBatchNode::takeNextIndex(Sprite* sprite, ssize_t* index)
{
    // The old slot is kept because swap needs it after the sprite has its new index. Slots below
    // *index are already final. With A at 0 and B at 1 and B due first, B takes 0 and the swap
    // sends A to 1; A then finds itself in place and nothing moves.
    const ssize_t oldIndex = sprite->getAtlasIndex();
    sprite->setAtlasIndex(*index);
    sprite->setOrderOfArrival(0);
    if (oldIndex != *index) {
        swap(oldIndex, *index);
    }
    ++*index;
}

void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, ssize_t* index)
{
    // Deals out indices in drawing order: children with negative z, the sprite itself, then the
    // remaining children, each with its own subtree. Starting at 4, a sprite with leaf children at
    // z -1, 0 and 2 gives them 4, 6 and 7 and takes 5 itself.
    const Vector<Node*>& children = sprite->getChildren();
    if (children.empty()) {
        takeNextIndex(sprite, index);
        return;
    }
    bool needsIndex = true;
    if (children.front()->getLocalZOrder() >= 0) {
        takeNextIndex(sprite, index);
        needsIndex = false;
    }
    for (Node* child : children) {
        auto* childSprite = dynamic_cast<Sprite*>(child);
        if (childSprite == nullptr) {
            continue;
        }
        if (needsIndex && childSprite->getLocalZOrder() >= 0) {
            takeNextIndex(sprite, index);
            needsIndex = false;
        }
        updateAtlasIndex(childSprite, index);
    }
    // Still without an index only when no child sprite has z 0 or more; the sprite then comes last
    // and draws over them.
    if (needsIndex) {
        takeNextIndex(sprite, index);
    }
}

void SpriteBatchNode::swap(ssize_t oldIndex, ssize_t newIndex)
{
    const auto count = static_cast<ssize_t>(_descendants.size());
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count
        || std::max(oldIndex, newIndex) >= _textureAtlas->getCapacity()) {
        return;
    }
    TexturedQuad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    // Only the displaced sprite is renumbered, as takeNextIndex has already set the index of the
    // moving one. This must precede the list swap, after which newIndex would name the moving
    // sprite instead.
    _descendants[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_descendants[static_cast<size_t>(oldIndex)], _descendants[static_cast<size_t>(newIndex)]);
}

// Quads placed by their owners

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index)
{
    if (sprite == nullptr || index < 0 || _textureAtlas == nullptr) {
        log("SpriteBatchNode::insertQuadFromSprite: no sprite, or index %ld; ignored", static_cast<long>(index));
        return;
    }
    // Grows until the index lies within the capacity and at least one slot is free for the
    // insertion.
    while (index >= _textureAtlas->getCapacity() || _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        if (!increaseAtlasCapacity()) {
            return;
        }
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(&sprite->getQuad(), index);
    // updateTransform rewrites the quad only for a dirty sprite, so the flag comes first. This
    // method adds the sprite to neither _children nor _descendants, so draw will not refresh it on
    // its account; later changes need another updateTransform call.
    sprite->setDirty(true);
    sprite->updateTransform();
}

SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* child, int z, int tag)
{
    if (child == nullptr || child->getParent() != nullptr) {
        log("SpriteBatchNode::addSpriteWithoutQuad: null sprite, or one that already has a parent; ignored");
        return this;
    }
    // Here z serves as both atlas index and z order. The sprite goes before the first one whose
    // index is not smaller, which keeps the list ascending: among 0, 3 and 7, a z of 5 lands
    // between 3 and 7.
    child->setAtlasIndex(z);
    const auto place = std::find_if(_descendants.begin(), _descendants.end(),
        [z](const Sprite* sprite) { return sprite->getAtlasIndex() >= z; });
    _descendants.insert(place, child);
    // The qualified call bypasses this class's addChild, which would insert a quad. Clearing the
    // flag afterwards keeps the next visit from renumbering the sprite away from the index given.
    Node::addChild(child, z, tag);
    _reorderChildDirty = false;
    return this;
}

// Drawing

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    // Sorting moves quads between slots, so it has to finish before draw. Children are not
    // visited; their quads are drawn by the batch command.
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    const ModelViewScope modelView(_modelViewTransform);
    draw(renderer, _modelViewTransform, flags);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/)
{
    if (renderer == nullptr || _textureAtlas == nullptr || _textureAtlas->getTotalQuads() == 0) {
        return;
    }
    // Dirty quads reach the atlas here, before the command that draws it is queued. Calling direct
    // children is enough, since a batched sprite passes the update on to its own children.
    for (Node* child : _children) {
        child->updateTransform();
    }
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform);
    renderer->addCommand(&_batchCommand);
}

} // namespace engine
