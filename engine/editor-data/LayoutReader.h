#pragma once

#include "engine/editor-data/WidgetReader.h"

namespace editor {

// Fills a panel from its layout options: size, clipping, background colours (the
// defaults depend on the panel's class), background image with cap insets, layout type.
// One shared object, registered as "LayoutReader".
class LayoutReader : public WidgetReader {
public:
    static LayoutReader* getInstance() { return SharedReader<LayoutReader>::get(); }
    static engine::Ref* createInstance() { return SharedReader<LayoutReader>::create(); }

    void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& options) override;

protected:
    // The common keys, the panel's own and the colour keys, from one index of the options.
    void setLayoutPropsFromJsonMembers(engine::ui::Widget* widget, const JsonMembers& members);
};

} // namespace editor
