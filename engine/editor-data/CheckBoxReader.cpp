#include "engine/editor-data/CheckBoxReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/widgets/CheckBox.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("CheckBoxReader", &CheckBoxReader::createInstance);

} // namespace

void CheckBoxReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    auto* checkBox = static_cast<engine::ui::CheckBox*>(widget);

    loadJsonEntry(checkBox, &engine::ui::CheckBox::loadTextureBackGround, options, "backGroundBoxData");
    loadJsonEntry(checkBox, &engine::ui::CheckBox::loadTextureBackGroundSelected, options, "backGroundBoxSelectedData");
    loadJsonEntry(checkBox, &engine::ui::CheckBox::loadTextureFrontCross, options, "frontCrossData");
    loadJsonEntry(checkBox, &engine::ui::CheckBox::loadTextureBackGroundDisabled, options, "backGroundBoxDisabledData");
    loadJsonEntry(checkBox, &engine::ui::CheckBox::loadTextureFrontCrossDisabled, options, "frontCrossDisabledData");

    setColorPropsFromJsonDictionary(widget, options);
}

} // namespace editor
