#pragma once

#include "engine/editor-data/ActionFrame.h"

namespace editor {

// A key frame of the widget's scale factors.
class ActionScaleFrame : public ActionFrame {
public:
    ActionScaleFrame();

    void setScaleX(float scaleX) { _scaleX = scaleX; }
    float getScaleX() const { return _scaleX; }
    void setScaleY(float scaleY) { _scaleY = scaleY; }
    float getScaleY() const { return _scaleY; }

    // An eased ScaleTo to both factors.
    engine::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
};

} // namespace editor
