#pragma once

#include "engine/editor-data/FrameData.h"
#include "engine/editor-data/MovementBoneData.h"
#include "engine/editor-data/ProcessBase.h"

namespace editor {

class ArmatureAnimation;
class Bone;

// Moves one bone through the key frames of its track: a sine ease-out blend from the
// pose shown at play into the first key frame, then each segment with its easing.
// Writes the bone's tween data (a pose relative to the rest pose from data version 0.3).
class Tween : public ProcessBase {
public:
    Tween() = default;
    ~Tween() override;

    virtual bool init(Bone* bone);
    virtual void play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing);
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    virtual void setMovementBoneData(MovementBoneData* data) { _movementBoneData = data; }
    virtual MovementBoneData* getMovementBoneData() const { return _movementBoneData; }
    void setAnimation(ArmatureAnimation* animation) { _animation = animation; }
    ArmatureAnimation* getAnimation() const { return _animation; }

protected:
    void updateHandler() override;
    // Finds the segment of the played time (raising the events of key frames passed on
    // the way) and returns the eased percent within it.
    virtual float updateFrameData(float currentPercent);
    virtual void setBetween(FrameData* from, FrameData* to, bool limit = true);
    // Writes start + percent * delta into the node (the tween data when null).
    virtual FrameData* tweenNodeTo(float percent, FrameData* node = nullptr);
    virtual void tweenColorTo(float percent, FrameData* node);
    virtual void arriveKeyFrame(FrameData* keyFrameData);

    void resetSegment();

    MovementBoneData* _movementBoneData = nullptr; // not retained
    FrameData* _tweenData = nullptr;               // the bone's
    FrameData* _from = nullptr;                    // owned
    FrameData* _between = nullptr;                 // owned
    Bone* _bone = nullptr;                         // not retained
    int _frameTweenEasing = 0;
    int _betweenDuration = 0;
    int _totalDuration = 0;
    int _fromIndex = 0;
    int _toIndex = 0;
    ArmatureAnimation* _animation = nullptr; // not retained
    bool _passLastFrame = false;
};

} // namespace editor
