/*
 * Positions the children of a layout in repeated passes. doLayout lists the children that carry a
 * relative parameter, then for each one not yet placed works out an anchor-point position against
 * the layout or a named sibling, shifts it by the margins that apply and marks the parameter as
 * put. That flag lets a dependent child go ahead, in the same pass or a later one. The list and
 * the pass counter are members filled by getAllWidgets, so it has to run before a lookup by name.
 */
#include "engine/widgets/RelativeLayoutManager.h"

#include <array>
#include <cstdint>

#include "engine/widgets/LayoutProtocol.h"
#include "engine/widgets/RelativeLayoutParameter.h"
#include "engine/widgets/Widget.h"

namespace engine {
namespace ui {

namespace {

using Align = RelativeLayoutParameter::RelativeAlign;

// The margins each alignment adds, indexed by its value.
constexpr uint8_t kLeft = 1;
constexpr uint8_t kTop = 2;
constexpr uint8_t kRight = 4;
constexpr uint8_t kBottom = 8;
// The order must follow RelativeAlign, values 0 to 21. Against a sibling the margin is the one on
// the side that faces it: LOCATION_ABOVE_LEFTALIGN, value 10, takes the left and the bottom
// margin, as the child's bottom edge is what meets the sibling.
constexpr std::array<uint8_t, 22> kMarginsOfAlign = {kLeft | kTop, kLeft | kTop, kTop, kRight | kTop, kLeft, 0, kRight,
    kLeft | kBottom, kBottom, kRight | kBottom, kLeft | kBottom, kBottom, kRight | kBottom, kRight | kTop, kRight,
    kRight | kBottom, kLeft | kTop, kLeft, kLeft | kBottom, kLeft | kTop, kTop, kRight | kTop};

bool placedAgainstSibling(Align align)
{
    // Relies on the LOCATION_ values standing together in the enum, from 10 to 21; a value put
    // among them counts as a sibling alignment.
    return align >= Align::LOCATION_ABOVE_LEFTALIGN && align <= Align::LOCATION_BELOW_RIGHTALIGN;
}

// A child's place against the layout, or (0, 0) for a value outside the table.
Vec2 againstParent(Align align, const Vec2& ap, const Size& cs, const Size& ls)
{
    // Each result is where the anchor point goes, not a corner, with y growing upwards. For a
    // layout 200 wide and a child 40 wide with anchor x 0.5, left is 20, centreX 100 and right
    // 180, so the child spans 0 to 40, 80 to 120 or 160 to 200.
    const float left = ap.x * cs.width;
    const float centreX = ls.width * 0.5f - cs.width * (0.5f - ap.x);
    const float right = ls.width - (1.0f - ap.x) * cs.width;
    const float top = ls.height - (1.0f - ap.y) * cs.height;
    const float centreY = ls.height * 0.5f - cs.height * (0.5f - ap.y);
    const float bottom = ap.y * cs.height;
    switch (align) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT:
        return Vec2(left, top);
    case Align::PARENT_TOP_CENTER_HORIZONTAL:
        return Vec2(centreX, top);
    case Align::PARENT_TOP_RIGHT:
        return Vec2(right, top);
    case Align::PARENT_LEFT_CENTER_VERTICAL:
        return Vec2(left, centreY);
    case Align::CENTER_IN_PARENT:
        return Vec2(centreX, centreY);
    case Align::PARENT_RIGHT_CENTER_VERTICAL:
        return Vec2(right, centreY);
    case Align::PARENT_LEFT_BOTTOM:
        return Vec2(left, bottom);
    case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
        return Vec2(centreX, bottom);
    case Align::PARENT_RIGHT_BOTTOM:
        return Vec2(right, bottom);
    default:
        return Vec2::ZERO;
    }
}

// A child's place against its placed sibling.
Vec2 againstSibling(Align align, const Vec2& ap, const Size& cs, const Widget* sibling)
{
    // The boundaries come from the sibling's current position, so they already contain its
    // margins; before it is put they could be left over from an earlier layout.
    const float l = sibling->getLeftBoundary();
    const float r = sibling->getRightBoundary();
    const float b = sibling->getBottomBoundary();
    const float t = sibling->getTopBoundary();
    const Size& rs = sibling->getLayoutSize();
    // With a sibling from x 50 to 90 and a child 20 wide with anchor x 0.5, alignedLeft is 60,
    // centredX 70, alignedRight 80, leftOf 40 and rightOf 100. The last two make the edges touch;
    // a gap comes only from the margins.
    const float alignedLeft = l + ap.x * cs.width;
    const float centredX = l + rs.width * 0.5f + ap.x * cs.width - cs.width * 0.5f;
    const float alignedRight = r - (1.0f - ap.x) * cs.width;
    const float leftOf = l - (1.0f - ap.x) * cs.width;
    const float rightOf = r + ap.x * cs.width;
    const float above = t + ap.y * cs.height;
    const float below = b - (1.0f - ap.y) * cs.height;
    const float alignedTop = t - (1.0f - ap.y) * cs.height;
    const float centredY = b + rs.height * 0.5f + ap.y * cs.height - cs.height * 0.5f;
    const float alignedBottom = b + ap.y * cs.height;
    switch (align) {
    case Align::LOCATION_ABOVE_LEFTALIGN:
        return Vec2(alignedLeft, above);
    case Align::LOCATION_ABOVE_CENTER:
        return Vec2(centredX, above);
    case Align::LOCATION_ABOVE_RIGHTALIGN:
        return Vec2(alignedRight, above);
    case Align::LOCATION_LEFT_OF_TOPALIGN:
        return Vec2(leftOf, alignedTop);
    case Align::LOCATION_LEFT_OF_CENTER:
        return Vec2(leftOf, centredY);
    case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
        return Vec2(leftOf, alignedBottom);
    case Align::LOCATION_RIGHT_OF_TOPALIGN:
        return Vec2(rightOf, alignedTop);
    case Align::LOCATION_RIGHT_OF_CENTER:
        return Vec2(rightOf, centredY);
    case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
        return Vec2(rightOf, alignedBottom);
    case Align::LOCATION_BELOW_LEFTALIGN:
        return Vec2(alignedLeft, below);
    case Align::LOCATION_BELOW_CENTER:
        return Vec2(centredX, below);
    case Align::LOCATION_BELOW_RIGHTALIGN:
        return Vec2(alignedRight, below);
    default:
        return Vec2::ZERO;
    }
}

RelativeLayoutParameter* relativeParameterOf(const Widget* widget)
{
    return static_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

} // namespace

RelativeLayoutManager* RelativeLayoutManager::create()
{
    return createAutoreleased<RelativeLayoutManager>();
}

void RelativeLayoutManager::getAllWidgets(LayoutProtocol* layout)
{
    _widgetChildren.clear();
    forEachWidget(layout, LayoutParameter::Type::RELATIVE, [this](Widget* child, LayoutParameter* parameter) {
        // A flag left set by the previous layout would make doLayout skip the child and let its
        // dependants use the old place.
        static_cast<RelativeLayoutParameter*>(parameter)->setPut(false);
        _widgetChildren.pushBack(child);
    });
    // An upper bound for the passes, not a count of what is left: doLayout lowers it once per
    // pass.
    _unlayoutChildCount = _widgetChildren.size();
}

Widget* RelativeLayoutManager::findRelativeWidget(const std::string& name) const
{
    if (name.empty()) {
        return nullptr;
    }
    for (Widget* widget : _widgetChildren) {
        if (relativeParameterOf(widget)->getRelativeName() == name) {
            return widget;
        }
    }
    return nullptr;
}

bool RelativeLayoutManager::calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout, Widget* child,
    RelativeLayoutParameter* parameter, Vec2* position) const
{
    const Align align = parameter->getAlign();
    const Vec2& anchor = child->getAnchorPoint();
    const Size& size = child->getLayoutSize();
    if (!placedAgainstSibling(align)) {
        *position = againstParent(align, anchor, size, layout->getLayoutContentSize());
        return true;
    }
    const Widget* sibling = findRelativeWidget(parameter->getRelativeToWidgetName());
    if (sibling == nullptr) {
        // Nothing to place against: only the margins move it.
        *position = Vec2::ZERO;
        return true;
    }
    // The children of a cycle end here in each pass, since none of their put flags is ever set.
    if (!relativeParameterOf(sibling)->isPut()) {
        return false;
    }
    *position = againstSibling(align, anchor, size, sibling);
    return true;
}

void RelativeLayoutManager::calculateFinalPositionWithRelativeAlign(const RelativeLayoutParameter* parameter,
    Vec2* position)
{
    // A negative value turns into a huge index here, so one comparison rejects values on both
    // sides of the table.
    const auto index = static_cast<size_t>(parameter->getAlign());
    if (index >= kMarginsOfAlign.size()) {
        return;
    }
    const uint8_t margins = kMarginsOfAlign[index];
    const Margin& margin = parameter->getMargin();
    if ((margins & kLeft) != 0) {
        position->x += margin.left;
    }
    if ((margins & kRight) != 0) {
        position->x -= margin.right;
    }
    // With y growing upwards the top margin lowers the child: for LOCATION_BELOW_LEFTALIGN with
    // left 5 and top 10 the position moves by (5, -10).
    if ((margins & kTop) != 0) {
        position->y -= margin.top;
    }
    if ((margins & kBottom) != 0) {
        position->y += margin.bottom;
    }
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout)
{
    getAllWidgets(layout);
    // Each pass places at least one more child of a chain; a pass that places none
    // leaves only cycles, which later passes cannot resolve either.
    while (_unlayoutChildCount > 0) {
        bool placedAny = false;
        for (Widget* child : _widgetChildren) {
            RelativeLayoutParameter* parameter = relativeParameterOf(child);
            if (parameter->isPut()) {
                continue;
            }
            Vec2 position;
            if (!calculateFinalPositionWithRelativeWidget(layout, child, parameter, &position)) {
                continue;
            }
            calculateFinalPositionWithRelativeAlign(parameter, &position);
            child->setPosition(position);
            // Set within the pass, so a child later in the list can use it at once. With C placed
            // on B and B on A, the list A, B, C is done in one pass, while C, B, A takes three.
            parameter->setPut(true);
            placedAny = true;
        }
        --_unlayoutChildCount;
        if (!placedAny) {
            break;
        }
    }
    _widgetChildren.clear();
}

} // namespace ui
} // namespace engine
