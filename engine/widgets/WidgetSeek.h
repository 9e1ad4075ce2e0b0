#pragma once

#include <string>

namespace engine {
namespace ui {

class Widget;

// Finds widgets in a widget tree, depth first in child order (a parent before its
// children). Protected children, such as a button's images, are not searched.
class WidgetSeek {
public:
    // The first widget whose name equals the name exactly; null when none does or root is null.
    static Widget* findByName(Widget* root, const std::string& name);
    static Widget* findByActionTag(Widget* root, int tag);
};

} // namespace ui
} // namespace engine
