/*
 * Turns elapsed seconds into a frame position and a share of the current phase, then lets a
 * subclass react through updateHandler. play starts a phase whose length is its first argument,
 * and update advances it until the pause or complete flag is set. The phase length is
 * _nextFrameIndex; _rawDuration gates updates and scales the reported frame index.
 */
#include "engine/editor-data/ProcessBase.h"

#include <climits>
#include <cmath>

namespace editor {

void ProcessBase::play(int durationTo, int /*durationTween*/, int /*loop*/, int tweenEasing)
{
    _isComplete = false;
    _isPause = false;
    _isPlaying = true;
    _currentFrame = 0.0f;
    _nextFrameIndex = durationTo;
    _tweenEasing = tweenEasing;
}

void ProcessBase::pause()
{
    _isPause = true;
    _isPlaying = false;
}

void ProcessBase::resume()
{
    _isPause = false;
    _isPlaying = true;
}

void ProcessBase::stop()
{
    _isComplete = true;
    _isPlaying = false;
}

void ProcessBase::update(float dt)
{
    // The range test is negated so that a NaN step is rejected as well.
    if (_isComplete || _isPause || _rawDuration < 1 || !(dt >= 0.0f && dt <= 1.0f)) {
        return;
    }
    if (_nextFrameIndex <= 0) {
        _currentPercent = 1.0f;
        _currentFrame = 0.0f;
    } else {
        _currentFrame += _processScale * (dt / _animationInternal);
        // Taken before the wrap so that the end of a phase stays visible: 30 frames into a
        // 20-frame phase give 1.5, then frame 10.
        _currentPercent = _currentFrame / static_cast<float>(_nextFrameIndex);
        _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
    }
    updateHandler();
}

void ProcessBase::gotoFrame(int frameIndex)
{
    if (_loopType == ProcessLoopType::ONCE_BLENDING) {
        _loopType = ProcessLoopType::ONCE_PLAYING;
    } else if (_loopType == ProcessLoopType::LOOP_BLENDING) {
        _loopType = ProcessLoopType::LOOPING;
    }
    _curFrameIndex = frameIndex;
    _nextFrameIndex = _durationTween;
}

int ProcessBase::getCurrentFrameIndex()
{
    _curFrameIndex = toInt(_currentPercent * static_cast<float>(_rawDuration - 1));
    return _curFrameIndex;
}

int ProcessBase::toInt(float frames)
{
    if (std::isnan(frames)) {
        return 0;
    }
    // INT_MAX rounds up to 2^31 as a float, so >= also catches the first value the cast could not
    // hold.
    if (frames >= static_cast<float>(INT_MAX)) {
        return INT_MAX;
    }
    if (frames <= static_cast<float>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(frames);
}

} // namespace editor
