#include "engine/editor-data/ImageViewReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/widgets/ImageView.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("ImageViewReader", &ImageViewReader::createInstance);

const float kDefaultScale9Size = 80.0f;

} // namespace

void ImageViewReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* imageView = static_cast<engine::ui::ImageView*>(widget);

    // The texture comes first: switching nine-slice scaling reloads it.
    loadJsonEntry(imageView, &engine::ui::ImageView::loadTexture, options, "fileNameData");
    const bool scale9 = json->getBooleanValue(options, "scale9Enable");
    imageView->setScale9Enabled(scale9);
    if (scale9) {
        imageView->setContentSize(engine::Size(json->getFloatValue(options, "scale9Width", kDefaultScale9Size),
            json->getFloatValue(options, "scale9Height", kDefaultScale9Size)));
        imageView->setCapInsets(jsonCapInsets(options));
    }

    setColorPropsFromJsonDictionary(widget, options);
}

} // namespace editor
