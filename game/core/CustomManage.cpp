/*
 * Gives the layout reader a create function and a property callback under one class name, so that
 * layouts can place the widget by name.
 */
#include "game/core/CustomManage.h"

#include "engine/editor-data/GUIReader.h"
#include "game/core/CustomParticleWidget.h"
#include "game/core/CustomParticleWidgetReader.h"

void CustomManage::registerReaders()
{
    editor::GUIReader::getInstance()->registerTypeAndCallBack("CustomParticleWidget",
        &CustomParticleWidget::createInstance, CustomParticleWidgetReader::getInstance(),
        editor::parseSelector(&CustomParticleWidgetReader::setPropsFromJsonDictionary));
}
