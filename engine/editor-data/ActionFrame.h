#pragma once

#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class ActionInterval;
}

namespace editor {

// The kinds of UI-animation key frames; the numbers index a track's frame lists.
enum class ActionFrameType {
    kKeyframeMove = 0,
    kKeyframeScale = 1,
    kKeyframeRotate = 2,
    kKeyframeTint = 3,
    kKeyframeFade = 4,
    kKeyframeMax = 5,
};

// One key frame of a UI-animation track: where it lies on the timeline (in units of the
// animation's unit time) and how the tween that ends at it eases. The kinds below say
// what the tween changes.
class ActionFrame : public engine::Ref {
public:
    // The tween type of a custom cubic ease and how many parameters it needs.
    static constexpr int kBezierTweenType = -1;
    static constexpr int kBezierParameterCount = 4;

    ActionFrame() = default;
    ~ActionFrame() override = default;

    void setFrameIndex(int index) { _frameIndex = index; }
    int getFrameIndex() const { return _frameIndex; }
    void setFrameType(ActionFrameType type) { _frameType = type; }
    ActionFrameType getFrameType() const { return _frameType; }
    void setEasingType(int type) { _easingType = type; }
    int getEasingType() const { return _easingType; }
    const std::vector<float>& getEasingParameter() const { return _easingParameter; }

    // The tween that ends at this frame, lasting the duration, eased by the tween type;
    // autoreleased, null for a frame kind without one.
    virtual engine::ActionInterval* getAction(float duration);
    // The same, coming from the previous frame of the track (null for none).
    virtual engine::ActionInterval* getAction(float duration, ActionFrame* srcFrame);
    virtual void setEasingParameter(const std::vector<float>& parameter);

protected:
    // The action wrapped in the ease of the tween type; null stays null.
    virtual engine::ActionInterval* getEasingAction(engine::ActionInterval* action);

    ActionFrameType _frameType = ActionFrameType::kKeyframeMove;
    int _frameIndex = 0;
    int _easingType = 0;
    std::vector<float> _easingParameter;
};

} // namespace editor
