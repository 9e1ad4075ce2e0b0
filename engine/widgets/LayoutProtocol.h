#pragma once

#include "engine/core/Size.h"
#include "engine/core/Vector.h"

namespace engine {

class Node;

namespace ui {

class LayoutManager;

// What a layout manager sees of the layout it places children in.
class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;

    // A new autoreleased manager for the layout's type; null when children stay where they are.
    virtual LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    // The children in child order.
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

} // namespace ui
} // namespace engine
