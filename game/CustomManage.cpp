/*
 * Registers the layout type "CustomParticleWidget" with the GUI reader, pairing a function that
 * creates the widget with a reader callback that fills it.
 */
#include "game/CustomManage.h"

#include "engine/editor-data/GUIReader.h"
#include "game/CustomParticleWidget.h"
#include "game/CustomParticleWidgetReader.h"

void CustomManage::registerReaders()
{
    editor::GUIReader::getInstance()->registerTypeAndCallBack("CustomParticleWidget",
        &CustomParticleWidget::createInstance, CustomParticleWidgetReader::getInstance(),
        editor::parseSelector(&CustomParticleWidgetReader::setPropsFromJsonDictionary));
}
