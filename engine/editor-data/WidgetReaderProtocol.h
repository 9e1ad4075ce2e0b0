#pragma once

#include <rapidjson/document.h>

namespace engine {
namespace ui {
class Widget;
} // namespace ui
} // namespace engine

namespace editor {

// What the widget-tree builders call on a reader: apply one node's options to the widget
// just made for it. The binary form of the options joins this interface with its loader.
class WidgetReaderProtocol {
public:
    virtual ~WidgetReaderProtocol() = default;
    virtual void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options) = 0;
};

} // namespace editor
