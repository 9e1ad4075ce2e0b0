/*
 * Turns a list of text and picture runs into labels and sprites laid out in lines. Changes only
 * set a dirty flag; the next visit, or a direct call of formatText, rebuilds everything. A rebuild
 * has two stages: addText and addImage make renderers and gather them in _lines, tracking the room
 * left in the current line, then formatRenderers positions them and makes them children of the
 * container. The height of a line is known only once it is complete, hence the second stage.
 */
#include "engine/widgets/RichText.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/widgets/RichElementImage.h"
#include "engine/widgets/RichElementText.h"
#include "engine/widgets/UTF8Characters.h"

namespace engine {
namespace ui {

namespace {

constexpr int kContainerZ = 0;
constexpr int kContainerTag = -1;
constexpr int kRendererZ = 1;

} // namespace

RichText* RichText::create()
{
    return createAutoreleased<RichText>();
}

RichText::RichText() = default;

RichText::~RichText() = default;

bool RichText::init()
{
    return Widget::init();
}

void RichText::initRenderer()
{
    _elementRenderersContainer = Node::create();
    _elementRenderersContainer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_elementRenderersContainer, kContainerZ, kContainerTag);
}

void RichText::pushBackElement(RichElement* element)
{
    if (element == nullptr) {
        log("RichText: a null element is refused");
        return;
    }
    _richElements.pushBack(element);
    _formatTextDirty = true;
}

void RichText::setVerticalSpace(float space)
{
    if (space == _verticalSpace) {
        return;
    }
    _verticalSpace = space;
    _formatTextDirty = true;
}

void RichText::setAnchorPoint(const Vec2& anchorPoint)
{
    Widget::setAnchorPoint(anchorPoint);
    // The container is null until initRenderer has made it, so an anchor set earlier reaches the
    // widget alone.
    if (_elementRenderersContainer != nullptr) {
        _elementRenderersContainer->setAnchorPoint(anchorPoint);
    }
}

void RichText::ignoreContentAdaptWithSize(bool ignore)
{
    if (ignore == _ignoreSize) {
        return;
    }
    _formatTextDirty = true;
    Widget::ignoreContentAdaptWithSize(ignore);
}

Size RichText::getVirtualRendererSize() const
{
    // Set by formatRenderers, so after a change this is the former size until the next formatting.
    return _elementRenderersContainer->getContentSize();
}

void RichText::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // The dirty flag stays set meanwhile, so changes made while disabled are formatted at the
    // first visit after enabling.
    if (!_enabled) {
        return;
    }
    // Comes before the base class walks the children, so that new renderers are drawn in this very
    // frame.
    formatText();
    Widget::visit(renderer, parentTransform, parentFlags);
}

// Formatting

void RichText::formatText()
{
    if (!_formatTextDirty) {
        return;
    }
    _elementRenderersContainer->removeAllChildren();
    _lines.clear();
    // The first line must exist before a run is added: pushToContainer uses _lines.back() and
    // formatRenderers uses _lines.front(), even with no runs at all.
    addNewLine();
    for (RichElement* element : _richElements) {
        switch (element->getType()) {
        case RichElement::Type::TEXT:
            addText(static_cast<const RichElementText&>(*element));
            break;
        case RichElement::Type::IMAGE:
            addImage(static_cast<const RichElementImage&>(*element));
            break;
        }
    }
    formatRenderers();
    _lines.clear();
    _formatTextDirty = false;
}

Label* RichText::makeLabel(const std::string& text, const std::string& fontName, float fontSize) const
{
    // A file that exists but cannot be loaded as a font falls back too, so a run is lost only when
    // the system font label fails as well.
    if (FileUtils::getInstance()->isFileExistRemembered(fontName)) {
        Label* label = Label::createWithTTF(text, fontName, fontSize);
        if (label != nullptr) {
            return label;
        }
        log("RichText: \"%s\" is no usable font; the text uses the system font of that name", fontName.c_str());
    }
    return Label::createWithSystemFont(text, fontName, fontSize);
}

void RichText::addNewLine()
{
    _leftSpaceWidth = _customSize.width;
    _lines.emplace_back();
}

void RichText::pushToContainer(Node* renderer, const Color3B& color, uint8_t opacity)
{
    renderer->setColor(color);
    renderer->setOpacity(opacity);
    // Despite the method's name the renderer joins the current line; formatRenderers hands it to
    // the container later.
    _lines.back().pushBack(renderer);
}

