#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Rect.h"

namespace engine {
class Node;
namespace ui {

class Widget;

// The widgets a player can see under a node, in drawing order (the children below z 0,
// the node, the other children), each with its box in world space cut to the clipping
// panels above it and to the window. Hidden or fully transparent nodes and what they
// hold are left out, and so are widgets whose box is cut to nothing. Other nodes are
// listed only as pictures the caller names.
class WidgetBoxes {
public:
    struct Entry {
        int index = 0;
        int parent = -1; // the index of the nearest widget above it in the tree; -1 for none
        Widget* widget = nullptr;
        Rect box;
        // t: takes touches; b: a panel with a background; a: a text with a fixed box;
        // g: a gate holds its touches back (Widget::setTouchGate).
        std::string flags;
        // The node itself: the widget, or a picture the caller asked for (widget null).
        Node* node = nullptr;
    };
    // Says whether a node that is no widget is a picture to list too (an animated sign,
    // say) and gives its box in world space.
    using Picture = std::function<bool(Node* node, Rect& box)>;

    static std::vector<Entry> inDrawingOrder(Node* root, const Rect& window, const Picture& picture = nullptr);
    // The flags of a widget, "-" when it has none.
    static std::string flagsOf(Widget* widget);
};

} // namespace ui
} // namespace engine
