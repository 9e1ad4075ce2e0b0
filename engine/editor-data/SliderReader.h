#pragma once

#include "engine/editor-data/WidgetReader.h"

namespace editor {

// Fills a slider from its layout options: percent, bar, ball and progress textures,
// and the bar's length under nine-slice scaling.
// One shared object, registered as "SliderReader".
class SliderReader : public WidgetReader {
public:
    static SliderReader* getInstance() { return SharedReader<SliderReader>::get(); }
    static engine::Ref* createInstance() { return SharedReader<SliderReader>::create(); }

    void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& options) override;
};

} // namespace editor
