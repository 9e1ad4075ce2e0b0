#pragma once

#include "engine/editor-data/WidgetReader.h"

namespace editor {

// Fills a button from its layout options: textures of the three states, nine-slice
// scaling with cap insets and size, and the title's text, colour, size and font.
// One shared object, registered as "ButtonReader".
class ButtonReader : public WidgetReader {
public:
    static ButtonReader* getInstance() { return SharedReader<ButtonReader>::get(); }
    static engine::Ref* createInstance() { return SharedReader<ButtonReader>::create(); }

    void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& options) override;
};

} // namespace editor
