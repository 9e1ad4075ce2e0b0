#pragma once

#include <string>

#include "engine/editor-data/WidgetReader.h"

namespace editor {

// Fills a text from its layout options: string, font size and font (a file beside the
// layout or a system font), text area and alignments.
// One shared object, registered as "TextReader".
class TextReader : public WidgetReader {
public:
    static TextReader* getInstance() { return SharedReader<TextReader>::get(); }
    static engine::Ref* createInstance() { return SharedReader<TextReader>::create(); }

    void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& options) override;

private:
    // The font file of the name beside the layout when there is one, else the name.
    static std::string fontNameFor(const std::string& fontName);
};

} // namespace editor
