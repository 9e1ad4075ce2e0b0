#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/TimerTargetSelector.h"

namespace engine {

// A per-frame callback; receives the step's delta time.
using engSchedulerFunc = std::function<void(float)>;

// Calls per-frame updates and timers once per step, and runs functions queued from
// other threads at the end of the step. Everything except performFunctionInMainThread
// belongs to the stepping (main) thread.
//
// Order within a step: per-frame updates of negative priority (ascending), of priority 0
// (in order of scheduling), of positive priority (ascending); then the timers of each
// target in the order targets first got a timer; then the queued functions.
// An update registered during a step runs in that step when it lands after the update
// now running, and from the next step otherwise. A step keeps the Scheduler alive: when
// its owner lets go from a callback, the step ends there and the Scheduler goes after it.
class Scheduler : public Ref {
public:
    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // Adds a timer; for a selector already scheduled on the target only the interval
    // changes. A target that already has timers keeps its own paused state.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay, bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    bool isScheduled(SEL_SCHEDULE selector, Ref* target) const;

    // Registers a call of target->update(dt) every step.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused)
    {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    // Adds the target's per-frame update, or changes its paused flag (and, outside a
    // step, its priority) when it has one.
    void schedulePerFrame(const engSchedulerFunc& callback, void* target, int priority, bool paused);
    // Removal waits for the end of the step when called during one.
    void unscheduleUpdate(void* target);

    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    // Every timer, and the per-frame updates whose priority is at least the minimum.
    void unscheduleAllWithMinPriority(int minPriority);

    // Pausing a target without registrations does nothing.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;
    // Pauses every target with timers and every per-frame update whose priority is at
    // least the minimum; returns the targets paused (each once), for resumeTargets.
    std::vector<void*> pauseAllTargets();
    std::vector<void*> pauseAllTargetsWithMinPriority(int minPriority);
    void resumeTargets(const std::vector<void*>& targets);

    // Queues a copy of the function to run on the stepping thread at the end of the next
    // step. Callable from any thread.
    void performFunctionInMainThread(const std::function<void()>& function);
    // Forgets the queued functions without running them; what they hold is let go.
    void dropQueuedFunctions();

    // One step; called by the Director only.
    void update(float dt);

private:
    struct UpdateEntry;
    struct UpdateRecord;
    struct TimerElement;

    TimerElement* findTimerElement(const void* target) const;
    UpdateRecord* findUpdateRecord(const void* target) const;
    void removeTimerElement(TimerElement* element);
    void removeUpdateRecord(UpdateRecord* record);
    void addPerFrameEntry(const engSchedulerFunc& callback, void* target, int priority, bool paused);
    bool isOrphaned() const;
    void runUpdateLists(float dt);
    void runTimers(float dt);
    void removeMarkedEntries();
    void runQueuedFunctions();

    float _timeScale = 1.0f;
    UpdateEntry* _updatesNegList = nullptr;
    UpdateEntry* _updates0List = nullptr;
    UpdateEntry* _updatesPosList = nullptr;
    UpdateRecord* _hashForUpdates = nullptr;
    TimerElement* _hashForTimers = nullptr;
    TimerElement* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;

    std::vector<std::function<void()>> _functionsToPerform;
    std::mutex _performMutex;
    // Written under the mutex; lets a step with nothing queued skip the lock.
    std::atomic<bool> _functionsPending{false};
};

} // namespace engine
