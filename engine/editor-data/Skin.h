#pragma once

#include <string>

#include "engine/core/Mat4.h"
#include "engine/editor-data/BaseData.h"
#include "engine/scene/Sprite.h"

namespace editor {

class Armature;
class Bone;

// The sprite of a bone display. Its quad is computed in the armature's space from the
// bone's matrix and the skin's own placement; it is drawn with the armature's model-view
// matrix, so skins of one texture in one armature batch into one draw call.
class Skin : public engine::Sprite {
public:
    static Skin* create();
    // Null when the sprite-frame cache has no such frame.
    static Skin* createWithSpriteFrameName(const std::string& spriteFrameName);
    static Skin* create(const std::string& fileName);

    bool initWithSpriteFrameName(const std::string& spriteFrameName) override;
    bool initWithFile(const std::string& fileName) override;

    // The skin's placement on its bone.
    virtual void setSkinData(const BaseData& skinData);
    virtual const BaseData& getSkinData() const { return _skinData; }
    // The node's transform := the bone's matrix times the skin's placement.
    void updateArmatureTransform();
    void updateTransform() override;
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    engine::Mat4 getNodeToWorldTransform() const override;

    virtual void setBone(Bone* bone);
    virtual Bone* getBone() const { return _bone; }
    Armature* getArmature() const { return _armature; }
    virtual const std::string& getDisplayName() const { return _displayName; }

private:
    BaseData _skinData;
    Bone* _bone = nullptr;         // not retained
    Armature* _armature = nullptr; // not retained
    engine::Mat4 _skinTransform;
    std::string _displayName;
};

} // namespace editor
