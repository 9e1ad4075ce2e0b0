#pragma once

#include <cstddef>
#include <initializer_list>

namespace engine {
class Node;
namespace ui {
class Widget;
} // namespace ui
} // namespace engine

// The rows of a list built from the layout's templates: the templates themselves are
// rows 0, 1, ..., further rows are clones of the first, each tagged with its place and
// found again by that tag at every rebuild; rows beyond the list are hidden, never
// removed.
class ClonedRows {
public:
    ClonedRows() = delete;

    // Tags the templates (found by name in view) 0, 1, ... and hides every tagged row.
    static void reset(engine::Node* view, std::initializer_list<const char*> models);
    // Row i (tagged i), a clone of model added to view when there is none yet, shown;
    // null (logged for screen) when view lacks the template.
    static engine::ui::Widget* at(engine::Node* view, const char* model, size_t i, const char* screen);
};