void RichText::addText(const RichElementText& element)
{
    const Color3B& color = element.getColor();
    const uint8_t opacity = element.getOpacity();
    // A copy, since the loop cuts off the front what has been placed. Each turn either ends or
    // opens a new line for the rest, and an empty line takes at least one character, so the text
    // runs out.
    std::string text = element.getText();
    for (;;) {
        Label* label = makeLabel(text, element.getFontName(), element.getFontSize());
        if (label == nullptr) {
            return;
        }
        if (_ignoreSize) {
            pushToContainer(label, color, opacity);
            return;
        }
        const float width = label->getContentSize().width;
        const float room = _leftSpaceWidth;
        _leftSpaceWidth -= width;
        if (_leftSpaceWidth >= 0.0f) {
            pushToContainer(label, color, opacity);
            return;
        }
        // The share of characters that fits, by width (n x room / width, which is
        // n x (left / width + 1) without its rounding: 13 x 60 / 156 keeps 5, not 4);
        // on an empty line at least one, so a line too narrow for any character still
        // ends, one character a line.
        const int characters = UTF8Characters::count(text);
        int keep = static_cast<int>(static_cast<float>(characters) * std::max(room, 0.0f) / width);
        keep = std::min(keep, characters);
        if (keep <= 0 && currentLineEmpty()) {
            keep = 1;
        }
        // On a line that already holds something keep may be 0: nothing is cut and the whole text
        // is tried again on a fresh line. In the 13-character case, with a widget 100 wide and
        // characters of equal width, 5 stay and the other 8, 96 wide, fit the next line and leave
        // 4.
        const size_t leftBytes = UTF8Characters::byteLength(text, keep);
        if (keep > 0) {
            Label* left = makeLabel(text.substr(0, leftBytes), element.getFontName(), element.getFontSize());
            if (left != nullptr) {
                pushToContainer(left, color, opacity);
            }
        }
        addNewLine();
        text.erase(0, leftBytes);
        if (text.empty()) {
            return;
        }
    }
}

void RichText::addImage(const RichElementImage& element)
{
    Sprite* image = element.getTextureType() == TextureResType::SPRITE_FRAME
        ? Sprite::createWithSpriteFrameName(element.getFilePath())
        : Sprite::create(element.getFilePath());
    if (image == nullptr) {
        log("RichText: the picture \"%s\" cannot be shown; it is left out", element.getFilePath().c_str());
        return;
    }
    const float width = image->getContentSize().width;
    // A picture wider than a whole line stays on an empty one rather than leave it blank.
    if (!_ignoreSize && _leftSpaceWidth - width < 0.0f && !currentLineEmpty()) {
        addNewLine();
    }
    // Goes below 0 for a picture wider than the line, which sends the next run to a new line.
    _leftSpaceWidth -= width;
    pushToContainer(image, element.getColor(), element.getOpacity());
}

void RichText::formatRenderers()
{
    if (_ignoreSize) {
        float width = 0.0f;
        float height = 0.0f;
        // One line is all there is in this mode, as neither addText nor addImage opens another.
        for (Node* renderer : _lines.front()) {
            renderer->setAnchorPoint(Vec2::ZERO);
            renderer->setPosition(Vec2(width, 0.0f));
            _elementRenderersContainer->addChild(renderer, kRendererZ);
            const Size& size = renderer->getContentSize();
            width += size.width;
            height = std::max(height, size.height);
        }
        _elementRenderersContainer->setContentSize(Size(width, height));
        setContentSize(_elementRenderersContainer->getContentSize());
        updateContentSizeWithTextureSize(_elementRenderersContainer->getContentSize());
    } else {
        float y = _customSize.height;
        for (const Vector<Node*>& line : _lines) {
            float lineHeight = 0.0f;
            for (Node* renderer : line) {
                lineHeight = std::max(lineHeight, renderer->getContentSize().height);
            }
            y -= lineHeight + _verticalSpace;
            float x = 0.0f;
            for (Node* renderer : line) {
                renderer->setAnchorPoint(Vec2::ZERO);
                renderer->setPosition(Vec2(x, y));
                _elementRenderersContainer->addChild(renderer, kRendererZ);
                x += renderer->getContentSize().width;
            }
        }
        _elementRenderersContainer->setContentSize(getContentSize());
        setContentSize(_customSize);
        updateContentSizeWithTextureSize(_customSize);
    }
    const Size& size = _elementRenderersContainer->getContentSize();
    _elementRenderersContainer->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
}

} // namespace ui
} // namespace engine
