/*
 * Plays one bone's key-frame track by interpolating between a start pose and a delta. play picks
 * the track and sets up the blend into it; updateHandler then moves from blending to playing or
 * looping. While playing, updateFrameData turns the track percent into a percent within one
 * segment, and setBetween loads that segment into _from and _between. tweenNodeTo writes the
 * result into the bone's tween data. init has to run first, since the other steps use the bone and
 * the two frames it sets up.
 */
#include "engine/editor-data/Tween.h"

#include <cmath>

#include "engine/core/Ref.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/editor-data/Bone.h"
#include "engine/editor-data/DisplayManager.h"
#include "engine/scene/EasingCurves.h"

namespace editor {

namespace {

// tweenEasing of a key frame whose segment holds its pose.
constexpr int kHoldPose = FrameData::kTweenEasingMax;
// In updateFrameData this value also makes a segment use the easing of the whole movement instead
// of its own.
constexpr int kLinear = 0;

} // namespace

Tween::~Tween()
{
    engine::assignRetained(_from, nullptr);
    engine::assignRetained(_between, nullptr);
}

bool Tween::init(Bone* bone)
{
    // The two working frames are made once, so a second init reuses them for the new bone.
    if (_from == nullptr) {
        _from = new FrameData();
        _between = new FrameData();
    }
    _bone = bone;
    _tweenData = _bone->getTweenData();
    _tweenData->displayIndex = -1;
    // A bone outside an armature leaves this null, and updateFrameData then raises no frame
    // events.
    _animation = _bone->getArmature() != nullptr ? _bone->getArmature()->getAnimation() : nullptr;
    return true;
}

// An empty segment at 0 contains no time, so the next updateFrameData has to search, starting from
// the first key frame.
void Tween::resetSegment()
{
    _totalDuration = 0;
    _betweenDuration = 0;
    _fromIndex = 0;
    _toIndex = 0;
}

void Tween::play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing)
{
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    _loopType = loop != 0 ? ProcessLoopType::LOOP_BLENDING : ProcessLoopType::ONCE_BLENDING;
    resetSegment();

    // Compared before the setter below replaces the old track.
    const bool sameTrack = movementBoneData == _movementBoneData;
    setMovementBoneData(movementBoneData);
    _rawDuration = toInt(_movementBoneData->duration);
    if (_movementBoneData->frameList.empty()) {
        return;
    }
    FrameData* first = _movementBoneData->getFrameData(0);
    // setBetween may pass the tween data itself to arriveKeyFrame, so it must already name the
    // first key frame's display; that display then shows from the start of the blend.
    _tweenData->displayIndex = first->displayIndex;
    // The tween data is always kept relative to the rest pose (the bone adds the rest
    // pose into its world pose), so blending starts from it as it is.

    if (_rawDuration == 0) {
        _loopType = ProcessLoopType::STATIC_POSE;
        setBetween(durationTo == 0 ? first : _tweenData, first);
        _frameTweenEasing = kLinear;
    } else if (_movementBoneData->frameList.size() > 1) {
        // The track's scale stretches the playing time: 20 frames at scale 1.5 become 30.
        _durationTween = toInt(static_cast<float>(durationTween) * _movementBoneData->scale);
        if (loop != 0 && _movementBoneData->delay != 0.0f) {
            // A delayed loop enters in mid track, so the blend aims at that pose and not at the
            // first key frame: a delay of 0.25 aims at 0.75 of the track. The inner calls finish
            // first and use _between to hold the target pose, which setBetween then turns into a
            // delta.
            setBetween(_tweenData, tweenNodeTo(updateFrameData(1.0f - _movementBoneData->delay), _between));
        } else {
            // Replaying the same track, or a blend time of 0, starts right on the first key frame;
            // otherwise the blend leaves from the pose now shown.
            setBetween(sameTrack || durationTo == 0 ? first : _tweenData, first);
        }
    }
    // Writes the start pose at once instead of waiting for the next update.
    tweenNodeTo(0.0f);
}

void Tween::gotoAndPlay(int frameIndex)
{
    ProcessBase::gotoFrame(frameIndex);
    resetSegment();
    _isPlaying = true;
    _isComplete = false;
    _isPause = false;
    // The last frame of the track is percent 1: with a raw duration of 21, frame 5 gives 5 / 20 =
    // 0.25. A track of one frame or none uses 0 and avoids dividing by zero.
    _currentPercent =
        _rawDuration > 1 ? static_cast<float>(_curFrameIndex) / static_cast<float>(_rawDuration - 1) : 0.0f;
    _currentFrame = static_cast<float>(_nextFrameIndex) * _currentPercent;
}

void Tween::gotoAndPause(int frameIndex)
{
    gotoAndPlay(frameIndex);
    // Comes last because gotoAndPlay clears the pause flag.
    pause();
}

