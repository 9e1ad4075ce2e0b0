/*
 * Steps through three lists of per-frame callbacks, then a hash table of timers grouped by target,
 * then the functions queued by other threads. A second hash table maps a target to its list entry,
 * so unscheduling and pausing need no list search. Callbacks may register or unregister targets in
 * the middle of a step: list entries are then only marked and are removed at its end, while the
 * salvaged flags keep the running timer and its target's element alive for the timer walk. The
 * tables do not retain targets, so a registration does not keep its target alive.
 */
#include "engine/core/Scheduler.h"

#include <climits>
#include <cstdlib>

// The hash tables' own allocations end the process like every other out-of-memory path.
#define uthash_fatal(msg) std::abort()
#include <uthash.h>
#include <utlist.h>

#include "engine/core/Log.h"
#include "engine/core/RefCArray.h"

namespace engine {

namespace {
constexpr int64_t kInitialTimerCapacity = 10;
constexpr size_t kReservedFunctions = 30;
} // namespace

// Node of one of the three update lists; the utlist macros need the links to be named prev and
// next.
struct Scheduler::UpdateEntry {
    UpdateEntry* prev;
    UpdateEntry* next;
    engSchedulerFunc callback;
    void* target; // not retained
    int priority;
    bool paused;
    bool markedForDeletion;
};

// Finds a target's entry without walking the lists. A target has at most one record, and so at
// most one per-frame update.
struct Scheduler::UpdateRecord {
    UpdateEntry** list; // the list that holds the entry
    UpdateEntry* entry;
    void* target;
    UT_hash_handle hh;
};

struct Scheduler::TimerElement {
    RefCArray* timers; // retained Timer objects
    void* target;      // not retained
    int timerIndex;    // position of the timer now running
    Timer* currentTimer;
    // Set when the running timer is retained on its removal from the array, so that this happens
    // once and runTimers knows it has to release it.
    bool currentTimerSalvaged;
    bool paused;
    UT_hash_handle hh;
};

namespace {

TimerTargetSelector* asSelectorTimer(Ref* object)
{
    return dynamic_cast<TimerTargetSelector*>(object);
}

// Keeps the list ascending. The strict comparison puts an entry behind those of equal priority: a
// new 2 added to 1, 2, 3 lands between the old 2 and the 3, so equal priorities run in order of
// registration.
template <class Entry>
void insertByPriority(Entry*& list, Entry* entry)
{
    for (Entry* element = list; element != nullptr; element = element->next) {
        if (entry->priority < element->priority) {
            DL_PREPEND_ELEM(list, element, entry);
            return;
        }
    }
    DL_APPEND(list, entry);
}

} // namespace

Scheduler::Scheduler()
{
    _functionsToPerform.reserve(kReservedFunctions);
}

Scheduler::~Scheduler()
{
    // Destroyed mid-step (never by design): remove for real instead of marking.
    _updateHashLocked = false;
    // With no current target, unscheduleAllForTarget frees each element at once instead of leaving
    // it to a walk that will not resume.
    _currentTarget = nullptr;
    unscheduleAll();
}

Scheduler::TimerElement* Scheduler::findTimerElement(const void* target) const
{
    TimerElement* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    return element;
}

Scheduler::UpdateRecord* Scheduler::findUpdateRecord(const void* target) const
{
    UpdateRecord* record = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, record);
    return record;
}

