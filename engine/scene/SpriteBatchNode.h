#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/BlendFunc.h"
#include "engine/render/BatchCommand.h"
#include "engine/render/TextureProtocol.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;
class Texture2D;
class TextureAtlas;

// Draws every descendant sprite, all of one texture, with a single batch command over
// one texture atlas. The sprites stay ordinary children but are never visited: each
// frame they rewrite their quads when dirty, and the atlas is drawn whole. The atlas
// order is the drawing order; a flat list of the descendants in that order is kept and
// renumbered when the children are re-sorted.
class SpriteBatchNode : public Node, public TextureProtocol {
public:
    static constexpr ssize_t DEFAULT_CAPACITY = 29;

    // Null (logged) for a null texture or an image that yields none.
    static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);

    SpriteBatchNode() = default;
    ~SpriteBatchNode() override;

    std::string getDescription() const override;

    // An empty texture and the default capacity.
    bool init() override;
    // Capacity 0 (or less) means the default.
    bool initWithTexture(Texture2D* texture, ssize_t capacity);
    bool initWithFile(const std::string& fileImage, ssize_t capacity);

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    // The sprites of the batch in atlas order.
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

    Texture2D* getTexture() const override;
    // Switches the atlas texture; the blend function follows its premultiplied flag.
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Only sprites join; other nodes are refused (logged), as are sprites that would
    // take the atlas past its largest capacity.
    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // Grows the atlas until the sprite and its subtree fit; false (logged) when it cannot.
    bool makeRoomFor(Sprite* sprite);
    // The sprite and its subtree go to the end of the atlas (room made first).
    void appendChild(Sprite* sprite);
    // Takes the quads of the sprite and its subtree out; the sprites draw alone again.
    void removeSpriteFromAtlas(Sprite* sprite);
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }

    // For nodes that place quads themselves (labels): the sprite's quad goes in at the
    // index without the sprite becoming a child or a listed descendant.
    void insertQuadFromSprite(Sprite* sprite, ssize_t index);
    // The sprite becomes a listed child at the atlas index z without a quad of its own.
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* child, int z, int tag);

    // (capacity + 1) x 4 / 3; false (logged) when the atlas cannot grow.
    bool increaseAtlasCapacity();

protected:
    void updateBlendFunc();
    // Places the sprite and its subtree depth first from the running index, children
    // of negative z before their parent.
    void updateAtlasIndex(Sprite* sprite, ssize_t* index);
    void takeNextIndex(Sprite* sprite, ssize_t* index);
    void swap(ssize_t oldIndex, ssize_t newIndex);
    // False (logged) for a child that cannot join.
    bool acceptsChild(Node* child);

    TextureAtlas* _textureAtlas = nullptr; // one reference
    BlendFunc _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
    BatchCommand _batchCommand;
    std::vector<Sprite*> _descendants; // not retained
};

} // namespace engine
