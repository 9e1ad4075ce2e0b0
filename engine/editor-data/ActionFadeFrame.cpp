/*
 * Turns an opacity key frame into a fade tween, eased by the base class.
 */
#include "engine/editor-data/ActionFadeFrame.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/scene/FadeTo.h"

namespace editor {

ActionFadeFrame::ActionFadeFrame()
{
    _frameType = ActionFrameType::kKeyframeFade;
}

void ActionFadeFrame::setOpacity(int opacity)
{
    // An opacity of 300 is stored as 255 and -5 as 0, so the cast to uint8_t in getAction stays in
    // range.
    const int clamped = std::clamp(opacity, 0, 255);
    if (clamped != opacity) {
        engine::log("ActionFadeFrame: opacity %d of frame %d is outside 0..255; %d is used", opacity, _frameIndex,
            clamped);
    }
    _opacity = static_cast<float>(clamped);
}

engine::ActionInterval* ActionFadeFrame::getAction(float duration)
{
    return getEasingAction(engine::FadeTo::create(duration, static_cast<uint8_t>(_opacity)));
}

} // namespace editor
