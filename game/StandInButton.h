#pragma once

#include <functional>

#include "engine/core/Color4B.h"
#include "engine/core/Size.h"
#include "engine/scene/LayerColor.h"

// A plain coloured button of a stand-in screen: a named rectangle that swallows the
// touches starting on it and, when a touch ends on it, logs "savlen: <name> ENDED" and
// runs its action. The real screens use the layout files' buttons instead.
class StandInButton : public engine::LayerColor {
public:
    using Action = std::function<void()>;

    static StandInButton* create(const char* name, const engine::Size& size, const engine::Color4B& colour,
        Action action);

    bool init(const char* name, const engine::Size& size, const engine::Color4B& colour, Action action);

private:
    // A hidden screen's buttons take no touches.
    bool shownOnScreen() const;
    bool contains(const engine::Vec2& location) const;
    void released(const engine::Vec2& location);

    Action _action;
};
