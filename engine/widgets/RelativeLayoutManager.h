#pragma once

#include <string>

#include "engine/core/Vec2.h"
#include "engine/core/Vector.h"
#include "engine/widgets/LayoutManager.h"

namespace engine {
namespace ui {

class RelativeLayoutParameter;

// Places each child with a relative parameter against the layout or against a sibling
// named by its relative name. A child placed against a sibling waits for that sibling:
// with n children, n passes resolve chains up to n deep in any child order; a child
// whose sibling can never be placed (a cycle) stays where it was.
class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();
    bool init() { return true; }

    void doLayout(LayoutProtocol* layout) override;

protected:
    // Lists the widget children with relative parameters and clears their placed flags.
    void getAllWidgets(LayoutProtocol* layout);
    // The position of the child against the layout or its sibling, margins aside; false
    // while the sibling is still to be placed.
    bool calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout, Widget* child,
        RelativeLayoutParameter* parameter, Vec2* position) const;
    // Each margin pulls the child away from the edge it is attached to.
    static void calculateFinalPositionWithRelativeAlign(const RelativeLayoutParameter* parameter, Vec2* position);

private:
    // The first listed child whose relative name is the given one; null for an empty name.
    Widget* findRelativeWidget(const std::string& name) const;

    Vector<Widget*> _widgetChildren;
    size_t _unlayoutChildCount = 0;
};

} // namespace ui
} // namespace engine
