/*
 * Walks a node tree depth first and collects what is visible into one vector. The recursion hands
 * down the clip rectangle, the accumulated opacity and the index of the nearest listed ancestor.
 * Entries go into a vector shared by the whole walk, so an entry's index is its position there and
 * a later entry is drawn over an earlier one.
 */
#include "engine/widgets/WidgetBoxes.h"

#include <algorithm>

#include "engine/core/AffineTransform.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Widget.h"

namespace engine {
namespace ui {
namespace {

Rect worldBox(Node* node)
{
    const Size& size = node->getContentSize();
    return applyMatrixToRect(Rect(0.0f, 0.0f, size.width, size.height), node->getNodeToWorldTransform());
}

// Boxes that don't meet give a zero width or height, never a negative one, and visit tests for
// that. A box spanning x 0 to 50 against a clip from 80 to 200 has left 80 and right 50, so its
// width is max(0, -30) = 0.
Rect cut(const Rect& box, const Rect& clip)
{
    const float left = std::max(box.getMinX(), clip.getMinX());
    const float right = std::min(box.getMaxX(), clip.getMaxX());
    const float bottom = std::max(box.getMinY(), clip.getMinY());
    const float top = std::min(box.getMaxY(), clip.getMaxY());
    return Rect(left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom));
}

void visit(Node* node, int parent, Rect clip, float opacity, const WidgetBoxes::Picture& picture,
    std::vector<WidgetBoxes::Entry>& out)
{
    if (node == nullptr || !node->isVisible()) {
        return;
    }
    // Opacity multiplies down the tree: 51 under a parent at 51 gives 0.2 * 0.2 = 0.04, which is
    // still listed. A zero anywhere drops the whole branch.
    opacity *= node->getOpacity() / 255.0f;
    if (opacity <= 0.0f) {
        return;
    }
    // A node that isn't listed passes its own parent index on to its children.
    int self = parent;
    auto* widget = dynamic_cast<Widget*>(node);
    // Sorting a copy leaves the node's child list untouched, and the stable sort keeps siblings of
    // equal z in list order.
    std::vector<Node*> children(node->getChildren().begin(), node->getChildren().end());
    std::stable_sort(children.begin(), children.end(),
        [](Node* a, Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
    auto below = std::find_if(children.begin(), children.end(), [](Node* c) { return c->getLocalZOrder() >= 0; });
    const Rect shown = cut(worldBox(node), clip);
    auto* panel = dynamic_cast<Layout*>(node);
    // Nested clipping panels keep narrowing the clip. Any other node passes it on unchanged, so
    // children outside its box can still be listed.
    const Rect inner = panel != nullptr && panel->isClippingEnabled() ? shown : clip;
    // The children drawn under the node come before it, with its index still unknown:
    // they name the nearest widget above as parent.
    for (auto it = children.begin(); it != below; ++it) {
        visit(*it, parent, inner, opacity, picture, out);
    }
    if (widget != nullptr && shown.size.width > 0.0f && shown.size.height > 0.0f) {
        self = static_cast<int>(out.size());
        out.push_back(WidgetBoxes::Entry{self, parent, widget, shown, WidgetBoxes::flagsOf(widget), node});
    }
    Rect pictured;
    // A listed picture takes an index too, and the children drawn after it name it as their
    // parent.
    if (widget == nullptr && picture && picture(node, pictured)) {
        const Rect box = cut(pictured, clip);
        if (box.size.width > 0.0f && box.size.height > 0.0f) {
            self = static_cast<int>(out.size());
            out.push_back(WidgetBoxes::Entry{self, parent, nullptr, box, "-", node});
        }
    }
    for (auto it = below; it != children.end(); ++it) {
        visit(*it, self, inner, opacity, picture, out);
    }
}

} // namespace

std::string WidgetBoxes::flagsOf(Widget* widget)
{
    std::string flags;
    // Looks at the widget's own switches; a disabled ancestor does not clear the flag.
    if (widget->isTouchEnabled() && widget->isEnabled()) {
        flags += 't';
    }
    if (auto* panel = dynamic_cast<Layout*>(widget)) {
        const bool colour = panel->getBackGroundColorType() != Layout::BackGroundColorType::NONE;
        const bool image = panel->getBackGroundImageTextureSize().width > 0.0f;
        if (colour || image) {
            flags += 'b';
        }
    }
    if (dynamic_cast<Text*>(widget) != nullptr && !widget->isIgnoreContentAdaptWithSize()) {
        flags += 'a';
    }
    if (widget->hasTouchGate()) {
        flags += 'g';
    }
    return flags.empty() ? "-" : flags;
}

std::vector<WidgetBoxes::Entry> WidgetBoxes::inDrawingOrder(Node* root, const Rect& window, const Picture& picture)
{
    std::vector<Entry> out;
    visit(root, -1, window, 1.0f, picture, out);
    return out;
}

} // namespace ui
} // namespace engine
