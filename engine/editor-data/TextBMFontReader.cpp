/*
 * Gives a bitmap-font label its font file and text from either layout form. The JSON path sets the
 * font, if there is one, and then a string in every case, using a default when the key is absent.
 * The binary path acts on the keys it meets, so a node without text leaves the label's string
 * alone.
 */
#include "engine/editor-data/TextBMFontReader.h"

#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/widgets/TextBMFont.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("TextBMFontReader", &TextBMFontReader::createInstance);

} // namespace

void TextBMFontReader::setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options)
{
    const JsonMembers members(options);
    setPropsFromJsonMembers(widget, members);
    const DictionaryHelper* json = DictionaryHelper::getInstance();
    auto* label = static_cast<engine::ui::TextBMFont*>(widget);

    // Bitmap fonts are files only; without one the text waits for a font.
    const std::string fontFile = jsonResourceFile(members, "fileNameData");
    if (!fontFile.empty()) {
        label->setFntFile(fontFile);
    } else {
        engine::log("TextBMFontReader: \"%s\" has no font file", widget->getName().c_str());
    }
    // Outside the branch, so the string is stored even when no font file was found.
    label->setString(json->getStringValue(members, "text", "Text Label"));

    setColorPropsFromJsonMembers(widget, members);
}

void TextBMFontReader::setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader, const LayoutBinaryNode& options)
{
    auto* label = static_cast<engine::ui::TextBMFont*>(widget);
    saveBasicProperties(widget);
    walkBinaryOptions(widget, loader, options, [&](const std::string& key, const char* value, const LayoutBinaryNode& option) {
        if (key == "fileNameData") {
            // Bitmap fonts are files only.
            const ResourceEntry font = binaryResourceEntry(loader, option);
            // Both tests are needed: an entry of another kind can carry a name that is not a font
            // file, and a file entry can have an empty name. Either way the label keeps its
            // current font.
            if (font.type == engine::ui::Widget::TextureResType::LOCAL_FILE && !font.name.empty()) {
                label->setFntFile(font.name);
            }
        } else if (key == "text") {
            // Applied on the spot, so font and text are set in stored order here.
            label->setString(value);
        }
    });
    applyBasicProperties(widget);
}

} // namespace editor
