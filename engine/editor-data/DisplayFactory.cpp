/*
 * Turns display descriptions into scene nodes and drives those nodes from their bones.
 * createDisplay picks a builder by the description's displayType, and the builder stores its node,
 * plus a collider for sprites with contours, in the DecorativeDisplay. updateDisplay later works
 * on the node the bone currently shows: it moves or steps it according to its kind, then passes
 * the resulting place on to the current collider. The class keeps no state; results live in the
 * DecorativeDisplay and the nodes.
 */
#include "engine/editor-data/DisplayFactory.h"

#include "engine/core/AffineTransform.h"
#include "engine/core/Log.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/editor-data/ArmatureFileContext.h"
#include "engine/editor-data/Bone.h"
#include "engine/editor-data/ColliderDetector.h"
#include "engine/editor-data/DisplayManager.h"
#include "engine/editor-data/Skin.h"
#include "engine/editor-data/SpriteDisplayData.h"
#include "engine/editor-data/TransformHelp.h"
#include "engine/scene/ParticleSystemQuad.h"

namespace editor {

namespace {

// Cuts at the last dot only: "arm.v2.psd" becomes "arm.v2", and a name without a dot is returned
// whole.
std::string withoutExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// True when an armature of the name already encloses the bone.
bool enclosesArmature(const Bone* bone, const std::string& name)
{
    // Climbs from bone to armature to that armature's parent bone. If A shows B and a bone of B
    // wants to show A, the walk meets B, then A, and stops with true.
    for (const Bone* current = bone; current != nullptr;) {
        const Armature* armature = current->getArmature();
        if (armature == nullptr) {
            return false;
        }
        if (armature->getName() == name) {
            return true;
        }
        current = armature->getParentBone();
    }
    return false;
}

} // namespace

// The display data must be set on decoDisplay before this call, since its kind picks the builder.
void DisplayFactory::createDisplay(Bone* bone, DecorativeDisplay* decoDisplay)
{
    switch (decoDisplay->getDisplayData()->displayType) {
    case DisplayType::SPRITE:
        createSpriteDisplay(bone, decoDisplay);
        break;
    case DisplayType::ARMATURE:
        createArmatureDisplay(bone, decoDisplay);
        break;
    case DisplayType::PARTICLE:
        createParticleDisplay(bone, decoDisplay);
        break;
    default:
        // Unknown kinds build no node.
        break;
    }
}

void DisplayFactory::createSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay)
{
    // The cast relies on createDisplay's switch: the SPRITE kind must come with a
    // SpriteDisplayData.
    auto* displayData = static_cast<SpriteDisplayData*>(decoDisplay->getDisplayData());
    const std::string textureName = withoutExtension(displayData->displayName);
    Skin* skin = textureName.empty() ? Skin::create() : Skin::createWithSpriteFrameName(textureName + ".png");
    decoDisplay->setDisplay(skin);
    // setDisplay has already stored the null, so a missing frame leaves the description in the
    // list with no node to show.
    if (skin == nullptr) {
        return;
    }
    skin->setBone(bone);
    initSpriteDisplay(bone, decoDisplay, displayData->displayName, skin);
    Armature* armature = bone->getArmature();
    if (armature != nullptr && armature->getArmatureData() != nullptr) {
        // Where the skin's placement comes from depends on the file version: from kVersionCombined
        // on, the display's own skinData; before it, the bone's data, which must then exist.
        if (armature->getArmatureData()->dataVersion >= ArmatureFileContext::kVersionCombined) {
            skin->setSkinData(displayData->skinData);
        } else {
            skin->setSkinData(*bone->getBoneData());
        }
    }
}

