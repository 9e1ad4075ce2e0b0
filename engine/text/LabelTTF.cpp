/*
 * Wraps one inner Label and forwards text, font, alignment, blending and flipping to it, so the
 * wrapper holds no copy of the text. The constructor creates the label, which is why the other
 * methods use it without a null check. Text changes only mark the size as stale; visit copies the
 * label's size into the wrapper before drawing, and getContentSize copies it on demand.
 */
#include "engine/text/LabelTTF.h"

#include "engine/core/StringUtils.h"
#include "engine/text/Label.h"

namespace engine {

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
    TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new LabelTTF();
    label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    label->autorelease();
    return label;
}

LabelTTF::LabelTTF()
{
    // The label's zero anchor puts its corner at the wrapper's origin, so both boxes coincide,
    // while the wrapper itself is placed by its centre.
    _renderLabel = Label::create();
    _renderLabel->setAnchorPoint(Vec2::ZERO);
    addChild(_renderLabel);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
    const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    _renderLabel->setString(text);
    _renderLabel->setSystemFontSize(fontSize);
    _renderLabel->setDimensions(dimensions);
    _renderLabel->setAlignment(hAlignment, vAlignment);
    _renderLabel->setSystemFontName(fontName);
    _contentDirty = true;
    return true;
}

void LabelTTF::setString(const std::string& text)
{
    _renderLabel->setString(text);
    _contentDirty = true;
}

const std::string& LabelTTF::getString() const
{
    return _renderLabel->getString();
}

void LabelTTF::setBlendFunc(const BlendFunc& blendFunc)
{
    _renderLabel->setBlendFunc(blendFunc);
}

const BlendFunc& LabelTTF::getBlendFunc() const
{
    return _renderLabel->getBlendFunc();
}

void LabelTTF::setFlippedX(bool flippedX)
{
    _renderLabel->setScaleX(flippedX ? -1.0f : 1.0f);
}

void LabelTTF::setFlippedY(bool flippedY)
{
    _renderLabel->setScaleY(flippedY ? -1.0f : 1.0f);
}

std::string LabelTTF::getDescription() const
{
    return formatString("<LabelTTF | FontName = %s, FontSize = %f, Label = '%s'>",
        _renderLabel->getSystemFontName().c_str(), static_cast<double>(_renderLabel->getSystemFontSize()),
        _renderLabel->getString().c_str());
}

const Size& LabelTTF::getContentSize() const
{
    // The stored size is refreshed inside a const getter, hence the cast. The returned reference
    // is to Node's own size, and _contentDirty stays set, so the next visit copies the size once
    // more.
    auto* self = const_cast<LabelTTF*>(this);
    self->setContentSize(_renderLabel->getContentSize());
    return Node::getContentSize();
}

Rect LabelTTF::getBoundingBox() const
{
    return _renderLabel->getBoundingBox();
}

void LabelTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Even a hidden wrapper keeps its size in step with the text.
    if (_contentDirty) {
        // Must come before Node::visit: the anchor is a fraction of the size, so a text growing
        // from 100 to 140 wide moves its anchor point from 50 to 70.
        setContentSize(_renderLabel->getContentSize());
        _contentDirty = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace engine