// ---- timers ----

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
    bool paused)
{
    if (selector == nullptr || target == nullptr) {
        log("Scheduler: schedule ignored: %s is null", selector == nullptr ? "selector" : "target");
        return;
    }

    TimerElement* element = findTimerElement(target);
    if (element == nullptr) {
        element = new TimerElement();
        element->target = target;
        element->paused = paused;
        HASH_ADD_PTR(_hashForTimers, target, element);
    }

    if (element->timers == nullptr) {
        element->timers = RefCArray::create(kInitialTimerCapacity);
    } else {
        // A selector has at most one timer per target, so a repeated call changes the interval and
        // ignores repeat, delay and paused.
        for (int64_t i = 0; i < element->timers->count; ++i) {
            TimerTargetSelector* timer = asSelectorTimer(element->timers->items[i]);
            if (timer != nullptr && timer->getSelector() == selector) {
                timer->setInterval(interval);
                return;
            }
        }
    }
    // append does not check for room, so the slot is secured first.
    if (element->timers == nullptr || !RefCArray::ensureExtraCapacity(element->timers, 1)) {
        std::abort(); // out of memory for a pointer
    }

    auto* timer = new TimerTargetSelector();
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    RefCArray::append(element->timers, timer);
    timer->release(); // the array holds the only reference
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused)
{
    schedule(selector, target, interval, ENG_REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target)
{
    if (selector == nullptr || target == nullptr) {
        return;
    }
    TimerElement* element = findTimerElement(target);
    if (element == nullptr || element->timers == nullptr) {
        return;
    }

    for (int64_t i = 0; i < element->timers->count; ++i) {
        TimerTargetSelector* timer = asSelectorTimer(element->timers->items[i]);
        if (timer == nullptr || timer->getSelector() != selector) {
            continue;
        }
        if (timer == element->currentTimer && !element->currentTimerSalvaged) {
            // The step is inside this timer's update: keep it alive until that returns.
            timer->retain();
            element->currentTimerSalvaged = true;
        }
        timer->setAborted();
        RefCArray::removeAtIndex(element->timers, i);
        // With timers A, B, C and B running at index 1, removing A or B lowers the index to 0; the
        // loop's increment brings it back to 1, where C now sits.
        if (i <= element->timerIndex) {
            --element->timerIndex; // the walk goes on with the timer that followed
        }
        if (element->timers->count == 0) {
            // runTimers still reads the element it is walking, so an emptied one is left for it to
            // delete; another target's element goes now.
            if (_currentTarget == element) {
                _currentTargetSalvaged = true;
            } else {
                removeTimerElement(element);
            }
        }
        return;
    }
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, Ref* target) const
{
    const TimerElement* element = findTimerElement(target);
    if (element == nullptr || element->timers == nullptr) {
        return false;
    }
    for (int64_t i = 0; i < element->timers->count; ++i) {
        const TimerTargetSelector* timer = asSelectorTimer(element->timers->items[i]);
        if (timer != nullptr && timer->getSelector() == selector) {
            return true;
        }
    }
    return false;
}

// Takes the element out of the table and deletes it before its timers are released, so a
// destructor run by that release no longer finds it.
void Scheduler::removeTimerElement(TimerElement* element)
{
    HASH_DEL(_hashForTimers, element);
    RefCArray* timers = element->timers;
    delete element;
    RefCArray::free(timers);
}

// ---- per-frame updates ----

void Scheduler::schedulePerFrame(const engSchedulerFunc& callback, void* target, int priority, bool paused)
{
    if (!callback) {
        log("Scheduler: per-frame update of %p ignored: empty callback", target);
        return;
    }
    UpdateRecord* record = findUpdateRecord(target);
    if (record != nullptr) {
        UpdateEntry* entry = record->entry;
        // During a step the entry stays in its list with its old priority, since unlinking it
        // could break the walk. Clearing the mark undoes an unscheduleUpdate from earlier in the
        // same step.
        if (entry->priority == priority || _updateHashLocked) {
            entry->markedForDeletion = false;
            entry->paused = paused;
            return;
        }
        unscheduleUpdate(target);
    }
    addPerFrameEntry(callback, target, priority, paused);
}

void Scheduler::addPerFrameEntry(const engSchedulerFunc& callback, void* target, int priority, bool paused)
{
    auto* entry = new UpdateEntry{nullptr, nullptr, callback, target, priority, paused, false};
    UpdateEntry** list = nullptr;
    if (priority == 0) {
        list = &_updates0List;
        DL_APPEND(_updates0List, entry);
    } else if (priority < 0) {
        list = &_updatesNegList;
        insertByPriority(_updatesNegList, entry);
    } else {
        list = &_updatesPosList;
        insertByPriority(_updatesPosList, entry);
    }

    auto* record = new UpdateRecord();
    // The address of the list head, not of the first entry: DL_DELETE has to change the head when
    // the first entry is removed.
    record->list = list;
    record->entry = entry;
    record->target = target;
    HASH_ADD_PTR(_hashForUpdates, target, record);
}

void Scheduler::unscheduleUpdate(void* target)
{
    UpdateRecord* record = findUpdateRecord(target);
    if (record == nullptr) {
        return;
    }
    // A marked entry is skipped by the walk but keeps its links, which the walk may be about to
    // follow.
    if (_updateHashLocked) {
        record->entry->markedForDeletion = true;
    } else {
        removeUpdateRecord(record);
    }
}

void Scheduler::removeUpdateRecord(UpdateRecord* record)
{
    DL_DELETE(*record->list, record->entry);
    delete record->entry;
    HASH_DEL(_hashForUpdates, record);
    delete record;
}

// ---- removal of everything ----

void Scheduler::unscheduleAllForTarget(void* target)
{
    TimerElement* element = findTimerElement(target);
    if (element != nullptr) {
        RefCArray* timers = element->timers;
        if (timers != nullptr) {
            // The running timer loses the array's reference below while its update is still on the
            // call stack; this extra one lasts until runTimers releases it.
            if (element->currentTimer != nullptr && RefCArray::contains(timers, element->currentTimer)
                && !element->currentTimerSalvaged) {
                element->currentTimer->retain();
                element->currentTimerSalvaged = true;
            }
            for (int64_t i = 0; i < timers->count; ++i) {
                static_cast<Timer*>(timers->items[i])->setAborted();
            }
            RefCArray::releaseAll(timers);
        }
        if (_currentTarget == element) {
            _currentTargetSalvaged = true;
        } else {
            removeTimerElement(element);
        }
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll()
{
    unscheduleAllWithMinPriority(INT_MIN);
}

// Timers have no priority and all go. With a minimum of -3, the negative list loses its entries
// from -3 up and the other two lists everything; with 5, only per-frame updates of priority 5 or
// more go.
void Scheduler::unscheduleAllWithMinPriority(int minPriority)
{
    TimerElement* element = nullptr;
    TimerElement* next = nullptr;
    HASH_ITER(hh, _hashForTimers, element, next)
    {
        unscheduleAllForTarget(element->target);
    }

    UpdateEntry* entry = nullptr;
    UpdateEntry* following = nullptr;
    if (minPriority < 0) {
        DL_FOREACH_SAFE(_updatesNegList, entry, following)
        {
            if (entry->priority >= minPriority) {
                unscheduleUpdate(entry->target);
            }
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH_SAFE(_updates0List, entry, following)
        {
            unscheduleUpdate(entry->target);
        }
    }
    DL_FOREACH_SAFE(_updatesPosList, entry, following)
    {
        if (entry->priority >= minPriority) {
            unscheduleUpdate(entry->target);
        }
    }
}

// ---- pausing ----

void Scheduler::pauseTarget(void* target)
{
    if (TimerElement* element = findTimerElement(target)) {
        element->paused = true;
    }
    if (UpdateRecord* record = findUpdateRecord(target)) {
        record->entry->paused = true;
    }
}

void Scheduler::resumeTarget(void* target)
{
    if (TimerElement* element = findTimerElement(target)) {
        element->paused = false;
    }
    if (UpdateRecord* record = findUpdateRecord(target)) {
        record->entry->paused = false;
    }
}

// The timers' flag decides when the target has timers; the per-frame flag counts only without
// them.
bool Scheduler::isTargetPaused(void* target) const
{
    if (const TimerElement* element = findTimerElement(target)) {
        return element->paused;
    }
    if (const UpdateRecord* record = findUpdateRecord(target)) {
        return record->entry->paused;
    }
    return false;
}

std::vector<void*> Scheduler::pauseAllTargets()
{
    return pauseAllTargetsWithMinPriority(INT_MIN);
}

// Targets that were paused already are returned too, so passing the list to resumeTargets resumes
// them as well.
std::vector<void*> Scheduler::pauseAllTargetsWithMinPriority(int minPriority)
{
    std::vector<void*> paused;
    // A target can have both timers and a per-frame update; the search keeps it from being listed
    // twice.
    auto remember = [&paused](void* target) {
        for (void* known : paused) {
            if (known == target) {
                return;
            }
        }
        paused.push_back(target);
    };

    for (TimerElement* element = _hashForTimers; element != nullptr;
         element = static_cast<TimerElement*>(element->hh.next)) {
        element->paused = true;
        remember(element->target);
    }

    UpdateEntry* entry = nullptr;
    if (minPriority < 0) {
        DL_FOREACH(_updatesNegList, entry)
        {
            if (entry->priority >= minPriority) {
                entry->paused = true;
                remember(entry->target);
            }
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH(_updates0List, entry)
        {
            entry->paused = true;
            remember(entry->target);
        }
    }
    DL_FOREACH(_updatesPosList, entry)
    {
        if (entry->priority >= minPriority) {
            entry->paused = true;
            remember(entry->target);
        }
    }
    return paused;
}

void Scheduler::resumeTargets(const std::vector<void*>& targets)
{
    for (void* target : targets) {
        resumeTarget(target);
    }
}

// ---- other threads ----

void Scheduler::performFunctionInMainThread(const std::function<void()>& function)
{
    if (!function) {
        return;
    }
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(function);
    _functionsPending.store(true, std::memory_order_release);
}

void Scheduler::dropQueuedFunctions()
{
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(_performMutex);
        dropped.swap(_functionsToPerform);
        _functionsPending.store(false, std::memory_order_release);
    }
    // Destroyed outside the lock: what they release may queue again.
}

// ---- the step ----

void Scheduler::update(float dt)
{
    // A callback may drop the last other reference to this Scheduler (the Director going
    // away). The step then calls nothing more, and the Scheduler goes when it returns,
    // as it would have between two steps.
    retain();
    _updateHashLocked = true;
    // Scaled once for updates and timers alike: at a scale of 0.5, a dt of 0.1 becomes 0.05. A
    // scale changed by a callback counts from the next step.
    if (_timeScale != 1.0f) {
        dt *= _timeScale;
    }

    runUpdateLists(dt);
    runTimers(dt);
    // Runs with the lock flag still set: if destroying a callback leads to another
    // unscheduleUpdate, that entry is only marked, and the next entry saved by the removal loop
    // stays valid.
    removeMarkedEntries();

    // Cleared before the queued functions run, so their unscheduleUpdate calls remove entries at
    // once.
    _updateHashLocked = false;
    // The element walked last may be deleted by now, and a stale pointer could match a later
    // element and put off its removal.
    _currentTarget = nullptr;

    if (!isOrphaned()) {
        runQueuedFunctions();
    }
    release();
}

bool Scheduler::isOrphaned() const
{
    return getReferenceCount() == 1; // only the running step's own
}

void Scheduler::runUpdateLists(float dt)
{
    // Entries are only marked, never unlinked, while the lists are locked, so the link
    // is read after the callback: an entry inserted right after the running one runs too.
    UpdateEntry** lists[] = {&_updatesNegList, &_updates0List, &_updatesPosList};
    for (UpdateEntry** list : lists) {
        for (UpdateEntry* entry = *list; entry != nullptr; entry = entry->next) {
            if (!entry->paused && !entry->markedForDeletion) {
                entry->callback(dt);
                if (isOrphaned()) {
                    return;
                }
            }
        }
    }
}

void Scheduler::runTimers(float dt)
{
    // uthash walks in insertion order, so a target that gets its first timer from a timer callback
    // is appended and still reached in this step.
    for (TimerElement* element = _hashForTimers; element != nullptr;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;

        // Checked once per target: a timer that pauses its own target does not stop that target's
        // later timers in this step.
        if (!element->paused) {
            for (element->timerIndex = 0; element->timerIndex < element->timers->count; ++element->timerIndex) {
                element->currentTimer = static_cast<Timer*>(element->timers->items[element->timerIndex]);
                element->currentTimerSalvaged = false;
                element->currentTimer->update(dt);
                if (element->currentTimerSalvaged) {
                    element->currentTimer->release();
                }
                element->currentTimer = nullptr;
                if (isOrphaned()) {
                    return; // the destructor removes what is left
                }
            }
        }

        // Read after the callbacks, which may have deleted the element that used to follow, and
        // before this element is deleted itself.
        TimerElement* next = static_cast<TimerElement*>(element->hh.next);
        // The count is checked as well because a callback may have removed the last timer and then
        // scheduled a new one.
        if (_currentTargetSalvaged && element->timers->count == 0) {
            removeTimerElement(element);
        }
        element = next;
    }
}

void Scheduler::removeMarkedEntries()
{
    UpdateEntry** lists[] = {&_updatesNegList, &_updates0List, &_updatesPosList};
    for (UpdateEntry** list : lists) {
        UpdateEntry* entry = nullptr;
        UpdateEntry* following = nullptr;
        DL_FOREACH_SAFE(*list, entry, following)
        {
            if (entry->markedForDeletion) {
                removeUpdateRecord(findUpdateRecord(entry->target));
            }
        }
    }
}

void Scheduler::runQueuedFunctions()
{
    if (!_functionsPending.load(std::memory_order_acquire)) {
        return;
    }
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(_performMutex);
        // Swapped out so the functions run without the lock: one that queues another would
        // otherwise block on a mutex its own thread holds. The newly queued one runs in the next
        // step.
        functions.swap(_functionsToPerform);
        _functionsToPerform.reserve(kReservedFunctions);
        _functionsPending.store(false, std::memory_order_relaxed);
    }
    for (const auto& function : functions) {
        function();
    }
}

} // namespace engine
