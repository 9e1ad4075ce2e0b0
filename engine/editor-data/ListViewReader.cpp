#include "engine/editor-data/ListViewReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/widgets/ListView.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("ListViewReader", &ListViewReader::createInstance);

} // namespace

void ListViewReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    ScrollViewReader::setPropsFromJsonDictionary(widget, options);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* listView = static_cast<engine::ui::ListView*>(widget);

    // A list has no "both" and no "none": without the key it ends horizontal.
    listView->setDirection(
        static_cast<engine::ui::ScrollView::Direction>(truncatedInt(json->getFloatValue(options, "direction", 2.0f))));
    listView->setGravity(static_cast<engine::ui::ListView::Gravity>(json->getIntValue(options, "gravity", 3)));
    listView->setItemsMargin(json->getFloatValue(options, "itemMargin"));
}

} // namespace editor
