#pragma once

#include <string>

#include "engine/core/BlendFunc.h"
#include "engine/core/Mat4.h"
#include "engine/core/Vector.h"
#include "engine/editor-data/BaseData.h"
#include "engine/editor-data/BoneData.h"
#include "engine/editor-data/DisplayType.h"
#include "engine/editor-data/FrameData.h"
#include "engine/scene/Node.h"

namespace editor {

class Armature;
class ColliderDetector;
class DisplayManager;
class Tween;

// One joint of an armature: a child node of its armature that turns the pose its tween
// writes into a transform relative to the armature, composed with its parent bone's,
// and keeps its current display in step. Child bones are held in a list of the bone's
// own; in the scene graph every bone is a child of the armature.
class Bone : public engine::Node {
public:
    static Bone* create();
    static Bone* create(const std::string& name);

    Bone() = default;
    ~Bone() override;

    bool init() override;
    virtual bool init(const std::string& name);

    void addChildBone(Bone* child);
    // With recursion the child's own sub-tree is detached from it first. Detached bones
    // show no display.
    void removeChildBone(Bone* bone, bool recursion);
    using Node::removeFromParent;
    void removeFromParent(bool recursion);
    // Takes the bone out of the child list and nothing else.
    void detachChildBone(Bone* bone);
    // This bone or one of its child bones, at any depth.
    bool isSelfOrAncestorOf(const Bone* bone) const;
    void setParentBone(Bone* parent) { _parentBone = parent; }
    Bone* getParentBone() const { return _parentBone; }
    const engine::Vector<Bone*>& getChildBones() const { return _childBones; }

    void update(float delta) override;
    void setLocalZOrder(int zOrder) override;
    // Tween z order plus (from data version 0.3) the rest pose's.
    void updateZOrder();
    void updateDisplayedColor(const engine::Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    // The display's colour and opacity: the bone's displayed ones times the tween's.
    void updateColor() override;

    virtual void setBoneTransformDirty(bool dirty) { _boneTransformDirty = dirty; }
    virtual bool isBoneTransformDirty() const { return _boneTransformDirty; }
    // Relative to the armature.
    virtual const engine::Mat4& getNodeToArmatureTransform() const { return _worldTransform; }
    engine::Mat4 getNodeToWorldTransform() const override;
    virtual ColliderDetector* getColliderDetector() const;

    virtual void setBoneData(BoneData* boneData);
    virtual BoneData* getBoneData() const { return _boneData; }
    virtual void setArmature(Armature* armature);
    virtual Armature* getArmature() const { return _armature; }
    virtual void setChildArmature(Armature* childArmature);
    virtual Armature* getChildArmature() const { return _childArmature; }
    virtual DisplayManager* getDisplayManager() const { return _displayManager; }
    Tween* getTween() const { return _tween; }

    // When set, a movement without a track for this bone leaves it alone.
    virtual void setIgnoreMovementBoneData(bool ignore) { _ignoreMovementBoneData = ignore; }
    virtual bool isIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }
    virtual bool getIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }

    // Marks the blend dirty only when a factor changes.
    virtual void setBlendFunc(const engine::BlendFunc& blendFunc);
    virtual engine::BlendFunc getBlendFunc() const { return _blendFunc; }
    virtual void setBlendDirty(bool dirty) { _blendDirty = dirty; }
    virtual bool isBlendDirty() const { return _blendDirty; }

    virtual FrameData* getTweenData() const { return _tweenData; }
    virtual BaseData* getWorldInfo() const { return _worldInfo; }
    float getDataVersion() const { return _dataVersion; }

    void changeDisplayWithIndex(int index, bool force);
    engine::Node* getDisplayRenderNode() const;
    DisplayType getDisplayRenderNodeType() const;


protected:
    // Its displayed values reach children its own way: a new child updates it whole.
    void cascadeToNewChild(engine::Node* /*child*/) override { cascadeToAllChildren(); }
private:
    void applyParentTransform(const Bone* parent);
    // The pose to draw: the tween data, plus the rest pose for data that stores poses
    // relative to it. Written into the world info, never back into the tween data, so a
    // bone moved only by its parent keeps the same pose.
    void composeWorldInfo();

    BoneData* _boneData = nullptr;      // retained
    Armature* _armature = nullptr;      // not retained
    Armature* _childArmature = nullptr; // retained
    DisplayManager* _displayManager = nullptr;
    bool _ignoreMovementBoneData = false;
    engine::BlendFunc _blendFunc = engine::BlendFunc::STRAIGHT_ALPHA;
    bool _blendDirty = false;
    Tween* _tween = nullptr;
    FrameData* _tweenData = nullptr;
    Bone* _parentBone = nullptr; // not retained
    engine::Vector<Bone*> _childBones;
    bool _boneTransformDirty = true;
    engine::Mat4 _worldTransform;
    BaseData* _worldInfo = nullptr;
    Bone* _armatureParentBone = nullptr; // not retained
    float _dataVersion = 0.0f;
};

} // namespace editor
