#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "engine/widgets/LayoutParameter.h"

namespace engine {
namespace ui {

class LayoutProtocol;
class Widget;

// Places the children of a layout by their layout parameters. A layout makes a fresh
// manager for each pass and uses it once.
class LayoutManager : public Ref {
public:
    ~LayoutManager() override = default;

    virtual void doLayout(LayoutProtocol* layout) = 0;

protected:
    // Calls the function, in child order, for each widget child whose current parameter
    // is of the kind. Walks a retained copy of the children, so a moved child may
    // change the list.
    static void forEachWidget(LayoutProtocol* layout, LayoutParameter::Type kind,
        const std::function<void(Widget* child, LayoutParameter* parameter)>& function);
};

} // namespace ui
} // namespace engine
