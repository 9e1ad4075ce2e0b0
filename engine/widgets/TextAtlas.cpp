/*
 * Draws a string with cells from a character map image, through one child label. setProperty
 * stores the map's settings and the text, hands them to the label and calls labelChanged;
 * setString does the same for the text alone. labelChanged updates the widget's size and raises
 * the dirty flag, on which adaptRenderers later refits the label. The stored settings are what a
 * clone is built from.
 */
#include "engine/widgets/TextAtlas.h"

#include "engine/core/ObjectFactory.h"
#include "engine/text/Label.h"

namespace engine {
namespace ui {

namespace {

const ObjectFactory::TypeEntry s_registration("TextAtlas", &TextAtlas::createInstance);

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

} // namespace

TextAtlas* TextAtlas::create()
{
    return createAutoreleased<TextAtlas>();
}

TextAtlas* TextAtlas::create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
    int itemHeight, const std::string& startCharMap)
{
    return createAutoreleased<TextAtlas>(stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
}

TextAtlas::TextAtlas() = default;

TextAtlas::~TextAtlas() = default;

bool TextAtlas::init()
{
    return Widget::init();
}

bool TextAtlas::init(const std::string& stringValue, const std::string& charMapFile, int itemWidth, int itemHeight,
    const std::string& startCharMap)
{
    if (!Widget::init()) {
        return false;
    }
    setProperty(stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
    return true;
}

void TextAtlas::initRenderer()
{
    _labelAtlasRenderer = Label::create();
    _labelAtlasRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_labelAtlasRenderer, kRendererZ, kRendererTag);
}

Node* TextAtlas::getVirtualRenderer()
{
    return _labelAtlasRenderer;
}

Size TextAtlas::getVirtualRendererSize() const
{
    return _labelAtlasRenderer->getContentSize();
}

void TextAtlas::labelChanged()
{
    updateContentSizeWithTextureSize(_labelAtlasRenderer->getContentSize());
    _labelAtlasRendererAdaptDirty = true;
}

// Applies everything without comparing it to the old values, so a repeated call with the same
// arguments does the work again. The settings are kept in members because copySpecialProperties
// needs them later.
void TextAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
    int itemHeight, const std::string& startCharMap)
{
    _stringValue = stringValue;
    _charMapFileName = charMapFile;
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _startCharMap = startCharMap;
    // A map the label cannot use leaves it a system-font label (logged by the label).
    const int startCode = startCharMap.empty() ? 0 : static_cast<signed char>(startCharMap[0]);
    // A startCharMap of "0" gives start code 48, so with cells in character order the digit 7,
    // code 55, is found 7 cells after the first. Only the first byte counts.
    _labelAtlasRenderer->setCharMap(charMapFile, itemWidth, itemHeight, startCode);
    _labelAtlasRenderer->setString(stringValue);
    labelChanged();
}

void TextAtlas::setString(const std::string& value)
{
    if (value == _stringValue) {
        return;
    }
    _stringValue = value;
    _labelAtlasRenderer->setString(value);
    labelChanged();
}

const std::string& TextAtlas::getString() const
{
    return _labelAtlasRenderer->getString();
}

void TextAtlas::onSizeChanged()
{
    Widget::onSizeChanged();
    _labelAtlasRendererAdaptDirty = true;
}

void TextAtlas::adaptRenderers()
{
    // Fits the label only after the text, the map or the widget's size has changed, so an idle
    // counter costs one test.
    if (_labelAtlasRendererAdaptDirty) {
        fitRenderer(_labelAtlasRenderer, false, _labelAtlasRenderer->getContentSize());
        _labelAtlasRendererAdaptDirty = false;
    }
}

void TextAtlas::copySpecialProperties(Widget* model)
{
    auto* atlas = dynamic_cast<TextAtlas*>(model);
    if (atlas == nullptr) {
        return;
    }
    setProperty(atlas->_stringValue, atlas->_charMapFileName, atlas->_itemWidth, atlas->_itemHeight,
        atlas->_startCharMap);
}

} // namespace ui
} // namespace engine
