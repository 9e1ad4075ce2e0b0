/*
 * Applies a layout's image options to an image view, from parsed JSON or from the binary form.
 * JSON options are looked up by name, in whatever order the view needs them. Binary options are
 * handled as the walk delivers them, so the cap insets are gathered on the way and set at the end.
 */
#include "engine/editor-data/ImageViewReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/widgets/ImageView.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("ImageViewReader", &ImageViewReader::createInstance);

const float kDefaultScale9Size = 80.0f;

} // namespace

void ImageViewReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    const JsonMembers members(options);
    setPropsFromJsonMembers(widget, members);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    // Unchecked: the widget has to be an ImageView, as it does in setPropsFromBinary below.
    auto* imageView = static_cast<engine::ui::ImageView*>(widget);

    // Nine-slice and its insets come before the texture: the picture is cut once, into
    // the nine-slice node alone.
    const bool scale9 = json->getBooleanValue(members, "scale9Enable");
    if (scale9) {
        imageView->setCapInsets(jsonCapInsets(members));
        imageView->setScale9Enabled(true);
    }
    loadJsonEntry(imageView, &engine::ui::ImageView::loadTexture, members, "fileNameData");
    // The stored size counts for nine-slice images alone here; a missing side becomes 80.
    if (scale9) {
        imageView->setContentSize(engine::Size(json->getFloatValue(members, "scale9Width", kDefaultScale9Size),
            json->getFloatValue(members, "scale9Height", kDefaultScale9Size)));
    }

    setColorPropsFromJsonMembers(widget, members);
}

void ImageViewReader::setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader, const LayoutBinaryNode& options)
{
    WidgetReader::setPropsFromBinary(widget, loader, options);
    auto* imageView = static_cast<engine::ui::ImageView*>(widget);
    saveBasicProperties(widget);
    engine::Rect capInsets;
    walkBinaryOptions(widget, loader, options, [&](const std::string& key, const char* value, const LayoutBinaryNode& option) {
        if (key == "scale9Enable") {
            imageView->setScale9Enabled(parseBoolValue(value));
        } else if (key == "fileNameData") {
            loadBinaryEntry(imageView, &engine::ui::ImageView::loadTexture, loader, option);
        } else if (key == "scale9Width") {
            // Width and height arrive as separate options, so each keeps the other side: a width
            // of 80 on a 100 by 50 view gives 80 by 50.
            imageView->setContentSize(engine::Size(parseFloatValue(value), imageView->getContentSize().height));
        } else if (key == "scale9Height") {
            imageView->setContentSize(engine::Size(imageView->getContentSize().width, parseFloatValue(value)));
        } else {
            readBinaryCapInset(key, value, capInsets);
        }
    });
    // The enabling option may come before or after the insets, so the test waits until the walk is
    // over.
    if (imageView->isScale9Enabled()) {
        imageView->setCapInsets(capInsets);
    }
    applyBasicProperties(widget);
}

} // namespace editor
