/*
 * Applies list view options on top of the scroll view's, from JSON or a binary document. In both
 * paths the scroll view pass comes first and the list's direction, gravity and item margin are set
 * after it, so the list's own reading of the direction has the last word.
 */
#include "engine/editor-data/ListViewReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/widgets/ListView.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("ListViewReader", &ListViewReader::createInstance);

} // namespace

void ListViewReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    // One index of the options serves the scroll view pass and the lookups below.
    const JsonMembers members(options);
    setScrollViewPropsFromJsonMembers(widget, members);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* listView = static_cast<engine::ui::ListView*>(widget);

    // A list has no "both" and no "none": without the key it ends horizontal.
    listView->setDirection(
        static_cast<engine::ui::ScrollView::Direction>(truncatedInt(json->getFloatValue(members, "direction", 2.0f))));
    listView->setGravity(static_cast<engine::ui::ListView::Gravity>(json->getIntValue(members, "gravity", 3)));
    listView->setItemsMargin(json->getFloatValue(members, "itemMargin"));
}

void ListViewReader::setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader, const LayoutBinaryNode& options)
{
    ScrollViewReader::setPropsFromBinary(widget, loader, options);
    auto* listView = static_cast<engine::ui::ListView*>(widget);
    const LayoutBinaryNode* children = options.getChildArray(loader);
    // children is null when there are none, but the count is then 0 and the loop does not run. A
    // key that is absent leaves the list's value as it stood, and of two equal keys the later one
    // wins.
    for (int i = 0; i < options.getChildNum(); ++i) {
        const std::string key = children[i].getName(loader);
        const char* value = children[i].getValue(loader);
        if (key == "direction") {
            listView->setDirection(static_cast<engine::ui::ScrollView::Direction>(parseIntValue(value)));
        } else if (key == "gravity") {
            listView->setGravity(static_cast<engine::ui::ListView::Gravity>(parseIntValue(value)));
        } else if (key == "itemMargin") {
            listView->setItemsMargin(parseFloatValue(value));
        }
    }
}

} // namespace editor
