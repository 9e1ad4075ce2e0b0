/*
 * Turns a stored colour into an eased TintTo; a frame whose colour was not set tints to white.
 */
#include "engine/editor-data/ActionTintFrame.h"

#include "engine/scene/TintTo.h"

namespace editor {

ActionTintFrame::ActionTintFrame()
{
    _frameType = ActionFrameType::kKeyframeTint;
}

engine::ActionInterval* ActionTintFrame::getAction(float duration)
{
    return getEasingAction(engine::TintTo::create(duration, _color.r, _color.g, _color.b));
}

} // namespace editor
