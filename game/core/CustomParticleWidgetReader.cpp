/*
 * Takes one option from a widget's JSON and passes it on to the particle widget as a full path.
 * The layout reader calls it with the widget already made; a widget of another class is logged and
 * left alone.
 */
#include "game/core/CustomParticleWidgetReader.h"

#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/GUIReader.h"
#include "game/core/CustomParticleWidget.h"

namespace {

const engine::ObjectFactory::TypeEntry s_registration("CustomParticleWidgetReader",
    &CustomParticleWidgetReader::createInstance);

const char* const kPlistFile = "PlistFile";

} // namespace

CustomParticleWidgetReader* CustomParticleWidgetReader::getInstance()
{
    // Built at the first call and not deleted here, so the layout reader can keep the pointer it
    // was registered with.
    static CustomParticleWidgetReader* instance = new CustomParticleWidgetReader();
    return instance;
}

void CustomParticleWidgetReader::setPropsFromJsonDictionary(const std::string& classType, engine::ui::Widget* widget,
    const rapidjson::Value& options)
{
    auto* particleWidget = dynamic_cast<CustomParticleWidget*>(widget);
    if (particleWidget == nullptr) {
        engine::log("particle widget reader: \"%s\" is no particle widget (class %s); its options are not read",
            widget != nullptr ? widget->getName().c_str() : "(null)", classType.c_str());
        return;
    }
    const editor::DictionaryHelper* json = editor::DictionaryHelper::getInstance();
    // A missing key is allowed and passes silently; a key that is there but empty is logged below.
    if (!json->checkObjectExist(options, kPlistFile)) {
        return;
    }
    const char* file = json->getStringValue(options, kPlistFile, nullptr);
    if (file == nullptr || *file == '\0') {
        engine::log("particle widget \"%s\": \"%s\" names no file", widget->getName().c_str(), kPlistFile);
        return;
    }
    // The two parts are joined as they are, so the folder must end in its slash: "ui/" and
    // "a.plist" give "ui/a.plist". The joined string lasts only for this call, and setPlist copies
    // it.
    particleWidget->setPlist((editor::GUIReader::getInstance()->getFilePath() + file).c_str());
}
