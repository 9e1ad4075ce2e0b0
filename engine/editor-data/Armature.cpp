/*
 * Builds a skeleton from named data, poses it and draws what its bones show. init() fetches the
 * armature and animation data, creates the bones parents first, copies the first key frames into
 * them and then measures the result. update() advances the animation and then the top bones, while
 * drawing and bounds go over the node's children, where bones of any depth sit side by side.
 * _boneDic, _topBoneList and the child list therefore have to change together, which addBone() and
 * removeBone() see to.
 */
#include "engine/editor-data/Armature.h"

#include <vector>

#include "engine/core/AffineTransform.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/editor-data/Bone.h"
#include "engine/editor-data/ColliderDetector.h"
#include "engine/editor-data/DecorativeDisplay.h"
#include "engine/editor-data/DisplayManager.h"
#include "engine/editor-data/Skin.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/ImmediateDraw.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/MatrixStackScope.h"

namespace editor {

namespace {

const char kNewArmatureName[] = "new_armature";

// Skins of premultiplied textures keep the premultiplied form of the default blend.
engine::BlendFunc skinBlend(const engine::BlendFunc& boneBlend, const engine::Texture2D* texture)
{
    // Only the default blend is converted; a blend chosen for the bone, or a skin without a
    // texture, passes through unchanged.
    if (boneBlend == engine::BlendFunc::STRAIGHT_ALPHA && texture != nullptr && texture->hasPremultipliedAlpha()) {
        return engine::BlendFunc::PREMULTIPLIED_ALPHA;
    }
    return boneBlend;
}

} // namespace

Armature* Armature::create()
{
    return engine::createAutoreleased<Armature>();
}

Armature* Armature::create(const std::string& name)
{
    return engine::createAutoreleased<Armature>(name);
}

Armature* Armature::create(const std::string& name, Bone* parentBone)
{
    return engine::createAutoreleased<Armature>(name, parentBone);
}

Armature::~Armature()
{
    // A bone retained elsewhere can outlive the armature, so its back pointer is cleared here,
    // while _boneDic still lists it.
    for (auto& entry : _boneDic) {
        entry.second->setArmature(nullptr);
        // Particle displays name this armature as their parent without being its children.
        for (DecorativeDisplay* display : entry.second->getDisplayManager()->getDecorativeDisplayList()) {
            if (display->getDisplay() != nullptr && display->getDisplay()->getParent() == this) {
                display->getDisplay()->setParent(nullptr);
            }
        }
    }
    _boneDic.clear();
    _topBoneList.clear();
    engine::assignRetained(_animation, nullptr);
    engine::assignRetained(_armatureData, nullptr);
}

bool Armature::init()
{
    return init("");
}

bool Armature::init(const std::string& name, Bone* parentBone)
{
    // Stored before init(name), so the parent bone is already known while the bones are created
    // there.
    _parentBone = parentBone;
    return init(name);
}

bool Armature::init(const std::string& name)
{
    removeAllChildren();
    auto* animation = new ArmatureAnimation();
    engine::assignRetained(_animation, animation);
    // assignRetained() took its own reference, so dropping the one from new leaves the armature as
    // the owner.
    animation->release();
    _animation->init(this);
    _boneDic.clear();
    _topBoneList.clear();
    _blendFunc = engine::BlendFunc::STRAIGHT_ALPHA;
    setName(name);

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (!name.empty()) {
        ArmatureData* armatureData = manager->getArmatureData(name);
        AnimationData* animationData = manager->getAnimationData(name);
        // Missing records are replaced by empty ones carrying the name, so the code below and
        // later calls to play() have data to work on; an empty boneDataDic simply creates no
        // bones.
        if (armatureData == nullptr) {
            engine::log("Armature: no armature data named \"%s\"; the armature is empty", name.c_str());
            armatureData = ArmatureData::create();
            armatureData->name = name;
        }
        if (animationData == nullptr) {
            animationData = AnimationData::create();
            animationData->name = name;
        }
        _animation->setAnimationData(animationData);
        setArmatureData(armatureData);

        MovementData* firstMovement = animationData->movementNames.empty()
            ? nullptr
            : animationData->getMovement(animationData->movementNames[0]);
        // The dictionary may name a child before its parent. createBone() then makes both, and
        // returns the existing bone when the loop reaches the parent.
        for (const auto& entry : armatureData->boneDataDic) {
            Bone* bone = createBone(entry.first);
            MovementBoneData* track = firstMovement != nullptr && bone != nullptr
                ? firstMovement->getMovementBoneData(bone->getName())
                : nullptr;
            if (track != nullptr && !track->frameList.empty()) {
                FrameData* first = track->getFrameData(0);
                // The tween data takes the first key frame's values, so the armature has a pose
                // before anything is played.
                bone->getTweenData()->copy(first);
                bone->changeDisplayWithIndex(first->displayIndex, false);
            }
        }
        // The bones must be updated first: updateOffsetPoint() measures their displays, which are
        // only in place after this pass.
        update(0.0f);
        updateOffsetPoint();
    } else {
        // An unnamed armature also gets non-null armature and animation data, registered with the
        // manager under the shared default name.
        setName(kNewArmatureName);
        ArmatureData* armatureData = ArmatureData::create();
        armatureData->name = kNewArmatureName;
        AnimationData* animationData = AnimationData::create();
        animationData->name = kNewArmatureName;
        manager->addArmatureData(kNewArmatureName, armatureData);
        manager->addAnimationData(kNewArmatureName, animationData);
        setArmatureData(armatureData);
        _animation->setAnimationData(animationData);
    }
    setGLProgramState(engine::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

Bone* Armature::createBone(const std::string& boneName)
{
    // Parents are created first, walking up the chain; the readers refuse cycles, and
    // the bound keeps data built elsewhere from recursing without end.
    std::vector<std::string> chain{boneName};
    // Collects names from the wanted bone upwards until it meets an existing bone, a bone without
    // a parent or a name without data. For a hand on an arm on a body the chain is hand, arm,
    // body.
    while (_boneDic.at(chain.back()) == nullptr) {
        BoneData* boneData = _armatureData->getBoneData(chain.back());
        if (boneData == nullptr || boneData->parentName.empty()) {
            break;
        }
        // A chain with more names than there are bone records must repeat one: with 3 records the
        // walk stops at the fourth name.
        if (chain.size() > _armatureData->boneDataDic.size()) {
            engine::log("Armature: the bones of \"%s\" have a parent cycle; \"%s\" becomes a top bone",
                getName().c_str(), chain.back().c_str());
            break;
        }
        chain.push_back(boneData->parentName);
    }
    Bone* bone = nullptr;
    // Walking the chain backwards creates body, arm, hand, so each parent is in _boneDic when
    // addBone() looks it up. Bones that exist already are skipped, which also covers the repeated
    // name of a cycle.
    for (auto name = chain.rbegin(); name != chain.rend(); ++name) {
        bone = _boneDic.at(*name);
        if (bone != nullptr) {
            continue;
        }
        BoneData* boneData = _armatureData->getBoneData(*name);
        if (boneData == nullptr) {
            return nullptr;
        }
        bone = Bone::create(*name);
        // The first name of this walk is given no parent. For an ordinary root that changes
        // nothing; in a cycle it cuts the loop, because the bone's parentName would lead back into
        // the chain.
        addBone(bone, name == chain.rbegin() ? std::string() : boneData->parentName);
        bone->setBoneData(boneData);
        // A new bone starts at display index -1; init() picks a display afterwards if the first
        // movement has a key frame for it.
        bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
    }
    return bone;
}

void Armature::addBone(Bone* bone, const std::string& parentName)
{
    if (bone == nullptr) {
        return;
    }
    // An unknown parent name gives null here, and the bone then joins the top bones, so update()
    // still reaches it.
    Bone* parent = parentName.empty() ? nullptr : _boneDic.at(parentName);
    if (parent != nullptr && parent != bone) {
        parent->addChildBone(bone);
    } else {
        _topBoneList.pushBack(bone);
    }
    bone->setArmature(this);
    _boneDic.insert(bone->getName(), bone);
    // Child bones too become direct children of the armature node, because draw() and
    // getBoundingBox() look only at _children. The bone hierarchy itself is kept through
    // addChildBone().
    addChild(bone, bone->getLocalZOrder());
}

Bone* Armature::getBone(const std::string& name) const
{
    return _boneDic.at(name);
}

void Armature::removeBone(Bone* bone, bool recursion)
{
    if (bone == nullptr) {
        return;
    }
    // The calls below may drop the last references to the bone, so it is held until they are done.
    bone->retain();
    bone->setArmature(nullptr);
    bone->removeFromParent(recursion);
    _topBoneList.eraseObject(bone);
    // Compares the object as well as the name, so that another bone registered under the same name
    // keeps its entry.
    if (_boneDic.at(bone->getName()) == bone) {
        _boneDic.erase(bone->getName());
    }
    removeChild(bone, true);
    bone->release();
}

void Armature::changeBoneParent(Bone* bone, const std::string& parentName)
{
    if (bone == nullptr) {
        return;
    }
    Bone* parent = parentName.empty() ? nullptr : _boneDic.at(parentName);
    // Hanging a bone below itself or its own descendant would close a loop in the hierarchy, so
    // the request is refused before anything has been changed.
    if (parent != nullptr && bone->isSelfOrAncestorOf(parent)) {
        engine::log("Armature: bone \"%s\" cannot become a child of its own descendant \"%s\"", bone->getName().c_str(),
            parentName.c_str());
        return;
    }
    if (bone->getParentBone() != nullptr) {
        bone->getParentBone()->detachChildBone(bone);
        bone->setParentBone(nullptr);
    }
    if (parentName.empty()) {
        return;
    }
    if (parent != nullptr) {
        parent->addChildBone(bone);
        // Taken off the top list once it has a parent, otherwise update() would still walk it as a
        // top bone.
        _topBoneList.eraseObject(bone);
    } else if (!_topBoneList.contains(bone)) {
        _topBoneList.pushBack(bone);
    }
}

void Armature::setArmatureData(ArmatureData* armatureData)
{
    engine::assignRetained(_armatureData, armatureData);
}

void Armature::setAnimation(ArmatureAnimation* animation)
{
    engine::assignRetained(_animation, animation);
}

void Armature::setParentBone(Bone* parentBone)
{
    // Set before the loop, so a bone that asks for the parent bone during setArmature() gets the
    // new one.
    _parentBone = parentBone;
    for (auto& entry : _boneDic) {
        entry.second->setArmature(this);
    }
}

void Armature::updateOffsetPoint()
{
    const engine::Rect rect = getBoundingBox();
    setContentSize(rect.size);
    // For a box at (-20, -10) of size 100 x 50 the offset is (20, 10) and the anchor (0.2, 0.2).
    // setAnchorPoint() then computes 100 * 0.2 - 20 = 0 and 50 * 0.2 - 10 = 0, which keeps the
    // bones' origin at the node's position.
    _offsetPoint = engine::Vec2(-rect.origin.x, -rect.origin.y);
    // A box without width or height keeps the old anchor, as the division would have no finite
    // result.
    if (rect.size.width != 0.0f && rect.size.height != 0.0f) {
        setAnchorPoint(engine::Vec2(_offsetPoint.x / rect.size.width, _offsetPoint.y / rect.size.height));
    }
}

void Armature::setAnchorPoint(const engine::Vec2& point)
{
    if (point.equals(_anchorPoint)) {
        return;
    }
    _anchorPoint = point;
    // Two values are kept: this one has the offset taken out, while _realAnchorPointInPoints is
    // the plain distance from the corner of the content box and is what getAnchorPointInPoints()
    // reports.
    _anchorPointInPoints =
        engine::Vec2(_contentSize.width * point.x - _offsetPoint.x, _contentSize.height * point.y - _offsetPoint.y);
    _realAnchorPointInPoints = engine::Vec2(_contentSize.width * point.x, _contentSize.height * point.y);
    _transformDirty = true;
    _inverseDirty = true;
}

engine::Rect Armature::getBoundingBox() const
{
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    bool first = true;
    for (engine::Node* child : _children) {
        const auto* bone = dynamic_cast<const Bone*>(child);
        if (bone == nullptr) {
            continue;
        }
        const engine::Rect box = bone->getDisplayManager()->getBoundingBox();
        // A zero box counts as nothing shown; including it would stretch the result to the origin.
        if (box.equals(engine::Rect::ZERO)) {
            continue;
        }
        // The first box replaces the zero start values instead of being merged with them: a lone
        // box from 10 to 30 gives 10 to 30, not 0 to 30.
        if (first) {
            minX = box.getMinX();
            minY = box.getMinY();
            maxX = box.getMaxX();
            maxY = box.getMaxY();
            first = false;
        } else {
            minX = std::min(minX, box.getMinX());
            minY = std::min(minY, box.getMinY());
            maxX = std::max(maxX, box.getMaxX());
            maxY = std::max(maxY, box.getMaxY());
        }
    }
    const engine::Rect box(minX, minY, maxX - minX, maxY - minY);
    return engine::applyMatrixToRect(box, getNodeToParentTransform());
}

const engine::Mat4& Armature::getNodeToParentTransform() const
{
    // Noted before the base call, since that call may clear _transformDirty while rebuilding the
    // matrix. The separate flag lasts until update() resets it.
    if (_transformDirty) {
        _armatureTransformDirty = true;
    }
    return Node::getNodeToParentTransform();
}

void Armature::onEnter()
{
    Node::onEnter();
    scheduleUpdate();
}

void Armature::onExit()
{
    Node::onExit();
    unscheduleUpdate();
}

void Armature::update(float dt)
{
    // Listeners may remove this armature; it stays alive until the frame ends.
    retain();
    // The animation goes first, so the bones below work from this frame's tween values.
    _animation->update(dt);
    // A copy is walked, so bones added or removed during an update do not disturb the loop.
    const engine::Vector<Bone*> topBones = _topBoneList;
    for (Bone* bone : topBones) {
        bone->update(dt);
    }
    // Reset only after the bones have been updated, so they can still see during their update that
    // the armature moved.
    _armatureTransformDirty = false;
    release();
}

void Armature::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const engine::ModelViewScope modelView(_modelViewTransform);
    // Sorting has to come before draw(), which takes the children in list order.
    sortAllChildren();
    draw(renderer, _modelViewTransform, flags);
    setOrderOfArrival(0);
}

void Armature::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags)
{
    for (engine::Node* child : _children) {
        auto* bone = dynamic_cast<Bone*>(child);
        if (bone == nullptr) {
            child->visit(renderer, transform, flags);
            continue;
        }
        engine::Node* node = bone->getDisplayRenderNode();
        if (node == nullptr) {
            continue;
        }
        switch (bone->getDisplayRenderNodeType()) {
        case DisplayType::SPRITE: {
            auto* skin = static_cast<Skin*>(node);
            skin->updateTransform();
            // The blend is set again at every draw from the bone's own setting, so a blend set
            // directly on the skin does not last.
            skin->setBlendFunc(skinBlend(bone->getBlendFunc(), skin->getTexture()));
            skin->draw(renderer, transform, flags);
            break;
        }
        case DisplayType::ARMATURE:
            // Draws the nested armature's bones directly with this armature's transform; its
            // visit(), with the visibility check and matrix scope there, is not run.
            static_cast<Armature*>(node)->draw(renderer, transform, flags);
            break;
        default:
            node->visit(renderer, transform, flags);
            break;
        }
    }
}

void Armature::drawContour()
{
    // Unlike draw(), this goes through the dictionary, so contours come in key order rather than z
    // order; bones without a detector or calculated vertices add nothing.
    for (auto& entry : _boneDic) {
        ColliderDetector* detector = entry.second->getColliderDetector();
        if (detector == nullptr) {
            continue;
        }
        for (ColliderBody* body : detector->getColliderBodyList()) {
            const std::vector<engine::Vec2>& vertices = body->getCalculatedVertexList();
            if (!vertices.empty()) {
                engine::ImmediateDraw::drawPoly(vertices.data(), static_cast<unsigned int>(vertices.size()), true);
            }
        }
    }
}

} // namespace editor
