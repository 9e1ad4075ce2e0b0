/*
 * Copies layout options onto a panel, from JSON or from a binary document. Both paths let the base
 * reader take the common options first. The JSON path then looks keys up by name, with a stated
 * default for some of them, and sets the panel as it goes. The binary path gets its options
 * through walkBinaryOptions, so values made of several keys are gathered in locals and set after
 * the walk. It also uses fields of the reader itself, which is one shared object, so a binary read
 * must finish before the next widget's begins.
 */
#include "engine/editor-data/LayoutReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/director/Director.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("LayoutReader", &LayoutReader::createInstance);

using engine::Color3B;
using engine::ui::Layout;

struct BackGroundDefaults {
    Color3B solid;
    Color3B start;
    Color3B end;
};

const BackGroundDefaults kPageViewDefaults{Color3B(150, 150, 100), Color3B(255, 255, 255), Color3B(255, 150, 100)};
const BackGroundDefaults kListViewDefaults{Color3B(150, 150, 255), Color3B(255, 255, 255), Color3B(150, 150, 255)};
const BackGroundDefaults kScrollViewDefaults{Color3B(255, 150, 100), Color3B(255, 255, 255), Color3B(255, 150, 100)};
const BackGroundDefaults kPanelDefaults{Color3B(150, 200, 255), Color3B(255, 255, 255), Color3B(150, 200, 255)};

// Each container class has background colours of its own; a list view is also a
// scroll view, so it is tested first.
const BackGroundDefaults& backGroundDefaultsFor(const Layout* panel)
{
    // The pointer form of dynamic_cast gives null on a mismatch, so a panel of none of the three
    // classes falls through to the last line.
    if (dynamic_cast<const engine::ui::PageView*>(panel) != nullptr) {
        return kPageViewDefaults;
    }
    if (dynamic_cast<const engine::ui::ListView*>(panel) != nullptr) {
        return kListViewDefaults;
    }
    if (dynamic_cast<const engine::ui::ScrollView*>(panel) != nullptr) {
        return kScrollViewDefaults;
    }
    return kPanelDefaults;
}

} // namespace

void LayoutReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    setLayoutPropsFromJsonMembers(widget, JsonMembers(options));
}

void LayoutReader::setLayoutPropsFromJsonMembers(engine::ui::Widget* widget, const JsonMembers& members)
{
    setPropsFromJsonMembers(widget, members);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    // Unchecked cast: the widget must be a Layout or of a class derived from it.
    auto* panel = static_cast<Layout*>(widget);

    // With adaptScreen set the window size wins, and width and height are not read.
    panel->setContentSize(json->getBooleanValue(members, "adaptScreen")
            ? engine::Director::getInstance()->getWinSize()
            : engine::Size(json->getFloatValue(members, "width"), json->getFloatValue(members, "height")));
    panel->setClippingEnabled(json->getBooleanValue(members, "clipAble"));
    const bool backGroundScale9 = json->getBooleanValue(members, "backGroundScale9Enable");
    panel->setBackGroundImageScale9Enabled(backGroundScale9);

    // The panel's class decides the defaults handed to jsonColor: for the solid colour a page view
    // passes 150, 150, 100 and a plain panel 150, 200, 255.
    const BackGroundDefaults& defaults = backGroundDefaultsFor(panel);
    const Color3B solid = jsonColor(members, "bgColorR", "bgColorG", "bgColorB", defaults.solid);
    const Color3B start = jsonColor(members, "bgStartColorR", "bgStartColorG", "bgStartColorB", defaults.start);
    const Color3B end = jsonColor(members, "bgEndColorR", "bgEndColorG", "bgEndColorB", defaults.end);
    panel->setBackGroundColorVector(
        engine::Vec2(json->getFloatValue(members, "vectorX"), json->getFloatValue(members, "vectorY", -0.5f)));
    const int colorOpacity = json->getIntValue(members, "bgColorOpacity", 100);
    panel->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(json->getIntValue(members, "colorType", 1)));
    panel->setBackGroundColor(start, end);
    panel->setBackGroundColor(solid);
    panel->setBackGroundColorOpacity(lowByte(colorOpacity));

    loadJsonEntry(panel, &Layout::setBackGroundImage, members, "backGroundImageData");
    // The flag read above decides; without it the inset keys are left unread.
    if (backGroundScale9) {
        panel->setBackGroundImageCapInsets(jsonCapInsets(members));
    }
    // Virtual: a scroll view hands it to its inner container, a page view ignores it.
    panel->setLayoutType(static_cast<Layout::Type>(json->getIntValue(members, "layoutType")));
    panel->setBackGroundImageColor(jsonColor(members, "colorR", "colorG", "colorB", Color3B(255, 255, 255)));
    panel->setBackGroundImageOpacity(lowByte(json->getIntValue(members, "opacity", 255)));

    // Colour and opacity tint the panel itself as well as its background image.
    setColorPropsFromJsonMembers(widget, members);
}

