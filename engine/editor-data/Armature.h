#pragma once

#include <string>

#include "engine/core/BlendFunc.h"
#include "engine/core/Map.h"
#include "engine/core/Vector.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/editor-data/ArmatureData.h"
#include "engine/editor-data/Bone.h"
#include "engine/render/BlendProtocol.h"
#include "engine/scene/Node.h"

namespace editor {

// The node of a skeletal animation: one Bone per bone of the named armature data,
// posed at the first key frame of the first movement, updated every frame while on
// stage, and drawn in bone z order. It keeps its armature data alive, so the file's
// records may be unloaded while it lives.
class Armature : public engine::Node, public engine::BlendProtocol {
public:
    // An unknown name gives an empty armature (logged).
    static Armature* create();
    static Armature* create(const std::string& name);
    // A nested armature, shown by a bone of another one.
    static Armature* create(const std::string& name, Bone* parentBone);

    Armature() = default;
    ~Armature() override;

    bool init() override;
    virtual bool init(const std::string& name);
    virtual bool init(const std::string& name, Bone* parentBone);

    // A bone whose parent name is not a bone here becomes a top bone.
    virtual void addBone(Bone* bone, const std::string& parentName);
    virtual Bone* getBone(const std::string& name) const;
    virtual void changeBoneParent(Bone* bone, const std::string& parentName);
    virtual void removeBone(Bone* bone, bool recursion);
    const engine::Map<std::string, Bone*>& getBoneDic() const { return _boneDic; }
    const engine::Vector<Bone*>& getTopBoneList() const { return _topBoneList; }

    void setBlendFunc(const engine::BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const engine::BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Content size and anchor from the bounding box, so the bones' origin sits at the
    // armature's position.
    virtual void updateOffsetPoint();
    void setAnchorPoint(const engine::Vec2& point) override;
    const engine::Vec2& getAnchorPointInPoints() const override { return _realAnchorPointInPoints; }
    engine::Rect getBoundingBox() const override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    const engine::Mat4& getNodeToParentTransform() const override;
    // The collider contours of every bone, as closed polygons.
    virtual void drawContour();

    virtual void setAnimation(ArmatureAnimation* animation);
    virtual ArmatureAnimation* getAnimation() const { return _animation; }
    // True from a transform change of the node until the end of the next update.
    virtual bool getArmatureTransformDirty() const { return _armatureTransformDirty; }
    virtual void setArmatureData(ArmatureData* armatureData);
    virtual ArmatureData* getArmatureData() const { return _armatureData; }
    virtual void setParentBone(Bone* parentBone);
    virtual Bone* getParentBone() const { return _parentBone; }
    virtual void setVersion(float version) { _version = version; }
    virtual float getVersion() const { return _version; }
    virtual void setBatchNode(engine::Node* batchNode) { _batchNode = batchNode; }
    virtual engine::Node* getBatchNode() const { return _batchNode; }

protected:
    // Parents first, whatever the dictionary order.
    Bone* createBone(const std::string& boneName);

    ArmatureData* _armatureData = nullptr; // retained
    engine::Node* _batchNode = nullptr;
    Bone* _parentBone = nullptr; // not retained
    float _version = 0.0f;
    mutable bool _armatureTransformDirty = true;
    engine::Map<std::string, Bone*> _boneDic;
    engine::Vector<Bone*> _topBoneList;
    engine::BlendFunc _blendFunc = engine::BlendFunc::STRAIGHT_ALPHA;
    engine::Vec2 _offsetPoint;
    engine::Vec2 _realAnchorPointInPoints;
    ArmatureAnimation* _animation = nullptr; // owned
};

} // namespace editor
