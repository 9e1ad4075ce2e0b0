#pragma once

#include "engine/editor-data/WidgetReader.h"

namespace editor {

// Fills a text atlas from its layout options: its char map file (files only), string,
// item size and start character.
// One shared object, registered as "TextAtlasReader".
class TextAtlasReader : public WidgetReader {
public:
    static TextAtlasReader* getInstance() { return SharedReader<TextAtlasReader>::get(); }
    static engine::Ref* createInstance() { return SharedReader<TextAtlasReader>::create(); }

    void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& options) override;
};

} // namespace editor
