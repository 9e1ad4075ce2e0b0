#pragma once

#include "engine/editor-data/WidgetReader.h"

namespace editor {

// Fills a check box from its layout options: the textures of its five parts.
// One shared object, registered as "CheckBoxReader".
class CheckBoxReader : public WidgetReader {
public:
    static CheckBoxReader* getInstance() { return SharedReader<CheckBoxReader>::get(); }
    static engine::Ref* createInstance() { return SharedReader<CheckBoxReader>::create(); }

    void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& options) override;
};

} // namespace editor
