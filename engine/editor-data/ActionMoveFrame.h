#pragma once

#include "engine/core/Vec2.h"
#include "engine/editor-data/ActionFrame.h"

namespace editor {

// A key frame of the widget's position.
class ActionMoveFrame : public ActionFrame {
public:
    ActionMoveFrame();

    void setPosition(const engine::Vec2& position) { _position = position; }
    const engine::Vec2& getPosition() const { return _position; }

    // An eased MoveTo to the position.
    engine::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    engine::Vec2 _position;
};

} // namespace editor
