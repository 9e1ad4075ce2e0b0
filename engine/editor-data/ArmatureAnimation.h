#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/editor-data/AnimationData.h"
#include "engine/editor-data/FrameEvent.h"
#include "engine/editor-data/MovementData.h"
#include "engine/editor-data/MovementEvent.h"
#include "engine/editor-data/MovementEventType.h"
#include "engine/editor-data/ProcessBase.h"
#include "engine/editor-data/Tween.h"

namespace editor {

class Armature;
class Bone;

typedef void (engine::Ref::*SEL_MovementEventCallFunc)(Armature*, MovementEventType, const std::string&);
typedef void (engine::Ref::*SEL_FrameEventCallFunc)(Bone*, const std::string&, int, int);
#define movementEvent_selector(_SELECTOR) (editor::SEL_MovementEventCallFunc)(&_SELECTOR)
#define frameEvent_selector(_SELECTOR) (editor::SEL_FrameEventCallFunc)(&_SELECTOR)

// Plays the movements of one armature: by name, index or list, with blending, speed and
// loops, and reports START, COMPLETE and LOOP_COMPLETE (and frame events) to listeners
// after each frame's update. A listener may remove the armature or play again.
class ArmatureAnimation : public ProcessBase {
public:
    using MovementListener = std::function<void(Armature*, MovementEventType, const std::string&)>;
    using FrameListener = std::function<void(Bone*, const std::string&, int, int)>;

    static ArmatureAnimation* create(Armature* armature);

    ArmatureAnimation() = default;
    ~ArmatureAnimation() override;

    virtual bool init(Armature* armature);

    virtual void setSpeedScale(float speedScale);
    virtual float getSpeedScale() const { return _speedScale; }
    virtual void setAnimationScale(float animationScale) { setSpeedScale(animationScale); }
    virtual float getAnimationScale() const { return getSpeedScale(); }
    virtual void setAnimationInternal(float /*animationInternal*/) {}

    // durationTo -1: the movement's own; loop -1: the movement's own, 0 once, else loop.
    // An unknown name is logged and changes nothing.
    virtual void play(const std::string& animationName, int durationTo = -1, int loop = -1);
    virtual void playByIndex(int animationIndex, int durationTo = -1, int loop = -1);
    virtual void playWithIndex(int animationIndex, int durationTo = -1, int loop = -1);
    // One after another, each played once; the next starts at the previous one's COMPLETE.
    virtual void playWithNames(const std::vector<std::string>& movementNames, int durationTo = -1, bool loop = true);
    virtual void playWithIndexes(const std::vector<int>& movementIndexes, int durationTo = -1, bool loop = true);
    // Nothing before a play or for a frame outside the movement.
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    void pause() override;
    void resume() override;
    void stop() override;
    void update(float dt) override;

    virtual void setAnimationData(AnimationData* data);
    virtual AnimationData* getAnimationData() const { return _animationData; }
    virtual engine::Ref* getUserObject() { return _userObject; }
    virtual const engine::Ref* getUserObject() const { return _userObject; }
    virtual void setUserObject(engine::Ref* userObject);

    size_t getMovementCount() const;
    const std::string& getCurrentMovementID() const { return _movementID; }
    MovementData* getCurrentMovementData() const { return _movementData; }

    // The target is not retained. Both forms may be set; the target is called first.
    void setMovementEventCallFunc(engine::Ref* target, SEL_MovementEventCallFunc callFunc);
    void setMovementEventCallFunc(const MovementListener& listener);
    void setFrameEventCallFunc(engine::Ref* target, SEL_FrameEventCallFunc callFunc);
    void setFrameEventCallFunc(const FrameListener& listener);

    // Queued only while a listener of the kind is set.
    void movementEvent(Armature* armature, MovementEventType movementType, const std::string& movementID);
    void frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex, int currentFrameIndex);

    bool isIgnoreFrameEvent() const { return _ignoreFrameEvent; }

protected:
    void updateHandler() override;
    void updateMovementList();
    bool hasMovementListener() const;
    bool hasFrameListener() const;
    void deliverFrameEvents();
    void deliverMovementEvents();

    AnimationData* _animationData = nullptr; // retained
    float _speedScale = 1.0f;
    MovementData* _movementData = nullptr; // not retained
    Armature* _armature = nullptr;         // not retained
    std::string _movementID;
    engine::Vector<Tween*> _tweenList;
    bool _ignoreFrameEvent = false;
    std::deque<FrameEvent> _frameEventQueue;
    std::deque<MovementEvent> _movementEventQueue;
    std::vector<std::string> _movementList;
    bool _onMovementList = false;
    bool _movementListLoop = false;
    unsigned int _movementIndex = 0;
    int _movementListDurationTo = -1;
    engine::Ref* _userObject = nullptr; // retained

    engine::Ref* _movementEventTarget = nullptr; // not retained
    SEL_MovementEventCallFunc _movementEventCallFunc = nullptr;
    engine::Ref* _frameEventTarget = nullptr; // not retained
    SEL_FrameEventCallFunc _frameEventCallFunc = nullptr;
    MovementListener _movementEventListener;
    FrameListener _frameEventListener;
};

} // namespace editor
