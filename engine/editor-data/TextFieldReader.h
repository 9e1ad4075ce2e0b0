#pragma once

#include "engine/editor-data/WidgetReader.h"

namespace editor {

// Fills a text field from its layout options: place holder, text, font, touch size,
// maximum length and password style.
// One shared object, registered as "TextFieldReader".
class TextFieldReader : public WidgetReader {
public:
    static TextFieldReader* getInstance() { return SharedReader<TextFieldReader>::get(); }
    static engine::Ref* createInstance() { return SharedReader<TextFieldReader>::create(); }

    void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& options) override;
};

} // namespace editor
