/*
 * Sets a loading bar's texture, nine-slice insets, direction and percent from JSON or binary
 * options, after the base reader has taken the common ones. The JSON path sets them in a fixed
 * order, colours last. The binary path sets some during the walk and holds percent and insets back
 * until it is over.
 */
#include "engine/editor-data/LoadingBarReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/widgets/LoadingBar.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("LoadingBarReader", &LoadingBarReader::createInstance);

} // namespace

void LoadingBarReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    const JsonMembers members(options);
    setPropsFromJsonMembers(widget, members);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    // Unchecked cast: the widget must be a LoadingBar.
    auto* bar = static_cast<engine::ui::LoadingBar*>(widget);

    loadJsonEntry(bar, &engine::ui::LoadingBar::loadTexture, members, "textureData");
    const bool scale9 = json->getBooleanValue(members, "scale9Enable");
    const engine::Rect capInsets = jsonCapInsets(members);
    if (scale9) {
        // Kept before the nine-slice renderer is made, so the picture is cut once.
        bar->setCapInsets(capInsets);
    }
    bar->setScale9Enabled(scale9);
    bar->setContentSize(engine::Size(json->getFloatValue(members, "width"), json->getFloatValue(members, "height")));
    bar->setDirection(static_cast<engine::ui::LoadingBar::Direction>(json->getIntValue(members, "direction")));
    // Looked up as a whole number, with 100 as the default, then widened to float.
    bar->setPercent(static_cast<float>(json->getIntValue(members, "percent", 100)));

    setColorPropsFromJsonMembers(widget, members);
}

void LoadingBarReader::setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader, const LayoutBinaryNode& options)
{
    WidgetReader::setPropsFromBinary(widget, loader, options);
    auto* bar = static_cast<engine::ui::LoadingBar*>(widget);
    saveBasicProperties(widget);
    // Starts from the bar's present percent, so options without the key bring in no figure of
    // their own.
    int percent = truncatedInt(bar->getPercent());
    engine::Rect capInsets;
    walkBinaryOptions(widget, loader, options, [&](const std::string& key, const char* value, const LayoutBinaryNode& option) {
        if (key == "scale9Enable") {
            bar->setScale9Enabled(parseBoolValue(value));
        } else if (key == "textureData") {
            loadBinaryEntry(bar, &engine::ui::LoadingBar::loadTexture, loader, option);
        } else if (key == "direction") {
            bar->setDirection(static_cast<engine::ui::LoadingBar::Direction>(parseIntValue(value)));
        } else if (key == "percent") {
            percent = parseIntValue(value);
        } else {
            readBinaryCapInset(key, value, capInsets);
        }
    });
    // Asks the bar and not the options, so a bar that was nine-sliced already gets the insets too.
    // Waiting for the end of the walk means the flag and the insets may come in any order.
    if (bar->isScale9Enabled()) {
        bar->setCapInsets(capInsets);
    }
    bar->setPercent(static_cast<float>(percent));
    applyBasicProperties(widget);
}

} // namespace editor