void LayoutReader::setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader, const LayoutBinaryNode& options)
{
    // The qualified name runs the base version; an unqualified call would come back to this
    // override and never end.
    WidgetReader::setPropsFromBinary(widget, loader, options);
    auto* panel = static_cast<Layout*>(widget);
    saveBasicProperties(widget);
    // Starts from the panel's present opacity, whereas the JSON path falls back to 100. The
    // colours below start from black, not from the class defaults that the JSON path uses.
    int colorOpacity = panel->getBackGroundColorOpacity();
    Color3B solid(0, 0, 0);
    Color3B start(0, 0, 0);
    Color3B end(0, 0, 0);
    engine::Vec2 vector;
    engine::Rect capInsets;
    int layoutType = 0;
    const auto channel = [this](const char* value) { return lowByte(parseIntValue(value)); };
    // The lambda captures by reference, so the locals above are filled during the walk. A colour
    // arrives as three separate options, and setting the panel at each of them would pass on
    // half-read colours.
    walkBinaryOptions(widget, loader, options, [&](const std::string& key, const char* value, const LayoutBinaryNode& option) {
        if (key == "adaptScreen") {
            setAdaptScreenFromBinary(loader, option);
        } else if (key == "clipAble") {
            panel->setClippingEnabled(parseBoolValue(value));
        } else if (key == "backGroundScale9Enable") {
            panel->setBackGroundImageScale9Enabled(parseBoolValue(value));
        } else if (key == "bgColorR") {
            solid.r = channel(value);
        } else if (key == "bgColorG") {
            solid.g = channel(value);
        } else if (key == "bgColorB") {
            solid.b = channel(value);
        } else if (key == "bgStartColorR") {
            start.r = channel(value);
        } else if (key == "bgStartColorG") {
            start.g = channel(value);
        } else if (key == "bgStartColorB") {
            start.b = channel(value);
        } else if (key == "bgEndColorR") {
            end.r = channel(value);
        } else if (key == "bgEndColorG") {
            end.g = channel(value);
        } else if (key == "bgEndColorB") {
            end.b = channel(value);
        } else if (key == "vectorX") {
            vector.x = parseFloatValue(value);
        } else if (key == "vectorY") {
            vector.y = parseFloatValue(value);
        } else if (key == "bgColorOpacity") {
            colorOpacity = parseIntValue(value);
        } else if (key == "colorType") {
            panel->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(parseIntValue(value)));
        } else if (key == "backGroundImageData") {
            // An entry without children has no picture data to load, so the panel's image is left
            // alone.
            if (option.getChildNum() > 0) {
                loadBinaryEntry(panel, &Layout::setBackGroundImage, loader, option);
            }
        } else if (key == "layoutType") {
            layoutType = parseIntValue(value);
        } else {
            // Whatever no branch above took is offered as a cap inset, and capInsets collects the
            // parts.
            readBinaryCapInset(key, value, capInsets);
        }
    });
    panel->setBackGroundColor(start, end);
    panel->setBackGroundColor(solid);
    panel->setBackGroundColorVector(vector);
    panel->setBackGroundColorOpacity(lowByte(colorOpacity));
    // These two are fields of the shared reader, not locals: another widget read in between on the
    // same reader would use the same fields.
    panel->setBackGroundImageColor(_color);
    panel->setBackGroundImageOpacity(_opacity);
    // Asked after the walk, so the flag counts wherever it stands among the options, before or
    // after the insets.
    if (panel->isBackGroundImageScale9Enabled()) {
        panel->setBackGroundImageCapInsets(capInsets);
    }
    // Virtual: a scroll view hands it to its inner container, a page view ignores it.
    panel->setLayoutType(static_cast<Layout::Type>(layoutType));
    applyBasicProperties(widget);
}

} // namespace editor
