#pragma once

#include "engine/editor-data/WidgetReader.h"

namespace editor {

// Fills an image view from its layout options: the texture, then nine-slice scaling
// with size and cap insets.
// One shared object, registered as "ImageViewReader".
class ImageViewReader : public WidgetReader {
public:
    static ImageViewReader* getInstance() { return SharedReader<ImageViewReader>::get(); }
    static engine::Ref* createInstance() { return SharedReader<ImageViewReader>::create(); }

    void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& options) override;
};

} // namespace editor