void DisplayFactory::initSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay, const std::string& displayName,
    Skin* skin)
{
    // Texture descriptions are looked up without extension, as the frame name was built. Without
    // one, the skin keeps its anchor and gets no collider.
    TextureData* textureData = ArmatureDataManager::getInstance()->getTextureData(withoutExtension(displayName));
    if (textureData == nullptr) {
        return;
    }
    skin->setAnchorPoint(engine::Vec2(textureData->pivotX, textureData->pivotY));
    // No contours means no detector, and updateDisplay and DisplayManager both test for a null
    // one.
    if (!textureData->contourDataList.empty()) {
        ColliderDetector* detector = ColliderDetector::create(bone);
        detector->addContourDataList(textureData->contourDataList);
        decoDisplay->setColliderDetector(detector);
    }
}

void DisplayFactory::createParticleDisplay(Bone* bone, DecorativeDisplay* decoDisplay)
{
    engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::create(decoDisplay->getDisplayData()->displayName);
    if (system != nullptr) {
        // Detached and cleaned up first, so that setParent below sets the only parent link;
        // updateDisplay steps the system itself through update(dt).
        system->removeFromParent();
        system->cleanup();
        if (bone->getArmature() != nullptr) {
            system->setParent(bone->getArmature());
        }
    }
    decoDisplay->setDisplay(system);
}

void DisplayFactory::createArmatureDisplay(Bone* bone, DecorativeDisplay* decoDisplay)
{
    const std::string& name = decoDisplay->getDisplayData()->displayName;
    // Has to run before Armature::create, which would otherwise build the same nesting again
    // inside itself without end. On refusal setDisplay is not called, so the display keeps no
    // node.
    if (enclosesArmature(bone, name)) {
        engine::log("DisplayFactory: armature \"%s\" would contain itself through bone \"%s\"; the display is empty",
            name.c_str(), bone->getName().c_str());
        return;
    }
    decoDisplay->setDisplay(Armature::create(name, bone));
}

void DisplayFactory::updateDisplay(Bone* bone, float dt, bool dirty)
{
    engine::Node* display = bone->getDisplayRenderNode();
    if (display == nullptr) {
        return;
    }
    switch (bone->getDisplayRenderNodeType()) {
    case DisplayType::SPRITE:
        // Returning here skips nothing else, because the collider step at the end needs dirty as
        // well.
        if (!dirty) {
            return;
        }
        static_cast<Skin*>(display)->updateArmatureTransform();
        break;
    case DisplayType::PARTICLE: {
        BaseData pose;
        // The particle system takes position and scale as separate properties, so the bone's
        // matrix is split into a pose first. This case and the armature one run even when not
        // dirty, because dt must still advance them.
        TransformHelp::matrixToNode(bone->getNodeToArmatureTransform(), pose);
        auto* system = static_cast<engine::ParticleSystem*>(display);
        system->setPosition(pose.x, pose.y);
        system->setScaleX(pose.scaleX);
        system->setScaleY(pose.scaleY);
        system->update(dt);
        break;
    }
    case DisplayType::ARMATURE: {
        auto* armature = static_cast<Armature*>(display);
        armature->sortAllChildren();
        armature->update(dt);
        break;
    }
    default:
        display->setAdditionalTransform(&bone->getNodeToArmatureTransform());
        break;
    }

    DecorativeDisplay* decoDisplay = bone->getDisplayManager()->getCurrentDecorativeDisplay();
    ColliderDetector* detector = decoDisplay != nullptr ? decoDisplay->getColliderDetector() : nullptr;
    if (dirty && detector != nullptr && bone->getArmature() != nullptr) {
        // The collider sits at the display's anchor, not at its origin: the anchor is carried
        // through the node's transform and replaces the translation in m[12] and m[13], while
        // rotation and scale stay. With no rotation or scaling, a translation of (10, 5) and an
        // anchor of (20, 8) points give (30, 13).
        engine::Mat4 displayTransform = display->getNodeToParentTransform();
        const engine::Vec2 anchor = engine::applyMatrixToPoint(display->getAnchorPointInPoints(), displayTransform);
        displayTransform.m[12] = anchor.x;
        displayTransform.m[13] = anchor.y;
        // The armature's transform goes on the left, so it is applied last and takes the result
        // into the space of the armature's parent.
        detector->updateTransform(bone->getArmature()->getNodeToParentTransform() * displayTransform);
    }
}

} // namespace editor
