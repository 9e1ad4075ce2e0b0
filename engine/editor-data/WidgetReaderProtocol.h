#pragma once

#include <rapidjson/document.h>

namespace engine {
namespace ui {
class Widget;
} // namespace ui
} // namespace engine

namespace editor {

class LayoutBinaryLoader;
class LayoutBinaryNode;

// What the widget-tree builders call on a reader: apply one node's options to the widget
// just made for it, from a JSON layout or from a binary one.
class WidgetReaderProtocol {
public:
    virtual ~WidgetReaderProtocol() = default;
    virtual void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options) = 0;
    virtual void setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& options)
        = 0;
};

} // namespace editor
