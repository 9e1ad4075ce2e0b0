#include "engine/editor-data/CheckBoxReader.h"

#include "engine/core/ObjectFactory.h"
#include "engine/widgets/CheckBox.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("CheckBoxReader", &CheckBoxReader::createInstance);

} // namespace

CheckBoxReader* CheckBoxReader::getInstance()
{
    return SharedReader<CheckBoxReader>::get();
}

engine::Ref* CheckBoxReader::createInstance()
{
    return SharedReader<CheckBoxReader>::create();
}

void CheckBoxReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    auto* checkBox = static_cast<engine::ui::CheckBox*>(widget);

    const ResourceEntry background = jsonResourceEntry(options, "backGroundBoxData");
    checkBox->loadTextureBackGround(background.name, background.type);
    const ResourceEntry selected = jsonResourceEntry(options, "backGroundBoxSelectedData");
    checkBox->loadTextureBackGroundSelected(selected.name, selected.type);
    const ResourceEntry cross = jsonResourceEntry(options, "frontCrossData");
    checkBox->loadTextureFrontCross(cross.name, cross.type);
    const ResourceEntry backgroundDisabled = jsonResourceEntry(options, "backGroundBoxDisabledData");
    checkBox->loadTextureBackGroundDisabled(backgroundDisabled.name, backgroundDisabled.type);
    const ResourceEntry crossDisabled = jsonResourceEntry(options, "frontCrossDisabledData");
    checkBox->loadTextureFrontCrossDisabled(crossDisabled.name, crossDisabled.type);

    setColorPropsFromJsonDictionary(widget, options);
}

} // namespace editor
