#include "engine/editor-data/LayoutReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/director/Director.h"
#include "engine/editor-data/DictionaryHelper.h"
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
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* panel = static_cast<Layout*>(widget);

    panel->setContentSize(json->getBooleanValue(options, "adaptScreen")
            ? engine::Director::getInstance()->getWinSize()
            : engine::Size(json->getFloatValue(options, "width"), json->getFloatValue(options, "height")));
    panel->setClippingEnabled(json->getBooleanValue(options, "clipAble"));
    const bool backGroundScale9 = json->getBooleanValue(options, "backGroundScale9Enable");
    panel->setBackGroundImageScale9Enabled(backGroundScale9);

    const BackGroundDefaults& defaults = backGroundDefaultsFor(panel);
    const Color3B solid = jsonColor(options, "bgColorR", "bgColorG", "bgColorB", defaults.solid);
    const Color3B start = jsonColor(options, "bgStartColorR", "bgStartColorG", "bgStartColorB", defaults.start);
    const Color3B end = jsonColor(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", defaults.end);
    panel->setBackGroundColorVector(
        engine::Vec2(json->getFloatValue(options, "vectorX"), json->getFloatValue(options, "vectorY", -0.5f)));
    const int colorOpacity = json->getIntValue(options, "bgColorOpacity", 100);
    panel->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(json->getIntValue(options, "colorType", 1)));
    panel->setBackGroundColor(start, end);
    panel->setBackGroundColor(solid);
    panel->setBackGroundColorOpacity(lowByte(colorOpacity));

    loadJsonEntry(panel, &Layout::setBackGroundImage, options, "backGroundImageData");
    if (backGroundScale9) {
        panel->setBackGroundImageCapInsets(jsonCapInsets(options));
    }
    // Virtual: a scroll view hands it to its inner container, a page view ignores it.
    panel->setLayoutType(static_cast<Layout::Type>(json->getIntValue(options, "layoutType")));
    panel->setBackGroundImageColor(jsonColor(options, "colorR", "colorG", "colorB", Color3B(255, 255, 255)));
    panel->setBackGroundImageOpacity(lowByte(json->getIntValue(options, "opacity", 255)));

    // Colour and opacity tint the panel itself as well as its background image.
    setColorPropsFromJsonDictionary(widget, options);
}

} // namespace editor
