#include "engine/editor-data/ScrollViewReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/widgets/ScrollView.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("ScrollViewReader", &ScrollViewReader::createInstance);

const float kDefaultInnerSize = 200.0f;

} // namespace

void ScrollViewReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    LayoutReader::setPropsFromJsonDictionary(widget, options);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* scrollView = static_cast<engine::ui::ScrollView*>(widget);

    scrollView->setInnerContainerSize(engine::Size(json->getFloatValue(options, "innerWidth", kDefaultInnerSize),
        json->getFloatValue(options, "innerHeight", kDefaultInnerSize)));
    scrollView->setDirection(
        static_cast<engine::ui::ScrollView::Direction>(truncatedInt(json->getFloatValue(options, "direction", 1.0f))));
    scrollView->setBounceEnabled(json->getBooleanValue(options, "bounceEnable"));

    setColorPropsFromJsonDictionary(widget, options);
}

} // namespace editor
