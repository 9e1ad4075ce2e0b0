#pragma once

#include "engine/editor-data/LayoutReader.h"

namespace editor {

// Fills a scroll view: the panel's options, then inner size, direction and bounce.
// One shared object, registered as "ScrollViewReader".
class ScrollViewReader : public LayoutReader {
public:
    static ScrollViewReader* getInstance() { return SharedReader<ScrollViewReader>::get(); }
    static engine::Ref* createInstance() { return SharedReader<ScrollViewReader>::create(); }

    void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& options) override;

protected:
    // The panel's keys, the scroll view's own and the colour keys, from one index of the options.
    void setScrollViewPropsFromJsonMembers(engine::ui::Widget* widget, const JsonMembers& members);
};

} // namespace editor
