/*
 * Narrows a layout's children down to the widgets carrying one parameter kind, so the callback can
 * cast the parameter it gets without checking it again.
 */
#include "engine/widgets/LayoutManager.h"

#include "engine/scene/Node.h"
#include "engine/widgets/LayoutProtocol.h"
#include "engine/widgets/Widget.h"

namespace engine {
namespace ui {

void LayoutManager::forEachWidget(LayoutProtocol* layout, LayoutParameter::Type kind,
    const std::function<void(Widget* child, LayoutParameter* parameter)>& function)
{
    const Vector<Node*> children = layout->getLayoutElements();
    for (Node* node : children) {
        auto* child = dynamic_cast<Widget*>(node);
        if (child == nullptr) {
            continue;
        }
        LayoutParameter* parameter = child->getLayoutParameter();
        // A widget with no parameter, or one of another kind, is passed over and stays where it
        // is.
        if (parameter != nullptr && parameter->getLayoutType() == kind) {
            function(child, parameter);
        }
    }
}

} // namespace ui
} // namespace engine