void Tween::updateHandler()
{
    if (_currentPercent >= 1.0f) {
        switch (_loopType) {
        case ProcessLoopType::ONCE_BLENDING:
            _loopType = ProcessLoopType::ONCE_PLAYING;
            // Time past the end of the blend carries over into the track. With a 10-frame blend at
            // percent 1.2, 2 frames are left over; on a 40-frame track that is percent 0.05, which
            // the branch below turns back into frame 2.
            _currentPercent = _durationTween <= 0
                ? 1.0f
                : (_currentPercent - 1.0f) * static_cast<float>(_nextFrameIndex) / static_cast<float>(_durationTween);
            if (_currentPercent >= 1.0f) {
                _currentPercent = 1.0f;
                _isComplete = true;
                _isPlaying = false;
            } else {
                _nextFrameIndex = _durationTween;
                _currentFrame = _currentPercent * static_cast<float>(_nextFrameIndex);
                resetSegment();
            }
            break;
        case ProcessLoopType::ONCE_PLAYING:
        case ProcessLoopType::STATIC_POSE:
            _currentPercent = 1.0f;
            _isComplete = true;
            _isPlaying = false;
            break;
        case ProcessLoopType::LOOP_BLENDING:
            _loopType = ProcessLoopType::LOOPING;
            // At least 1, because the frame count is a divisor below and in the wrap of later
            // rounds.
            _nextFrameIndex = _durationTween > 0 ? _durationTween : 1;
            if (_movementBoneData->delay != 0.0f) {
                // Looping starts where play aimed the blend: a delay of 0.25 on 40 frames starts
                // at frame 30, percent 0.75.
                _currentFrame = (1.0f - _movementBoneData->delay) * static_cast<float>(_nextFrameIndex);
                _currentPercent = _currentFrame / static_cast<float>(_nextFrameIndex);
            } else {
                _currentPercent = 0.0f;
                _currentFrame = 0.0f;
            }
            resetSegment();
            break;
        default:
            // Only the frame counter wraps (45 of 40 becomes 5); the percent stays at 1 or more
            // for this update, which lets updateFrameData see that the end was passed.
            _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
            break;
        }
    }

    if (_currentPercent < 1.0f && isBlending()) {
        // Fast at first, then slowing down: half the blend time already gives about 0.71 of the
        // way.
        _currentPercent = static_cast<float>(std::sin(_currentPercent * M_PI / 2.0));
    }
    float percent = _currentPercent;
    // During a blend _from and _between span the whole way, so the percent is used directly;
    // afterwards it counts along the track and must be mapped into a segment.
    if (!isBlending()) {
        percent = updateFrameData(percent);
    }
    if (_frameTweenEasing != kHoldPose) {
        tweenNodeTo(percent);
    }
}

float Tween::updateFrameData(float currentPercent)
{
    // A delayed loop runs over the end of the track in mid round, so 1.25 continues at 0.25.
    // Without a delay the value stays above 1 and counts as past the last key frame.
    if (currentPercent > 1.0f && _movementBoneData->delay != 0.0f) {
        currentPercent = std::fmod(currentPercent, 1.0f);
    }
    const float playedTime = static_cast<float>(_rawDuration - 1) * currentPercent;
    const engine::Vector<FrameData*>& frames = _movementBoneData->frameList;
    const int length = static_cast<int>(frames.size());
    if (length == 0) {
        return currentPercent;
    }

    // Inside the current segment the search is skipped, so its key frame's event is not raised
    // again.
    if (playedTime < static_cast<float>(_totalDuration)
        || playedTime >= static_cast<float>(_totalDuration + _betweenDuration)) {
        FrameData* first = frames.at(0);
        FrameData* last = frames.at(static_cast<size_t>(length - 1));
        if (playedTime < static_cast<float>(first->frameID)) {
            setBetween(first, first);
            return _currentPercent;
        }
        // The first time at or past the last key frame still runs the search, which raises that
        // frame's event. Later calls return early with the last frame paired with itself.
        if (playedTime >= static_cast<float>(last->frameID)) {
            if (_passLastFrame) {
                setBetween(last, last);
                return _currentPercent;
            }
            _passLastFrame = true;
        } else {
            _passLastFrame = false;
        }

        FrameData* from = nullptr;
        FrameData* to = nullptr;
        // Key frames are in ascending order, so one turn through the list finds the
        // segment; the bound only guards against data that is not.
        for (int step = 0; step <= length; ++step) {
            // Goes on from the end of the previous segment, so key frames that were jumped over
            // raise their events too. With key frames 0, 10, 20 and 30, going from segment 0-10 to
            // time 25 visits 10 and 20 and stops in segment 20-30, at percent 0.5.
            _fromIndex = _toIndex;
            from = frames.at(static_cast<size_t>(_fromIndex));
            _totalDuration = from->frameID;
            _toIndex = _fromIndex + 1 < length ? _fromIndex + 1 : 0;
            to = frames.at(static_cast<size_t>(_toIndex));
            if (!from->strEvent.empty() && _animation != nullptr && !_animation->isIgnoreFrameEvent()) {
                _animation->frameEvent(_bone, from->strEvent, from->frameID, toInt(playedTime));
            }
            if (playedTime == static_cast<float>(from->frameID) || (_passLastFrame && _fromIndex == length - 1)) {
                break;
            }
            if (playedTime >= static_cast<float>(from->frameID) && playedTime < static_cast<float>(to->frameID)) {
                break;
            }
        }
        _betweenDuration = to->frameID - from->frameID;
        _frameTweenEasing = from->tweenEasing;
        setBetween(from, to, false);
    }

    // A track with one key frame pairs it with itself, which makes the length 0.
    currentPercent = _betweenDuration == 0
        ? 0.0f
        : (playedTime - static_cast<float>(_totalDuration)) / static_cast<float>(_betweenDuration);

    const int tweenType = _frameTweenEasing != kLinear ? _frameTweenEasing : _tweenEasing;
    if (tweenType != kHoldPose && tweenType != kLinear && !_passLastFrame) {
        currentPercent = engine::EasingCurves::tweenTo(currentPercent, tweenType, _from->easingParams.data(),
            _from->easingParamNumber);
    }
    return currentPercent;
}

