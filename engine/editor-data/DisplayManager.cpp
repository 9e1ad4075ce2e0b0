/*
 * Holds the displays a bone can show and switches between them. init builds them from the bone's
 * data, changeDisplayWithIndex chooses one, and setCurrentDecorativeDisplay makes the swap,
 * changing collider, render node, child armature and display type together. The render node is
 * retained here as well as by its DecorativeDisplay, so it stays valid when the list is cleared.
 * The queries at the end answer for the current render node.
 */
#include "engine/editor-data/DisplayManager.h"

#include "engine/editor-data/Armature.h"
#include "engine/editor-data/Bone.h"
#include "engine/editor-data/DisplayFactory.h"
#include "engine/scene/ParticleSystemQuad.h"

namespace editor {

namespace {

// The point in the node's space, and whether it lies in the node's box (edges included).
bool isSpriteContainPoint(const engine::Node* sprite, const engine::Vec2& point)
{
    const engine::Vec2 local = sprite->convertToNodeSpace(point);
    const engine::Size& size = sprite->getContentSize();
    // For a box of 40 by 20, the local point (40, 20) is inside and (40.5, 20) is outside.
    return local.x >= 0.0f && local.y >= 0.0f && local.x <= size.width && local.y <= size.height;
}

} // namespace

DisplayManager::~DisplayManager()
{
    // Clearing the list first does not free the current node, because the manager still holds its
    // own reference until the release below.
    _decoDisplayList.clear();
    if (_displayRenderNode != nullptr) {
        _displayRenderNode->removeFromParentAndCleanup(true);
        _displayRenderNode->release();
        _displayRenderNode = nullptr;
    }
}

bool DisplayManager::init(Bone* bone)
{
    // Must be set before initDisplayList, which hands _bone to the factory for every display.
    _bone = bone;
    initDisplayList(bone->getBoneData());
    return true;
}

void DisplayManager::initDisplayList(BoneData* boneData)
{
    _decoDisplayList.clear();
    if (boneData == nullptr) {
        return;
    }
    for (DisplayData* displayData : boneData->displayDataList) {
        DecorativeDisplay* decoDisplay = DecorativeDisplay::create();
        // The data goes in before createDisplay, which reads the kind and name from it.
        decoDisplay->setDisplayData(displayData);
        DisplayFactory::createDisplay(_bone, decoDisplay);
        _decoDisplayList.pushBack(decoDisplay);
    }
}

void DisplayManager::changeDisplayWithIndex(int index, bool force)
{
    _forceChangeDisplay = force;
    // An index past the end means no display: with two displays, index 2 becomes -1, the same as
    // hiding.
    if (index >= static_cast<int>(_decoDisplayList.size())) {
        index = -1;
    }
    // Compared after the clamp, so asking again for the current display leaves its node alone; the
    // force flag has been stored by then.
    if (index == _displayIndex) {
        return;
    }
    _displayIndex = index;
    if (_displayIndex < 0) {
        if (_displayRenderNode != nullptr) {
            _displayRenderNode->removeFromParentAndCleanup(true);
            setCurrentDecorativeDisplay(nullptr);
        }
        return;
    }
    setCurrentDecorativeDisplay(_decoDisplayList.at(static_cast<size_t>(_displayIndex)));
}

void DisplayManager::setCurrentDecorativeDisplay(DecorativeDisplay* decoDisplay)
{
    // The old collider is switched off before the new one is switched on, so choosing the same
    // display again still ends with it active.
    if (_currentDecoDisplay != nullptr && _currentDecoDisplay->getColliderDetector() != nullptr) {
        _currentDecoDisplay->getColliderDetector()->setActive(false);
    }
    _currentDecoDisplay = decoDisplay;
    if (_currentDecoDisplay != nullptr && _currentDecoDisplay->getColliderDetector() != nullptr) {
        _currentDecoDisplay->getColliderDetector()->setActive(true);
    }

    engine::Node* renderNode = _currentDecoDisplay != nullptr ? _currentDecoDisplay->getDisplay() : nullptr;
    if (_displayRenderNode != nullptr) {
        // The bone's link to its child armature is cleared before the node is released, so it
        // cannot point at an armature that is gone.
        if (dynamic_cast<Armature*>(_displayRenderNode) != nullptr) {
            _bone->setChildArmature(nullptr);
        }
        _displayRenderNode->removeFromParentAndCleanup(true);
        _displayRenderNode->release();
    }
    _displayRenderNode = renderNode;
    if (_displayRenderNode == nullptr) {
        _displayType = DisplayType::NONE;
        return;
    }
    if (auto* armature = dynamic_cast<Armature*>(_displayRenderNode)) {
        _bone->setChildArmature(armature);
        // The link goes both ways: the bone knows its child armature, and the parent bone lets
        // DisplayFactory climb outward when it checks for nesting.
        armature->setParentBone(_bone);
    } else if (auto* particles = dynamic_cast<engine::ParticleSystemQuad*>(_displayRenderNode)) {
        // A particle effect starts afresh each time it is shown.
        particles->resetSystem();
    }
    // A node that was not current has missed the bone's changes, so colour, opacity and visibility
    // are brought up to date on each switch.
    _displayRenderNode->setColor(_bone->getDisplayedColor());
    _displayRenderNode->setOpacity(_bone->getDisplayedOpacity());
    // Pairs with the release on the next switch or in the destructor.
    _displayRenderNode->retain();
    _displayRenderNode->setVisible(_visible);
    _displayType = _currentDecoDisplay->getDisplayData()->displayType;
}

DecorativeDisplay* DisplayManager::getDecorativeDisplayByIndex(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= _decoDisplayList.size()) {
        return nullptr;
    }
    return _decoDisplayList.at(static_cast<size_t>(index));
}

void DisplayManager::setVisible(bool visible)
{
    if (_displayRenderNode == nullptr) {
        return;
    }
    // Remembered because setCurrentDecorativeDisplay applies it to the next node it shows.
    _visible = visible;
    _displayRenderNode->setVisible(visible);
}

engine::Rect DisplayManager::getBoundingBox() const
{
    return _displayRenderNode != nullptr ? _displayRenderNode->getBoundingBox() : engine::Rect::ZERO;
}

bool DisplayManager::containPoint(const engine::Vec2& point) const
{
    if (!_visible || _displayIndex < 0 || _currentDecoDisplay == nullptr || _displayRenderNode == nullptr) {
        return false;
    }
    // Only sprite displays can be hit; armatures and particles give false.
    if (_currentDecoDisplay->getDisplayData()->displayType != DisplayType::SPRITE) {
        return false;
    }
    // The test uses the box of the child tagged 0, not that of the render node; without such a
    // child the answer is false.
    const engine::Node* child = _displayRenderNode->getChildByTag(0);
    return child != nullptr && isSpriteContainPoint(child, point);
}

} // namespace editor
