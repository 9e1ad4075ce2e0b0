/*
 * Copies the pose through the base class, then timing, display, easing and blending when the
 * source is a key frame too.
 */
#include "engine/editor-data/FrameData.h"

#include <algorithm>

namespace editor {

void FrameData::copy(const BaseData* baseData)
{
    BaseData::copy(baseData);
    const auto* frameData = dynamic_cast<const FrameData*>(baseData);
    // Copying onto itself stops here: clearing easingParams below would empty the source.
    if (frameData == nullptr || frameData == this) {
        return;
    }
    duration = frameData->duration;
    displayIndex = frameData->displayIndex;
    tweenEasing = frameData->tweenEasing;
    easingParamNumber = frameData->easingParamNumber;
    easingParams.clear();
    if (easingParamNumber > 0) {
        // Never more than the source really holds.
        const size_t count = std::min(static_cast<size_t>(easingParamNumber), frameData->easingParams.size());
        easingParams.assign(frameData->easingParams.begin(),
            frameData->easingParams.begin() + static_cast<std::ptrdiff_t>(count));
        // A count of 5 over 3 stored values becomes 3, matching the copied vector.
        easingParamNumber = static_cast<int>(count);
    }
    blendFunc = frameData->blendFunc;
    isTween = frameData->isTween;
}

} // namespace editor
