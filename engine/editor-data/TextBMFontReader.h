#pragma once

#include "engine/editor-data/WidgetReader.h"

namespace editor {

// Fills a bitmap-font text from its layout options: the font file and the string.
// One shared object, registered as "TextBMFontReader".
class TextBMFontReader : public WidgetReader {
public:
    static TextBMFontReader* getInstance() { return SharedReader<TextBMFontReader>::get(); }
    static engine::Ref* createInstance() { return SharedReader<TextBMFontReader>::create(); }

    void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& options) override;
};

} // namespace editor
