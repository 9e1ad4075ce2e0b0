/*
 * Turns a rotation key frame into an eased action, absolute without a usable source frame and
 * relative with one: going from 10 to 350 degrees turns by 340.
 */
#include "engine/editor-data/ActionRotationFrame.h"

#include "engine/scene/RotateBy.h"
#include "engine/scene/RotateTo.h"

namespace editor {

ActionRotationFrame::ActionRotationFrame()
{
    _frameType = ActionFrameType::kKeyframeRotate;
}

engine::ActionInterval* ActionRotationFrame::getAction(float duration)
{
    return getEasingAction(engine::RotateTo::create(duration, _rotation));
}

engine::ActionInterval* ActionRotationFrame::getAction(float duration, ActionFrame* srcFrame)
{
    const auto* previous = dynamic_cast<const ActionRotationFrame*>(srcFrame);
    // A null srcFrame ends up here too, since dynamic_cast of null gives null.
    if (previous == nullptr) {
        return getAction(duration);
    }
    return getEasingAction(engine::RotateBy::create(duration, _rotation - previous->getRotation()));
}

} // namespace editor
