/*
 * Places a bone's sprite and turns that placement into a quad for the renderer. setSkinData caches
 * the local placement matrix, updateArmatureTransform combines it with the bone's matrix into
 * _transform, and updateTransform runs the sprite's corners through the result. draw submits the
 * stored quad without recomputing it, so a moved bone shows up after the two update steps have run
 * in that order.
 */
#include "engine/editor-data/Skin.h"

#include "engine/director/Director.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/Bone.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"

namespace editor {

namespace {

constexpr float kRadiansToDegrees = 57.29578f;

} // namespace

Skin* Skin::create()
{
    return engine::createAutoreleased<Skin>();
}

Skin* Skin::createWithSpriteFrameName(const std::string& spriteFrameName)
{
    auto* skin = new Skin();
    if (skin->initWithSpriteFrameName(spriteFrameName)) {
        skin->autorelease();
        return skin;
    }
    // Deleted directly because the skin has not been handed to the autorelease pool at this point.
    delete skin;
    return nullptr;
}

Skin* Skin::create(const std::string& fileName)
{
    auto* skin = new Skin();
    if (skin->initWithFile(fileName)) {
        skin->autorelease();
        return skin;
    }
    delete skin;
    return nullptr;
}

bool Skin::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    // Stored before loading, so the requested name is kept whatever the result.
    _displayName = spriteFrameName;
    return Sprite::initWithSpriteFrameName(spriteFrameName);
}

bool Skin::initWithFile(const std::string& fileName)
{
    _displayName = fileName;
    return Sprite::initWithFile(fileName);
}

void Skin::setSkinData(const BaseData& skinData)
{
    _skinData.copy(&skinData);
    setScaleX(_skinData.scaleX);
    setScaleY(_skinData.scaleY);
    setRotationSkewX(_skinData.skewX * kRadiansToDegrees);
    // The sign is flipped for Y alone: a skewY of 0.5 radians becomes about -28.6 degrees, while
    // the same skewX becomes +28.6.
    setRotationSkewY(_skinData.skewY * -kRadiansToDegrees);
    setPosition(_skinData.x, _skinData.y);
    // Must follow the setters above, since it captures their scale, skew and position in one
    // matrix.
    _skinTransform = getNodeToParentTransform();
    updateArmatureTransform();
}

void Skin::updateArmatureTransform()
{
    if (_bone == nullptr) {
        return;
    }
    // The product applies right to left: a corner passes through the skin's placement first, then
    // through the bone into armature space.
    _transform = _bone->getNodeToArmatureTransform() * _skinTransform;
}

void Skin::updateTransform()
{
    if (!_visible) {
        // A hidden skin collapses to a single point, so its quad covers no pixels.
        _quad.bl.vertices = _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = engine::Vec3(0, 0, 0);
    } else {
        const engine::Mat4& t = _transform;
        const float x1 = _offsetPosition.x;
        const float y1 = _offsetPosition.y;
        const float x2 = x1 + _rect.size.width;
        const float y2 = y1 + _rect.size.height;
        const float cr = t.m[0];
        const float sr = t.m[1];
        const float cr2 = t.m[5];
        // Negated here and subtracted below, so x comes out as x * m[0] + y * m[4] + m[12]. With
        // no rotation, scale 1 and a shift of (5, 7), the corner (10, 20) lands at (15, 27).
        const float sr2 = -t.m[4];
        const float tx = t.m[12];
        const float ty = t.m[13];
        _quad.bl.vertices = engine::Vec3(x1 * cr - y1 * sr2 + tx, x1 * sr + y1 * cr2 + ty, _positionZ);
        _quad.br.vertices = engine::Vec3(x2 * cr - y1 * sr2 + tx, x2 * sr + y1 * cr2 + ty, _positionZ);
        _quad.tr.vertices = engine::Vec3(x2 * cr - y2 * sr2 + tx, x2 * sr + y2 * cr2 + ty, _positionZ);
        _quad.tl.vertices = engine::Vec3(x1 * cr - y2 * sr2 + tx, x1 * sr + y2 * cr2 + ty, _positionZ);
    }
    if (_textureAtlas != nullptr) {
        _textureAtlas->updateQuad(&_quad, static_cast<ssize_t>(_textureAtlas->getTotalQuads()));
    }
}

void Skin::draw(engine::Renderer* renderer, const engine::Mat4& /*transform*/, uint32_t /*flags*/)
{
    if (renderer == nullptr || _texture == nullptr || _glProgramState == nullptr) {
        return;
    }
    // The stack's matrix is used instead of the transform argument because the corners are already
    // in armature space; adding the node's own transform would apply the placement twice.
    const engine::Mat4 modelView =
        engine::Director::getInstance()->getMatrix(engine::Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    _quadCommand.init(_globalZOrder, _texture->getName(), _glProgramState, _blendFunc, &_quad, 1, modelView);
    renderer->addCommand(&_quadCommand);
}

engine::Mat4 Skin::getNodeToWorldTransform() const
{
    if (_armature == nullptr) {
        return getNodeToParentTransform();
    }
    return _armature->getNodeToWorldTransform() * _transform;
}

void Skin::setBone(Bone* bone)
{
    _bone = bone;
    // A null bone, or one without an armature, leaves _armature as it was.
    if (_bone != nullptr && _bone->getArmature() != nullptr) {
        _armature = _bone->getArmature();
    }
}

} // namespace editor
