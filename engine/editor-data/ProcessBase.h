#pragma once

#include "engine/core/Ref.h"
#include "engine/editor-data/ProcessLoopType.h"

namespace editor {

// The frame clock of movements and of the tracks of their bones: seconds become frames
// (1/60 s each at scale 1), a position in the current phase and its percentage.
class ProcessBase : public engine::Ref {
public:
    ~ProcessBase() override = default;

    virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
    virtual void pause();
    virtual void resume();
    virtual void stop();
    // Nothing while complete or paused, for a duration below one frame, or for a step
    // that is negative or longer than a second (a stalled frame).
    virtual void update(float dt);
    virtual int getCurrentFrameIndex();

    virtual void setProcessScale(float processScale) { _processScale = processScale; }
    virtual float getProcessScale() const { return _processScale; }
    virtual void setIsPause(bool pause) { _isPause = pause; }
    virtual bool isPause() const { return _isPause; }
    virtual void setIsComplete(bool complete) { _isComplete = complete; }
    virtual bool isComplete() const { return _isComplete; }
    virtual void setIsPlaying(bool playing) { _isPlaying = playing; }
    virtual bool isPlaying() const { return _isPlaying; }
    virtual float getCurrentPercent() const { return _currentPercent; }
    virtual int getRawDuration() const { return _rawDuration; }
    ProcessLoopType getLoopType() const { return _loopType; }
    float getCurrentFrame() const { return _currentFrame; }

    // Blending phases end; the clock jumps to the frame.
    virtual void gotoFrame(int frameIndex);

protected:
    // Runs after every clock step.
    virtual void updateHandler() {}

    // Truncated toward zero; NaN gives 0 and values beyond the int range are clamped.
    static int toInt(float frames);
    bool isBlending() const { return static_cast<int>(_loopType) < 0; }

    float _processScale = 1.0f;
    bool _isPause = true;
    bool _isComplete = true;
    bool _isPlaying = false;
    float _currentPercent = 0.0f;
    int _rawDuration = 0;
    ProcessLoopType _loopType = ProcessLoopType::INITIAL;
    int _tweenEasing = 0;
    float _animationInternal = 1.0f / 60.0f;
    int _durationTween = 0;
    float _currentFrame = 0.0f;
    int _curFrameIndex = 0;
    int _nextFrameIndex = 0;
};

} // namespace editor
