#pragma once

#include "engine/editor-data/ActionFrame.h"

namespace editor {

// A key frame of the widget's rotation (degrees, clockwise).
class ActionRotationFrame : public ActionFrame {
public:
    ActionRotationFrame();

    void setRotation(float rotation) { _rotation = rotation; }
    float getRotation() const { return _rotation; }

    // An eased RotateTo to the angle, which turns the short way round.
    engine::ActionInterval* getAction(float duration) override;
    // From a previous rotation frame, an eased RotateBy by the difference, so turns of
    // more than half a circle play as drawn; from anything else, the RotateTo.
    engine::ActionInterval* getAction(float duration, ActionFrame* srcFrame) override;

private:
    float _rotation = 0.0f;
};

} // namespace editor
