/*
 * Stacks children downwards by carrying a running top edge, which starts at the layout's height
 * because y grows upwards.
 */
#include "engine/widgets/LinearVerticalLayoutManager.h"

#include "engine/widgets/LayoutProtocol.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/Widget.h"

namespace engine {
namespace ui {

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create()
{
    return createAutoreleased<LinearVerticalLayoutManager>();
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    float top = layoutSize.height;
    forEachWidget(layout, LayoutParameter::Type::LINEAR, [&](Widget* child, LayoutParameter* parameter) {
        const auto gravity = static_cast<LinearLayoutParameter*>(parameter)->getGravity();
        const Vec2& anchor = child->getAnchorPoint();
        const Size& size = child->getLayoutSize();
        float x = anchor.x * size.width;
        if (gravity == LinearLayoutParameter::LinearGravity::RIGHT) {
            x = layoutSize.width - (1.0f - anchor.x) * size.width;
        } else if (gravity == LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL) {
            // Centres the child's box whatever its anchor: in a layout 200 wide, a child 40 wide
            // with anchor 0 gets x = 100 - 20 = 80 and spans 80 to 120.
            x = layoutSize.width * 0.5f - size.width * (0.5f - anchor.x);
        }
        float y = top - (1.0f - anchor.y) * size.height;
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // The bottom edge is read after the move, so it includes the top margin; the bottom margin
        // then adds to the gap before the next child.
        top = child->getBottomBoundary() - margin.bottom;
    });
}

} // namespace ui
} // namespace engine
