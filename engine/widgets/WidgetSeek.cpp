#include "engine/widgets/WidgetSeek.h"

#include <functional>

#include "engine/widgets/Widget.h"

namespace engine {
namespace ui {

namespace {

// Pre-order walk through the widget children (the virtual child list, so a container
// that keeps its items in an inner node answers with those).
Widget* findFirst(Widget* root, const std::function<bool(const Widget*)>& matches)
{
    if (root == nullptr) {
        return nullptr;
    }
    if (matches(root)) {
        return root;
    }
    for (Node* child : root->getChildren()) {
        Widget* found = findFirst(dynamic_cast<Widget*>(child), matches);
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

Widget* WidgetSeek::findByName(Widget* root, const std::string& name)
{
    return findFirst(root, [&name](const Widget* widget) { return widget->getName() == name; });
}

Widget* WidgetSeek::findByActionTag(Widget* root, int tag)
{
    return findFirst(root, [tag](const Widget* widget) { return widget->getActionTag() == tag; });
}

} // namespace ui
} // namespace engine
