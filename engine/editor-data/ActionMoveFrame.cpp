/*
 * Builds the position tween of a key frame: an eased MoveTo that ends at the stored position.
 */
#include "engine/editor-data/ActionMoveFrame.h"

#include "engine/scene/MoveTo.h"

namespace editor {

ActionMoveFrame::ActionMoveFrame()
{
    _frameType = ActionFrameType::kKeyframeMove;
}

engine::ActionInterval* ActionMoveFrame::getAction(float duration)
{
    return getEasingAction(engine::MoveTo::create(duration, _position));
}

} // namespace editor
