#pragma once

#include "engine/editor-data/ScrollViewReader.h"

namespace editor {

// Fills a list view: the scroll view's options, then direction, gravity and item margin.
// One shared object, registered as "ListViewReader".
class ListViewReader : public ScrollViewReader {
public:
    static ListViewReader* getInstance() { return SharedReader<ListViewReader>::get(); }
    static engine::Ref* createInstance() { return SharedReader<ListViewReader>::create(); }

    void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& options) override;
};

} // namespace editor