void Tween::setBetween(FrameData* from, FrameData* to, bool limit)
{
    // When one end has no display (a negative index), the pose comes from the end that has one and
    // the delta is taken from a frame to itself, so the bone does not slide toward or away from
    // the missing display.
    if (from->displayIndex < 0 && to->displayIndex >= 0) {
        _from->copy(to);
        _between->subtract(to, to, limit);
    } else if (to->displayIndex < 0 && from->displayIndex >= 0) {
        _from->copy(from);
        _between->subtract(to, to, limit);
    } else {
        _from->copy(from);
        _between->subtract(from, to, limit);
    }
    if (!from->isTween) {
        _tweenData->copy(from);
        // Set again because the tween data can itself be the start of the next blend, and
        // tweenNodeTo would freeze a start frame that does not tween.
        _tweenData->isTween = true;
    }
    arriveKeyFrame(from);
}

void Tween::arriveKeyFrame(FrameData* keyFrameData)
{
    if (keyFrameData == nullptr) {
        return;
    }
    DisplayManager* displayManager = _bone->getDisplayManager();
    // A display forced from elsewhere is kept; order, blending and child movement still follow the
    // key frame.
    if (!displayManager->isForceChangeDisplay()) {
        displayManager->changeDisplayWithIndex(keyFrameData->displayIndex, false);
    }
    // Stored before updateZOrder is called, so that the bone can pick up the new order.
    _tweenData->zOrder = keyFrameData->zOrder;
    _bone->updateZOrder();
    _bone->setBlendFunc(keyFrameData->blendFunc);
    Armature* childArmature = _bone->getChildArmature();
    if (childArmature != nullptr && !keyFrameData->strMovement.empty()) {
        childArmature->getAnimation()->play(keyFrameData->strMovement);
    }
}

FrameData* Tween::tweenNodeTo(float percent, FrameData* node)
{
    if (node == nullptr) {
        node = _tweenData;
    }
    // A key frame that does not tween holds its pose for its whole segment.
    if (!_from->isTween) {
        percent = 0.0f;
    }
    // With start 10, delta 40 and percent 0.25, x becomes 20. play passes _between as the node,
    // which works because a field's delta is read before that field is overwritten.
    node->x = _from->x + percent * _between->x;
    node->y = _from->y + percent * _between->y;
    node->scaleX = _from->scaleX + percent * _between->scaleX;
    node->scaleY = _from->scaleY + percent * _between->scaleY;
    node->skewX = _from->skewX + percent * _between->skewX;
    node->skewY = _from->skewY + percent * _between->skewY;
    _bone->setBoneTransformDirty(true);
    if (_between->isUseColorInfo) {
        tweenColorTo(percent, node);
    }
    return node;
}

void Tween::tweenColorTo(float percent, FrameData* node)
{
    // Worked out in float, so a fading channel with a negative delta works: 200 with delta -100 at
    // 0.25 gives 175.
    node->a = toInt(static_cast<float>(_from->a) + static_cast<float>(_between->a) * percent);
    node->r = toInt(static_cast<float>(_from->r) + static_cast<float>(_between->r) * percent);
    node->g = toInt(static_cast<float>(_from->g) + static_cast<float>(_between->g) * percent);
    node->b = toInt(static_cast<float>(_from->b) + static_cast<float>(_between->b) * percent);
    _bone->updateColor();
}

} // namespace editor
