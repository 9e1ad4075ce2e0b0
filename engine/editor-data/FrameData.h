#pragma once

#include <string>
#include <vector>

#include "engine/core/BlendFunc.h"
#include "engine/editor-data/BaseData.h"

namespace editor {

// One key frame of one bone's track.
class FrameData : public BaseData {
public:
    // tweenEasing of a segment that is not interpolated.
    static constexpr int kTweenEasingMax = 10000;

    // The pose fields, then (from another FrameData) duration, display, easing with its
    // first easingParamNumber parameters, blend and tween flag. frameID and the strings
    // stay.
    void copy(const BaseData* baseData) override;

    int frameID = 0;
    int duration = 1;
    int tweenEasing = 0;
    int easingParamNumber = 0;
    std::vector<float> easingParams;
    bool isTween = true;
    // -1 hides the bone's display.
    int displayIndex = 0;
    engine::BlendFunc blendFunc = engine::BlendFunc::STRAIGHT_ALPHA;
    std::string strEvent;
    std::string strMovement;
    std::string strSound;
    std::string strSoundEffect;
};

} // namespace editor
