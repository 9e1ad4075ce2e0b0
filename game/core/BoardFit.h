#pragma once

#include <vector>

namespace engine {
namespace ui {
class Widget;
} // namespace ui
} // namespace engine

// A board cut shorter around its middle for what it holds: the board (and a list on
// it) loses the cut, the widgets along its top come down and those along its bottom go
// up by half the cut each. The layout's sizes and places are read once, so every later
// fit starts from them again.
class BoardFit {
public:
    // Reads the layout's places the first time it is called; later calls keep those.
    // Null widgets are left out.
    void remember(const std::vector<engine::ui::Widget*>& shrinking, const std::vector<engine::ui::Widget*>& top,
        const std::vector<engine::ui::Widget*>& bottom);
    // Everything `points` shorter or moved from the layout (0 restores it).
    void cut(float points) const;

private:
    struct Place {
        engine::ui::Widget* widget = nullptr; // of the board's screen, which outlives this
        float y = 0.0f;
        float height = 0.0f;
    };
    static std::vector<Place> placesOf(const std::vector<engine::ui::Widget*>& widgets);

    bool _known = false;
    std::vector<Place> _shrinking;
    std::vector<Place> _top;
    std::vector<Place> _bottom;
};
