/*
 * Turns a stored pair of scale factors, both 1 until set, into an eased ScaleTo for the UI
 * animation.
 */
#include "engine/editor-data/ActionScaleFrame.h"

#include "engine/scene/ScaleTo.h"

namespace editor {

ActionScaleFrame::ActionScaleFrame()
{
    _frameType = ActionFrameType::kKeyframeScale;
}

engine::ActionInterval* ActionScaleFrame::getAction(float duration)
{
    return getEasingAction(engine::ScaleTo::create(duration, _scaleX, _scaleY));
}

} // namespace editor
