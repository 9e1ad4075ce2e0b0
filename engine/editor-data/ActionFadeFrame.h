#pragma once

#include "engine/editor-data/ActionFrame.h"

namespace editor {

// A key frame of the widget's opacity.
class ActionFadeFrame : public ActionFrame {
public:
    ActionFadeFrame();

    // Opacities outside 0..255 are clamped (logged).
    void setOpacity(int opacity);
    float getOpacity() const { return _opacity; }

    // An eased FadeTo to the opacity.
    engine::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    float _opacity = 255.0f;
};

} // namespace editor
