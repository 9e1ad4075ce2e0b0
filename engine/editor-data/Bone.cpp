/*
 * Combines a bone's tweened pose, its bone data and its own node properties into a world pose and
 * matrix, and passes changes down the tree of child bones. update is the centre: it composes the
 * pose, applies the parent bone's or, for a root bone in a nested armature, the pose of the bone
 * holding that armature, then refreshes the display and visits the children. The dirty flag
 * carries a change downward, so a parent clears its own only after its children have run.
 */
#include "engine/editor-data/Bone.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Ref.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureFileContext.h"
#include "engine/editor-data/ColliderDetector.h"
#include "engine/editor-data/DecorativeDisplay.h"
#include "engine/editor-data/DisplayFactory.h"
#include "engine/editor-data/DisplayManager.h"
#include "engine/editor-data/TransformHelp.h"
#include "engine/editor-data/Tween.h"

namespace editor {

namespace {

float radians(float degrees)
{
    return degrees * static_cast<float>(M_PI) / 180.0f;
}

// 255 is neutral, and 128 with 128 gives 16384 / 255 = 64. The clamp covers tween channels outside
// 0..255.
uint8_t scaledChannel(int displayed, int tween)
{
    return static_cast<uint8_t>(std::clamp(displayed * tween / 255, 0, 255));
}

template <class T>
void replaceOwned(T*& field, T* created)
{
    engine::assignRetained(field, created);
    created->release();
}

} // namespace

Bone* Bone::create()
{
    return engine::createAutoreleased<Bone>();
}

Bone* Bone::create(const std::string& name)
{
    return engine::createAutoreleased<Bone>(name);
}

Bone::~Bone()
{
    // Goes through the setter so that the nested armature's pointer back to this bone is cleared
    // before the reference is dropped.
    setChildArmature(nullptr);
    engine::assignRetained(_displayManager, nullptr);
    engine::assignRetained(_tween, nullptr);
    engine::assignRetained(_tweenData, nullptr);
    engine::assignRetained(_worldInfo, nullptr);
    engine::assignRetained(_boneData, nullptr);
    // Children may outlive this bone, and update would follow their parent pointer.
    for (Bone* child : _childBones) {
        child->setParentBone(nullptr);
    }
}

bool Bone::init()
{
    return init("");
}

// Must run before the other methods, which use the tween, display manager and records without
// testing for null.
bool Bone::init(const std::string& name)
{
    setName(name);
    // Each owned record is replaced; the new one's creation reference is handed over.
    replaceOwned(_tweenData, new FrameData());
    replaceOwned(_tween, new Tween());
    _tween->init(this);
    replaceOwned(_displayManager, new DisplayManager());
    _displayManager->init(this);
    replaceOwned(_worldInfo, new BaseData());
    replaceOwned(_boneData, new BoneData());
    return true;
}

void Bone::setBoneData(BoneData* boneData)
{
    if (boneData == nullptr || boneData == _boneData) {
        return;
    }
    // Retained before the name, z order and display list are taken from the record, so all three
    // come from the data now in force.
    engine::assignRetained(_boneData, boneData);
    setName(_boneData->name);
    storeLocalZOrder(_boneData->zOrder);
    _displayManager->initDisplayList(boneData);
}

void Bone::setArmature(Armature* armature)
{
    _armature = armature;
    if (_armature != nullptr) {
        _tween->setAnimation(_armature->getAnimation());
        const ArmatureData* data = _armature->getArmatureData();
        // Kept here because composeWorldInfo and updateZOrder choose their formulas by this
        // version.
        _dataVersion = data != nullptr ? data->dataVersion : 0.0f;
        _armatureParentBone = _armature->getParentBone();
    } else {
        _armatureParentBone = nullptr;
    }
}

void Bone::setChildArmature(Armature* childArmature)
{
    if (_childArmature == childArmature) {
        return;
    }
    // The back pointer is cleared while the reference is still held, since the next step may drop
    // the last one.
    if (childArmature == nullptr && _childArmature != nullptr) {
        _childArmature->setParentBone(nullptr);
    }
    engine::assignRetained(_childArmature, childArmature);
}

void Bone::addChildBone(Bone* child)
{
    if (child == nullptr || child == this) {
        return;
    }
    if (_childBones.empty()) {
        _childBones.reserve(4);
    }
    // A child listed twice would be updated twice in each pass.
    if (!_childBones.contains(child)) {
        _childBones.pushBack(child);
        child->setParentBone(this);
    }
}

void Bone::removeChildBone(Bone* bone, bool recursion)
{
    if (bone == nullptr || !_childBones.contains(bone)) {
        return;
    }
    if (recursion) {
        // Iterates over a copy, because the recursive call erases from the bone's own list.
        const engine::Vector<Bone*> grandChildren = bone->_childBones;
        for (Bone* grandChild : grandChildren) {
            bone->removeChildBone(grandChild, recursion);
        }
    }
    bone->setParentBone(nullptr);
    bone->getDisplayManager()->setCurrentDecorativeDisplay(nullptr);
    // Erased last, since the list may hold the last reference to the bone used above.
    _childBones.eraseObject(bone);
}

void Bone::removeFromParent(bool recursion)
{
    if (_parentBone != nullptr) {
        _parentBone->removeChildBone(this, recursion);
    }
}

// Only drops the list entry; unlike removeChildBone, it leaves the bone's parent pointer and
// current display alone.
void Bone::detachChildBone(Bone* bone)
{
    _childBones.eraseObject(bone);
}

// Walks up from the given bone, so a bone counts as its own ancestor and null gives false.
bool Bone::isSelfOrAncestorOf(const Bone* bone) const
{
    for (const Bone* current = bone; current != nullptr; current = current->_parentBone) {
        if (current == this) {
            return true;
        }
    }
    return false;
}

void Bone::composeWorldInfo()
{
    // Starts afresh from the tween on each call, so offsets and parent transforms do not pile up
    // from one frame to the next.
    _worldInfo->copy(_tweenData);
    if (_dataVersion >= ArmatureFileContext::kVersionCombined) {
        TransformHelp::nodeConcat(*_worldInfo, *_boneData);
        // The tweened pose and the bone data each rest at a scale of 1, so one of the two is taken
        // off after they are joined.
        _worldInfo->scaleX -= 1.0f;
        _worldInfo->scaleY -= 1.0f;
    }
    _worldInfo->x += _position.x;
    _worldInfo->y += _position.y;
    _worldInfo->scaleX *= _scaleX;
    _worldInfo->scaleY *= _scaleY;
    // The node keeps its skews and rotation in degrees; poses are in radians.
    _worldInfo->skewX += radians(_skewX) + radians(_rotationZ_X);
    // A node rotation of 90 adds about 1.571 to skewX and takes as much from skewY, which is a
    // pure rotation.
    _worldInfo->skewY += radians(_skewY) - radians(_rotationZ_Y);
}

void Bone::update(float delta)
{
    if (_parentBone != nullptr) {
        // The parent's flag is still set at this point, because a parent updates its children
        // before clearing it.
        _boneTransformDirty = _boneTransformDirty || _parentBone->isBoneTransformDirty();
    }
    if (_armatureParentBone != nullptr && !_boneTransformDirty) {
        _boneTransformDirty = _armatureParentBone->isBoneTransformDirty();
    }
    if (_boneTransformDirty) {
        composeWorldInfo();
        if (_parentBone != nullptr) {
            applyParentTransform(_parentBone);
        } else if (_armatureParentBone != nullptr) {
            applyParentTransform(_armatureParentBone);
        }
        TransformHelp::nodeToMatrix(*_worldInfo, _worldTransform);
        // A nested armature's own placement goes into the matrix only, not into _worldInfo.
        if (_armatureParentBone != nullptr) {
            _worldTransform = _worldTransform * _armature->getNodeToParentTransform();
        }
    }
    // The display has to follow when only the armature moved, even though the bone's matrix is
    // unchanged.
    const bool armatureMoved = _armature != nullptr && _armature->getArmatureTransformDirty();
    DisplayFactory::updateDisplay(this, delta, _boneTransformDirty || armatureMoved);
    // A child bone may be removed by what its update triggers.
    const engine::Vector<Bone*> children = _childBones;
    for (Bone* child : children) {
        child->update(delta);
    }
    _boneTransformDirty = false;
}

void Bone::applyParentTransform(const Bone* parent)
{
    const engine::Mat4& matrix = parent->_worldTransform;
    const BaseData* info = parent->_worldInfo;
    // Both coordinates are saved first, because x is overwritten before the new y is computed from
    // it.
    const float x = _worldInfo->x;
    const float y = _worldInfo->y;
    // With a parent at (100, 50) and matrix entries 0, 1, -1, 0 in m[0], m[1], m[4], m[5], a child
    // at (10, 0) lands at (100, 60).
    _worldInfo->x = x * matrix.m[0] + y * matrix.m[4] + info->x;
    _worldInfo->y = x * matrix.m[1] + y * matrix.m[5] + info->y;
    _worldInfo->scaleX *= info->scaleX;
    _worldInfo->scaleY *= info->scaleY;
    _worldInfo->skewX += info->skewX;
    _worldInfo->skewY += info->skewY;
}

void Bone::setLocalZOrder(int zOrder)
{
    if (zOrder != _localZOrder) {
        Node::setLocalZOrder(zOrder);
    }
}

void Bone::updateZOrder()
{
    if (_dataVersion >= ArmatureFileContext::kVersionCombined) {
        // In these files a frame's z order is an offset from the bone's: 2 on a bone of 5 gives 7.
        setLocalZOrder(_tweenData->zOrder + _boneData->zOrder);
    } else {
        setLocalZOrder(_tweenData->zOrder);
    }
}

void Bone::updateDisplayedColor(const engine::Color3B& parentColor)
{
    // The bone's own colour is reset before each cascade; the tween's colour enters later, in
    // updateColor.
    _realColor = engine::Color3B::WHITE;
    Node::updateDisplayedColor(parentColor);
}

void Bone::updateDisplayedOpacity(uint8_t parentOpacity)
{
    _realOpacity = 255;
    Node::updateDisplayedOpacity(parentOpacity);
}

void Bone::updateColor()
{
    engine::Node* display = getDisplayRenderNode();
    if (display == nullptr) {
        return;
    }
    display->setColor(engine::Color3B(scaledChannel(_displayedColor.r, _tweenData->r),
        scaledChannel(_displayedColor.g, _tweenData->g), scaledChannel(_displayedColor.b, _tweenData->b)));
    display->setOpacity(scaledChannel(_displayedOpacity, _tweenData->a));
}

engine::Mat4 Bone::getNodeToWorldTransform() const
{
    // The armature's world matrix applies after the bone's own, relative to it.
    if (_armature == nullptr) {
        return _worldTransform;
    }
    return _armature->getNodeToWorldTransform() * _worldTransform;
}

ColliderDetector* Bone::getColliderDetector() const
{
    DecorativeDisplay* display = _displayManager->getCurrentDecorativeDisplay();
    // A bone without a current display has no collider, so callers must expect null.
    return display != nullptr ? display->getColliderDetector() : nullptr;
}

void Bone::setBlendFunc(const engine::BlendFunc& blendFunc)
{
    // The dirty flag is raised only by a real change, so setting the same function again costs
    // nothing later.
    if (_blendFunc.src != blendFunc.src || _blendFunc.dst != blendFunc.dst) {
        _blendFunc = blendFunc;
        _blendDirty = true;
    }
}

void Bone::changeDisplayWithIndex(int index, bool force)
{
    _displayManager->changeDisplayWithIndex(index, force);
}

engine::Node* Bone::getDisplayRenderNode() const
{
    return _displayManager->getDisplayRenderNode();
}

DisplayType Bone::getDisplayRenderNodeType() const
{
    return _displayManager->getDisplayRenderNodeType();
}

} // namespace editor
