/*
 * Sets up a text atlas with a single setProperty call that takes the string, char map, item size
 * and start character together. The JSON path looks the five values up by name with defaults,
 * while the binary path gathers them in locals during the walk and makes the call afterwards.
 * Without a usable char map both paths log the widget's name and skip the call, yet still finish
 * the widget's general properties.
 */
#include "engine/editor-data/TextAtlasReader.h"

#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/widgets/TextAtlas.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("TextAtlasReader", &TextAtlasReader::createInstance);

} // namespace

void TextAtlasReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    const JsonMembers members(options);
    setPropsFromJsonMembers(widget, members);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* atlas = static_cast<engine::ui::TextAtlas*>(widget);

    // Char maps are files only; another kind or no file leaves the atlas as it was.
    const std::string charMapFile = jsonResourceFile(members, "charMapFileData");
    if (!charMapFile.empty()) {
        // Defaults apply key by key: an itemWidth of 30 alone gives items of 30 by 32.
        atlas->setProperty(json->getStringValue(members, "stringValue", "12345678"), charMapFile,
            json->getIntValue(members, "itemWidth", 24), json->getIntValue(members, "itemHeight", 32),
            json->getStringValue(members, "startCharMap", ""));
    } else {
        engine::log("TextAtlasReader: \"%s\" has no char map file; its text is not set", widget->getName().c_str());
    }

    // Outside the branch, so the colour keys are applied even when the char map is missing.
    setColorPropsFromJsonMembers(widget, members);
}

void TextAtlasReader::setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader, const LayoutBinaryNode& options)
{
    auto* atlas = static_cast<engine::ui::TextAtlas*>(widget);
    saveBasicProperties(widget);
    // These start empty, so a binary node without a string passes an empty one, where the JSON
    // form falls back to 12345678.
    std::string stringValue;
    std::string charMap;
    std::string startCharMap;
    // Sizes of the JSON form's defaults when the node lacks them.
    float itemWidth = 24.0f;
    float itemHeight = 32.0f;
    // Means no kind has been read; a node without charMapFileData therefore ends in the log
    // branch.
    int charMapKind = -1;
    walkBinaryOptions(widget, loader, options, [&](const std::string& key, const char* value, const LayoutBinaryNode& option) {
        if (key == "stringValue") {
            stringValue = value;
        } else if (key == "charMapFileData") {
            // The kind sits in the entry's child at index 2. It is read before the path because
            // resolveResourcePath needs it; a null child gives -1.
            const LayoutBinaryNode* kind = option.getChild(loader, 2);
            charMapKind = kind != nullptr ? parseIntValue(kind->getValue(loader)) : -1;
            charMap = resolveResourcePath(loader, option, charMapKind);
        } else if (key == "itemWidth") {
            itemWidth = parseFloatValue(value);
        } else if (key == "itemHeight") {
            itemHeight = parseFloatValue(value);
        } else if (key == "startCharMap") {
            startCharMap = value;
        }
    });
    // Char maps are files only.
    if (charMapKind == static_cast<int>(engine::ui::Widget::TextureResType::LOCAL_FILE)) {
        // Waits for the end of the walk because the options may be stored in any order. The sizes
        // are held as floats until here, where setProperty takes whole numbers.
        atlas->setProperty(stringValue, charMap, truncatedInt(itemWidth), truncatedInt(itemHeight), startCharMap);
    } else {
        engine::log("TextAtlasReader: \"%s\" has no char map file; its text is not set", widget->getName().c_str());
    }
    applyBasicProperties(widget);
}

} // namespace editor
