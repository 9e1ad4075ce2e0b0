#pragma once

#include "engine/editor-data/WidgetReader.h"

namespace editor {

// Fills a loading bar from its layout options: texture, nine-slice scaling, size,
// direction and percent.
// One shared object, registered as "LoadingBarReader".
class LoadingBarReader : public WidgetReader {
public:
    static LoadingBarReader* getInstance() { return SharedReader<LoadingBarReader>::get(); }
    static engine::Ref* createInstance() { return SharedReader<LoadingBarReader>::create(); }

    void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& options) override;
};

} // namespace editor
