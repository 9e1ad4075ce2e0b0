#pragma once

#include <string>
#include <vector>

#include "engine/widgets/Layout.h"
#include "tests/unit/widgets/WidgetFixture.h"

namespace widgettest {

// The widget fixture with frames of 1/60 s and drags fed one move per frame.
class ScrollFixture : public WidgetFixture {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            scheduler()->update(kFrame);
        }
    }

    // Down at `from`, `steps` even moves to `to` with a frame after each, and up there
    // unless `release` is false.
    void drag(Vec2 from, Vec2 to, int steps, bool release = true)
    {
        touch(Phase::BEGAN, from.x, from.y);
        for (int i = 1; i <= steps; ++i) {
            frames(1);
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            touch(Phase::MOVED, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        }
        if (release) {
            touch(Phase::ENDED, to.x, to.y);
        }
    }

    // A panel of the given size placed by its lower-left corner.
    static engine::ui::Layout* panel(float x, float y, float width, float height, const std::string& name = "")
    {
        engine::ui::Layout* layout = engine::ui::Layout::create();
        layout->setContentSize(Size(width, height));
        layout->setPosition(Vec2(x, y));
        layout->setName(name);
        return layout;
    }
};

} // namespace widgettest
