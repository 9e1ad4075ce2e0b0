/*
 * Applies a scroll view's own options on top of the panel options handled by LayoutReader. The
 * JSON path indexes the options once and passes that index through the panel, scroll and colour
 * steps. The binary path runs the base class first and then goes through the child nodes for the
 * scroll keys. The forms treat absent keys differently: JSON supplies defaults, while binary
 * leaves direction and bounce as they were.
 */
#include "engine/editor-data/ScrollViewReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/widgets/ScrollView.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("ScrollViewReader", &ScrollViewReader::createInstance);

const float kDefaultInnerSize = 200.0f;

} // namespace

void ScrollViewReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    setScrollViewPropsFromJsonMembers(widget, JsonMembers(options));
}

// Takes a ready index so that a derived reader can add its own keys without indexing the options
// again. The colour step is included, so such a caller needs none of its own.
void ScrollViewReader::setScrollViewPropsFromJsonMembers(engine::ui::Widget* widget, const JsonMembers& members)
{
    setLayoutPropsFromJsonMembers(widget, members);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* scrollView = static_cast<engine::ui::ScrollView*>(widget);

    // Each side falls back separately: innerWidth 500 with no innerHeight gives 500 by 200.
    scrollView->setInnerContainerSize(engine::Size(json->getFloatValue(members, "innerWidth", kDefaultInnerSize),
        json->getFloatValue(members, "innerHeight", kDefaultInnerSize)));
    scrollView->setDirection(
        static_cast<engine::ui::ScrollView::Direction>(truncatedInt(json->getFloatValue(members, "direction", 1.0f))));
    scrollView->setBounceEnabled(json->getBooleanValue(members, "bounceEnable"));

    setColorPropsFromJsonMembers(widget, members);
}

void ScrollViewReader::setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader, const LayoutBinaryNode& options)
{
    LayoutReader::setPropsFromBinary(widget, loader, options);
    auto* scrollView = static_cast<engine::ui::ScrollView*>(widget);
    // Without a stored size the view's own size is the inner size (the view raises any smaller one).
    engine::Size innerSize;
    const LayoutBinaryNode* children = options.getChildArray(loader);
    for (int i = 0; i < options.getChildNum(); ++i) {
        const std::string key = children[i].getName(loader);
        const char* value = children[i].getValue(loader);
        if (key == "innerWidth") {
            innerSize.width = parseFloatValue(value);
        } else if (key == "innerHeight") {
            innerSize.height = parseFloatValue(value);
        } else if (key == "direction") {
            scrollView->setDirection(static_cast<engine::ui::ScrollView::Direction>(parseIntValue(value)));
        } else if (key == "bounceEnable") {
            scrollView->setBounceEnabled(parseBoolValue(value));
        }
    }
    // Set after the loop because width and height are separate children that may come in either
    // order.
    scrollView->setInnerContainerSize(innerSize);
}

} // namespace editor
