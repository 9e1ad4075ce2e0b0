#pragma once

#include "engine/core/Vec2.h"

namespace engine {
namespace ui {
class Widget;
} // namespace ui
} // namespace engine

// The pop-in of an activity pop-up: its panel grows from the stored pop-in origin to
// its place, then its close button shows. Without a panel the button shows at once.
class PopIn {
public:
    PopIn() = delete;

    // The panel's home position (zero without a panel).
    static engine::Vec2 start(engine::ui::Widget* panel, engine::ui::Widget* close);
};
