/*
 * Plays the movements of one armature by driving the tweens of its bones, and reports progress
 * through two event queues. play() looks up a movement, settles its timing and starts a tween for
 * each bone with key frames; update() then advances the shared process state and those tweens.
 * updateHandler() takes a movement from blending through playing to its end and queues the
 * movement events. Queued events reach the listeners at the end of update(), after the tweens. A
 * movement list works by starting its next entry whenever one completes.
 */
#include "engine/editor-data/ArmatureAnimation.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/Bone.h"
#include "engine/editor-data/DisplayManager.h"

namespace editor {

ArmatureAnimation* ArmatureAnimation::create(Armature* armature)
{
    return engine::createAutoreleased<ArmatureAnimation>(armature);
}

ArmatureAnimation::~ArmatureAnimation()
{
    engine::assignRetained(_animationData, nullptr);
    engine::assignRetained<engine::Ref>(_userObject, nullptr);
}

bool ArmatureAnimation::init(Armature* armature)
{
    _armature = armature;
    _tweenList.clear();
    return true;
}

void ArmatureAnimation::pause()
{
    // The tweens keep their own process state, so they have to be paused along with the animation
    // itself.
    for (Tween* tween : _tweenList) {
        tween->pause();
    }
    ProcessBase::pause();
}

void ArmatureAnimation::resume()
{
    for (Tween* tween : _tweenList) {
        tween->resume();
    }
    ProcessBase::resume();
}

void ArmatureAnimation::stop()
{
    for (Tween* tween : _tweenList) {
        tween->stop();
    }
    // With the list empty, a later pause() or resume() touches no tweens until play() fills it
    // again.
    _tweenList.clear();
    ProcessBase::stop();
}

void ArmatureAnimation::setSpeedScale(float speedScale)
{
    if (speedScale == _speedScale) {
        return;
    }
    _speedScale = speedScale;
    // The caller's speed and the movement's own scale multiply: a speed of 2 on a movement with
    // scale 0.5 runs at 1. Before the first play() the speed stands alone.
    _processScale = _movementData != nullptr ? _speedScale * _movementData->scale : _speedScale;
    for (const auto& entry : _armature->getBoneDic()) {
        Bone* bone = entry.second;
        bone->getTween()->setProcessScale(_processScale);
        if (bone->getChildArmature() != nullptr) {
            // Nested armatures receive the combined scale too, so they keep pace with the bone
            // that shows them.
            bone->getChildArmature()->getAnimation()->setProcessScale(_processScale);
        }
    }
}

void ArmatureAnimation::setAnimationData(AnimationData* data)
{
    engine::assignRetained(_animationData, data);
}

void ArmatureAnimation::setUserObject(engine::Ref* userObject)
{
    engine::assignRetained(_userObject, userObject);
}

size_t ArmatureAnimation::getMovementCount() const
{
    return _animationData != nullptr ? _animationData->getMovementCount() : 0;
}

void ArmatureAnimation::play(const std::string& animationName, int durationTo, int loop)
{
    MovementData* movementData = _animationData != nullptr ? _animationData->getMovement(animationName) : nullptr;
    if (movementData == nullptr) {
        engine::log("ArmatureAnimation: armature \"%s\" has no movement \"%s\"; nothing is played",
            _armature->getName().c_str(), animationName.c_str());
        return;
    }
    // Nothing has been changed up to this point, so a request for an unknown movement leaves the
    // current one running.
    _movementData = movementData;
    _rawDuration = _movementData->duration;
    _movementID = animationName;
    _processScale = _speedScale * _movementData->scale;

    // A durationTo of -1 asks for the movement's own blend-in length; other values, 0 included,
    // are used as given.
    durationTo = durationTo == -1 ? _movementData->durationTo : durationTo;
    // A durationTween of 0 means no stretching: a movement of 30 frames is then played over 30.
    const int durationTween =
        _movementData->durationTween == 0 ? _movementData->duration : _movementData->durationTween;
    const int tweenEasing = _movementData->tweenEasing;
    // A negative loop takes the setting from the movement data; 0 plays once and a positive value
    // repeats.
    loop = loop < 0 ? (_movementData->loop ? 1 : 0) : loop;
    // A direct call to play() ends a running movement list. updateMovementList() sets the flag
    // again after its own call.
    _onMovementList = false;

    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    // Set after the base class has started, so this choice of loop type is the one that stands. A
    // movement of length 0 is a single pose with nothing to blend or repeat.
    if (_rawDuration == 0) {
        _loopType = ProcessLoopType::STATIC_POSE;
    } else {
        _durationTween = durationTween;
        _loopType = loop != 0 ? ProcessLoopType::LOOP_BLENDING : ProcessLoopType::ONCE_BLENDING;
    }

    _tweenList.clear();
    for (const auto& entry : _armature->getBoneDic()) {
        Bone* bone = entry.second;
        MovementBoneData* track = _movementData->getMovementBoneData(bone->getName());
        Tween* tween = bone->getTween();
        if (track != nullptr && !track->frameList.empty()) {
            _tweenList.pushBack(tween);
            // The track takes over the movement's length before its tween starts, so all tweens of
            // a movement work with the same duration.
            track->duration = static_cast<float>(_movementData->duration);
            tween->play(track, durationTo, durationTween, loop, tweenEasing);
            tween->setProcessScale(_processScale);
            if (bone->getChildArmature() != nullptr) {
                bone->getChildArmature()->getAnimation()->setProcessScale(_processScale);
            }
        } else if (!bone->isIgnoreMovementBoneData()) {
            // A bone the movement has no key frames for goes to display index -1 and its tween
            // stops, unless the bone is marked to ignore missing movement data.
            bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
            tween->stop();
        }
    }
    // Applies the new pose at once instead of on the next frame. Armature::update() also runs its
    // animation's update(), so queued events can reach listeners before play() returns.
    _armature->update(0.0f);
}

void ArmatureAnimation::playByIndex(int animationIndex, int durationTo, int loop)
{
    playWithIndex(animationIndex, durationTo, loop);
}

void ArmatureAnimation::playWithIndex(int animationIndex, int durationTo, int loop)
{
    const std::vector<std::string> empty;
    const std::vector<std::string>& names = _animationData != nullptr ? _animationData->movementNames : empty;
    if (animationIndex < 0 || static_cast<size_t>(animationIndex) >= names.size()) {
        engine::log("ArmatureAnimation: armature \"%s\" has no movement at index %d; nothing is played",
            _armature->getName().c_str(), animationIndex);
        return;
    }
    play(names[static_cast<size_t>(animationIndex)], durationTo, loop);
}

void ArmatureAnimation::playWithNames(const std::vector<std::string>& movementNames, int durationTo, bool loop)
{
    _movementList.clear();
    // An empty list that does not loop passes this test, but updateMovementList() then returns
    // without playing anything.
    if (loop && movementNames.empty()) {
        engine::log("ArmatureAnimation: armature \"%s\" was given an empty looping list; nothing is played",
            _armature->getName().c_str());
        return;
    }
    _movementListLoop = loop;
    _movementListDurationTo = durationTo;
    _onMovementList = true;
    _movementIndex = 0;
    _movementList = movementNames;
    updateMovementList();
}

void ArmatureAnimation::playWithIndexes(const std::vector<int>& movementIndexes, int durationTo, bool loop)
{
    std::vector<std::string> names;
    const std::vector<std::string> empty;
    const std::vector<std::string>& movementNames = _animationData != nullptr ? _animationData->movementNames : empty;
    for (int index : movementIndexes) {
        // Valid indexes keep their order and repeats: with two movements, 0, 9, 1 becomes the
        // first and second names.
        if (index >= 0 && static_cast<size_t>(index) < movementNames.size()) {
            names.push_back(movementNames[static_cast<size_t>(index)]);
        } else {
            engine::log("ArmatureAnimation: armature \"%s\" has no movement at index %d; it is left out of the list",
                _armature->getName().c_str(), index);
        }
    }
    playWithNames(names, durationTo, loop);
}

void ArmatureAnimation::gotoAndPlay(int frameIndex)
{
    if (_movementData == nullptr || frameIndex < 0 || frameIndex >= _movementData->duration) {
        engine::log("ArmatureAnimation: frame %d is outside the current movement of armature \"%s\"; ignored",
            frameIndex, _armature->getName().c_str());
        return;
    }
    // The flag is raised while the animation jumps, and the caller's value is put back at the end.
    const bool ignoreFrameEvent = _ignoreFrameEvent;
    _ignoreFrameEvent = true;
    _isPlaying = true;
    _isComplete = false;
    _isPause = false;
    ProcessBase::gotoFrame(frameIndex);
    // Frames count from 0, so the last one is duration - 1: with a duration of 11, a
    // _curFrameIndex of 5 gives 0.5. A one-frame movement uses 0 to avoid dividing by zero.
    _currentPercent = _movementData->duration > 1
        ? static_cast<float>(_curFrameIndex) / static_cast<float>(_movementData->duration - 1)
        : 0.0f;
    _currentFrame = static_cast<float>(_nextFrameIndex) * _currentPercent;
    for (Tween* tween : _tweenList) {
        tween->gotoAndPlay(frameIndex);
    }
    _armature->update(0.0f);
    _ignoreFrameEvent = ignoreFrameEvent;
}

void ArmatureAnimation::gotoAndPause(int frameIndex)
{
    // Jumps first and pauses second, because gotoAndPlay() clears the pause flag.
    gotoAndPlay(frameIndex);
    pause();
}

void ArmatureAnimation::update(float dt)
{
    // A listener may remove the armature, or start it again, while events are delivered.
    retain();
    ProcessBase::update(dt);
    // A copy is walked because play() and stop() clear _tweenList and may be called during the
    // loop.
    const engine::Vector<Tween*> tweens = _tweenList;
    for (Tween* tween : tweens) {
        tween->update(dt);
    }
    if (!_frameEventQueue.empty() || !_movementEventQueue.empty()) {
        // The events carry a plain armature pointer. The extra reference, given back through the
        // autorelease pool, keeps the armature alive for the remaining events even if a listener
        // removes it.
        _armature->retain();
        _armature->autorelease();
    }
    deliverFrameEvents();
    deliverMovementEvents();
    release();
}

void ArmatureAnimation::deliverFrameEvents()
{
    while (!_frameEventQueue.empty()) {
        // Copied and taken off the queue before any callback runs, so a callback may queue more
        // events; the loop delivers those as well.
        const FrameEvent event = _frameEventQueue.front();
        _frameEventQueue.pop_front();
        _ignoreFrameEvent = true;
        if (_frameEventTarget != nullptr && _frameEventCallFunc != nullptr) {
            (_frameEventTarget->*_frameEventCallFunc)(event.bone, event.frameEventName, event.originFrameIndex,
                event.currentFrameIndex);
        }
        if (_frameEventListener) {
            const FrameListener listener = _frameEventListener;
            listener(event.bone, event.frameEventName, event.originFrameIndex, event.currentFrameIndex);
        }
        _ignoreFrameEvent = false;
    }
}

void ArmatureAnimation::deliverMovementEvents()
{
    while (!_movementEventQueue.empty()) {
        const MovementEvent event = _movementEventQueue.front();
        _movementEventQueue.pop_front();
        if (_movementEventTarget != nullptr && _movementEventCallFunc != nullptr) {
            (_movementEventTarget->*_movementEventCallFunc)(event.armature, event.movementType, event.movementID);
        }
        if (_movementEventListener) {
            // A copy: the listener may replace itself.
            const MovementListener listener = _movementEventListener;
            listener(event.armature, event.movementType, event.movementID);
        }
    }
}

void ArmatureAnimation::updateHandler()
{
    // There is nothing to decide until the current phase has run its full length.
    if (_currentPercent < 1.0f) {
        return;
    }
    switch (_loopType) {
    case ProcessLoopType::ONCE_BLENDING:
        _loopType = ProcessLoopType::ONCE_PLAYING;
        // The overshoot of the blend carries over into the movement: at 1.2 of a 10-frame blend
        // _currentFrame becomes 2, and with a _durationTween of 40 the movement begins at 0.05.
        // START is queued only if that leaves the movement unfinished.
        _currentFrame = (_currentPercent - 1.0f) * static_cast<float>(_nextFrameIndex);
        _currentPercent = _durationTween > 0 ? _currentFrame / static_cast<float>(_durationTween) : 1.0f;
        if (_currentPercent < 1.0f) {
            _nextFrameIndex = _durationTween;
            movementEvent(_armature, MovementEventType::START, _movementID);
        }
        break;
    case ProcessLoopType::ONCE_PLAYING:
    case ProcessLoopType::STATIC_POSE:
        _currentPercent = 1.0f;
        _isComplete = true;
        _isPlaying = false;
        // Queued before updateMovementList(), whose call to play() replaces _movementID with the
        // next movement's name.
        movementEvent(_armature, MovementEventType::COMPLETE, _movementID);
        updateMovementList();
        break;
    case ProcessLoopType::LOOP_BLENDING:
        _loopType = ProcessLoopType::LOOPING;
        _currentPercent = std::fmod(_currentPercent, 1.0f);
        // fmod with a zero divisor gives NaN, so a blend of no frames starts the loop at frame 0.
        // The line below keeps _nextFrameIndex at 1 or more for the later rounds.
        _currentFrame = _nextFrameIndex == 0 ? 0.0f : std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
        _nextFrameIndex = _durationTween > 0 ? _durationTween : 1;
        movementEvent(_armature, MovementEventType::START, _movementID);
        break;
    default:
        // Keeps the frames beyond the end for the next round: frame 43 of 40 continues at 3.
        _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
        movementEvent(_armature, MovementEventType::LOOP_COMPLETE, _movementID);
        break;
    }
}

void ArmatureAnimation::updateMovementList()
{
    if (!_onMovementList || _movementList.empty()) {
        return;
    }
    if (_movementListLoop) {
        // Each entry is played with loop 0 so that it completes, which is what brings control back
        // here for the next one.
        play(_movementList[_movementIndex], _movementListDurationTo, 0);
        // Wraps round at the end: three entries run 0, 1, 2, 0.
        _movementIndex = (_movementIndex + 1) % static_cast<unsigned int>(_movementList.size());
    } else if (_movementIndex < _movementList.size()) {
        play(_movementList[_movementIndex], _movementListDurationTo, 0);
        ++_movementIndex;
    } else {
        return;
    }
    // play() has just cleared this flag; without setting it again the list would end after one
    // entry.
    _onMovementList = true;
}

void ArmatureAnimation::setMovementEventCallFunc(engine::Ref* target, SEL_MovementEventCallFunc callFunc)
{
    // Target and function count only as a pair: a null in either turns this route off, while a
    // listener set through the other overload stays in place and is called after it.
    _movementEventTarget = target;
    _movementEventCallFunc = callFunc;
}

void ArmatureAnimation::setMovementEventCallFunc(const MovementListener& listener)
{
    _movementEventListener = listener;
}

void ArmatureAnimation::setFrameEventCallFunc(engine::Ref* target, SEL_FrameEventCallFunc callFunc)
{
    _frameEventTarget = target;
    _frameEventCallFunc = callFunc;
}

void ArmatureAnimation::setFrameEventCallFunc(const FrameListener& listener)
{
    _frameEventListener = listener;
}

bool ArmatureAnimation::hasMovementListener() const
{
    return (_movementEventTarget != nullptr && _movementEventCallFunc != nullptr)
        || static_cast<bool>(_movementEventListener);
}

bool ArmatureAnimation::hasFrameListener() const
{
    return (_frameEventTarget != nullptr && _frameEventCallFunc != nullptr) || static_cast<bool>(_frameEventListener);
}

void ArmatureAnimation::movementEvent(Armature* armature, MovementEventType movementType, const std::string& movementID)
{
    // Without a listener the event is dropped, not stored, so one installed later hears nothing of
    // earlier events.
    if (hasMovementListener()) {
        _movementEventQueue.push_back(MovementEvent{armature, movementType, movementID});
    }
}

void ArmatureAnimation::frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex,
    int currentFrameIndex)
{
    // The same rule as for movement events: the queue grows only while someone is there to receive
    // it.
    if (hasFrameListener()) {
        _frameEventQueue.push_back(FrameEvent{bone, frameEventName, originFrameIndex, currentFrameIndex});
    }
}

} // namespace editor
