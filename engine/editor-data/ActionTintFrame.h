#pragma once

#include "engine/core/Color3B.h"
#include "engine/editor-data/ActionFrame.h"

namespace editor {

// A key frame of the widget's colour.
class ActionTintFrame : public ActionFrame {
public:
    ActionTintFrame();

    void setColor(const engine::Color3B& color) { _color = color; }
    const engine::Color3B& getColor() const { return _color; }

    // An eased TintTo to the colour.
    engine::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    engine::Color3B _color{255, 255, 255};
};

} // namespace editor
