/*
 * Places children in a row by carrying a running left edge from one child to the next.
 */
#include "engine/widgets/LinearHorizontalLayoutManager.h"

#include "engine/widgets/LayoutProtocol.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/Widget.h"

namespace engine {
namespace ui {

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create()
{
    return createAutoreleased<LinearHorizontalLayoutManager>();
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    float left = 0.0f;
    forEachWidget(layout, LayoutParameter::Type::LINEAR, [&](Widget* child, LayoutParameter* parameter) {
        const auto gravity = static_cast<LinearLayoutParameter*>(parameter)->getGravity();
        const Vec2& anchor = child->getAnchorPoint();
        const Size& size = child->getLayoutSize();
        float x = left + anchor.x * size.width;
        // Top alignment is the default for every gravity but the two below. In a layout 100 high,
        // a child 20 high with anchor 0.5 gets y = 100 - 10 = 90, so its top edge touches 100.
        float y = layoutSize.height - (1.0f - anchor.y) * size.height;
        if (gravity == LinearLayoutParameter::LinearGravity::BOTTOM) {
            y = anchor.y * size.height;
        } else if (gravity == LinearLayoutParameter::LinearGravity::CENTER_VERTICAL) {
            y = layoutSize.height * 0.5f - size.height * (0.5f - anchor.y);
        }
        // The top margin moves every child down, a bottom-aligned one too.
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // Read after setPosition, so the left margin is already included: a first child 50 wide
        // with margins 10 and 5 makes the next one start at 65.
        left = child->getRightBoundary() + margin.right;
    });
}

} // namespace ui
} // namespace engine
