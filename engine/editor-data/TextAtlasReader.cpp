#include "engine/editor-data/TextAtlasReader.h"

#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/widgets/TextAtlas.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("TextAtlasReader", &TextAtlasReader::createInstance);

} // namespace

void TextAtlasReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* atlas = static_cast<engine::ui::TextAtlas*>(widget);

    // Char maps are files only; another kind or no file leaves the atlas as it was.
    const std::string charMapFile = jsonResourceFile(options, "charMapFileData");
    if (!charMapFile.empty()) {
        atlas->setProperty(json->getStringValue(options, "stringValue", "12345678"), charMapFile,
            json->getIntValue(options, "itemWidth", 24), json->getIntValue(options, "itemHeight", 32),
            json->getStringValue(options, "startCharMap", ""));
    } else {
        engine::log("TextAtlasReader: \"%s\" has no char map file; its text is not set", widget->getName().c_str());
    }

    setColorPropsFromJsonDictionary(widget, options);
}

} // namespace editor
