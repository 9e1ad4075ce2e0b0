/*
 * Passes the five pictures of a check box from its layout options to the matching loaders of
 * engine::ui::CheckBox. The JSON route sets the shared widget properties, then the pictures, then
 * the colour properties. The binary route saves the basic properties, walks the options and
 * applies the basic properties at the end, so that order has to stay.
 */
#include "engine/editor-data/CheckBoxReader.h"

#include "engine/editor-data/LayoutBinaryLoader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/widgets/CheckBox.h"

namespace editor {

namespace {

// Registers the reader as a side effect of static initialisation.
const engine::ObjectFactory::TypeEntry s_registration("CheckBoxReader", &CheckBoxReader::createInstance);

} // namespace

void CheckBoxReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    const JsonMembers members(options);
    setPropsFromJsonMembers(widget, members);
    // Unchecked cast: the widget has to be a check box already.
    auto* checkBox = static_cast<engine::ui::CheckBox*>(widget);

    loadJsonEntry(checkBox, &engine::ui::CheckBox::loadTextureBackGround, members, "backGroundBoxData");
    loadJsonEntry(checkBox, &engine::ui::CheckBox::loadTextureBackGroundSelected, members, "backGroundBoxSelectedData");
    loadJsonEntry(checkBox, &engine::ui::CheckBox::loadTextureFrontCross, members, "frontCrossData");
    loadJsonEntry(checkBox, &engine::ui::CheckBox::loadTextureBackGroundDisabled, members, "backGroundBoxDisabledData");
    loadJsonEntry(checkBox, &engine::ui::CheckBox::loadTextureFrontCrossDisabled, members, "frontCrossDisabledData");

    setColorPropsFromJsonMembers(widget, members);
}

void CheckBoxReader::setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader, const LayoutBinaryNode& options)
{
    auto* checkBox = static_cast<engine::ui::CheckBox*>(widget);
    saveBasicProperties(widget);
    // The value parameter has no name because each key handled here is a picture, read from its
    // option node and not from a plain value. Other keys fall through this lambda without effect.
    walkBinaryOptions(widget, loader, options, [&](const std::string& key, const char*, const LayoutBinaryNode& option) {
        if (key == "backGroundBoxData") {
            loadBinaryEntry(checkBox, &engine::ui::CheckBox::loadTextureBackGround, loader, option);
        } else if (key == "backGroundBoxSelectedData") {
            loadBinaryEntry(checkBox, &engine::ui::CheckBox::loadTextureBackGroundSelected, loader, option);
        } else if (key == "frontCrossData") {
            loadBinaryEntry(checkBox, &engine::ui::CheckBox::loadTextureFrontCross, loader, option);
        } else if (key == "backGroundBoxDisabledData") {
            loadBinaryEntry(checkBox, &engine::ui::CheckBox::loadTextureBackGroundDisabled, loader, option);
        } else if (key == "frontCrossDisabledData") {
            loadBinaryEntry(checkBox, &engine::ui::CheckBox::loadTextureFrontCrossDisabled, loader, option);
        }
    });
    applyBasicProperties(widget);
}

} // namespace editor
