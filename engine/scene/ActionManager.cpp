/*
 * Keeps one record per node, holding its action array, pause flag and position in the current
 * pass. Records live in a list in creation order, and a hash index maps each node to its list
 * position. Adding finds or creates the record, then appends and starts the action; update walks
 * the list and steps every unpaused record. Removal takes an action out of its array at once, but
 * the record being stepped is only marked and is deleted after its pass. Only the path for a
 * finished action calls stop.
 */
#include "engine/scene/ActionManager.h"

#include <cassert>

#include "engine/core/Log.h"
#include "engine/core/RefCArray.h"
#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

constexpr int64_t kInitialActionCapacity = 4;

Action* actionAt(const RefCArray* actions, int64_t index)
{
    return static_cast<Action*>(actions->items[index]);
}

} // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    removeAllActions();
}

void ActionManager::removeAllActions()
{
    // Elements whose removal is deferred (during a pass) stay; every other goes at once.
    for (auto position = _elements.begin(); position != _elements.end();) {
        // The node is copied and the iterator advanced first, because the removal may erase this
        // list element and invalidate an iterator to it.
        Node* target = position->target;
        ++position;
        removeAllActionsFromTarget(target);
    }
}

ActionManager::TargetElement* ActionManager::findElement(const Node* target) const
{
    const auto found = _index.find(target);
    return found == _index.end() ? nullptr : &*found->second;
}

// The record holds a reference to its node, which deleteTargetElement gives back. The index can
// store list iterators because a std::list keeps them valid while other elements are inserted or
// erased.
ActionManager::TargetElement* ActionManager::createElement(Node* target, bool paused)
{
    _elements.emplace_back();
    auto position = std::prev(_elements.end());
    _index.emplace(target, position);
    TargetElement& element = *position;
    element.paused = paused;
    element.target = target;
    target->retain();
    return &element;
}

// Looks under the original target, since stop clears the current one. An action that was never
// started has a null original target, which has no record, so the answer is false.
bool ActionManager::holds(const Action* action) const
{
    const TargetElement* element = findElement(action->getOriginalTarget());
    return element && element->actions && RefCArray::contains(element->actions, action);
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target) {
        log("ActionManager::addAction: %s is null; nothing runs", action ? "the target" : "the action");
        return;
    }
    assert(!holds(action) && "an action object runs on one node at a time");

    TargetElement* element = findElement(target);
    if (!element) {
        // The paused argument matters only here; an existing record keeps its own flag.
        element = createElement(target, paused);
    }
    if (!element->actions) {
        element->actions = RefCArray::create(kInitialActionCapacity);
    }
    // Appended before it starts, so code run by startWithTarget can already find the action by its
    // tag.
    RefCArray::appendWithResize(element->actions, action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action)
{
    if (!action) {
        return;
    }
    TargetElement* element = findElement(action->getOriginalTarget());
    if (!element || !element->actions) {
        return;
    }
    const int64_t index = RefCArray::indexOf(element->actions, action);
    if (index >= 0) {
        removeActionAtIndex(index, element);
    }
}

// Shared by removal on request and by the finish of an action in stepElement. The index must be
// valid for the element's array, and the element may be gone when this returns.
void ActionManager::removeActionAtIndex(int64_t index, TargetElement* element)
{
    Action* action = actionAt(element->actions, index);
    // The extra reference has to be taken before the array lets go of the action, since its step
    // is still on the call stack. The flag prevents a second retain and tells stepElement to
    // release it.
    if (action == element->currentAction && !element->currentActionSalvaged) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    RefCArray::removeAtIndex(element->actions, index);
    // The pass goes on with the action that moved into the hole.
    if (element->actionIndex >= index) {
        // With actions A, B, C and B running at index 1, removing A or B lowers the index to 0,
        // and the loop's increment then lands on C at its new index 1. Removing C leaves the index
        // alone. Removing index 0 while it runs gives -1 for a moment, which the signed type
        // allows.
        element->actionIndex--;
    }
    if (element->actions->count == 0) {
        // stepElement still uses this record, so it is only marked here and update deletes it
        // later.
        if (_currentTarget == element) {
            _currentTargetSalvaged = true;
        } else {
            deleteTargetElement(element);
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    if (!target) {
        return;
    }
    TargetElement* element = findElement(target);
    if (!element) {
        return;
    }
    // Same protection as in removeActionAtIndex: an action running right now must outlive the
    // release of the whole array.
    if (element->actions && RefCArray::contains(element->actions, element->currentAction)
        && !element->currentActionSalvaged) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    if (element->actions) {
        RefCArray::releaseAll(element->actions);
    }
    if (_currentTarget == element) {
        _currentTargetSalvaged = true;
    } else {
        deleteTargetElement(element);
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    TargetElement* element = findElement(target);
    if (!element || !element->actions) {
        return;
    }
    for (int64_t i = 0; i < element->actions->count; ++i) {
        if (actionAt(element->actions, i)->getTag() == tag) {
            // Returning at once leaves later actions with the same tag running, and avoids
            // touching an element that the call may have deleted.
            removeActionAtIndex(i, element);
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    const TargetElement* element = findElement(target);
    if (!element || !element->actions) {
        return nullptr;
    }
    for (int64_t i = 0; i < element->actions->count; ++i) {
        Action* action = actionAt(element->actions, i);
        if (action->getTag() == tag) {
            return action;
        }
    }
    return nullptr;
}

int64_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    const TargetElement* element = findElement(target);
    return (element && element->actions) ? element->actions->count : 0;
}

void ActionManager::pauseTarget(Node* target)
{
    if (TargetElement* element = findElement(target)) {
        element->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target)
{
    if (TargetElement* element = findElement(target)) {
        element->paused = false;
    }
}

bool ActionManager::isTargetPaused(const Node* target) const
{
    const TargetElement* element = findElement(target);
    return element && element->paused;
}

void ActionManager::deleteTargetElement(TargetElement* element)
{
    // Unlink first: releasing actions or the node below may re-enter the manager.
    const auto found = _index.find(element->target);
    if (found == _index.end()) {
        return;
    }
    // Erasing the list node destroys the element, so both pointers are copied out beforehand.
    RefCArray* actions = element->actions;
    Node* target = element->target;
    // The list goes first because the iterator to erase is stored in the index entry.
    _elements.erase(found->second);
    _index.erase(found);
    if (actions) {
        RefCArray::free(actions);
    }
    target->release();
}

// Steps each action of one record in array order. It relies on update having set _currentTarget to
// this element, which keeps the record in place if a step removes its last action.
void ActionManager::stepElement(TargetElement* element, float dt)
{
    // The bound is re-read every time: actions added during the pass run in it.
    for (element->actionIndex = 0; element->actions && element->actionIndex < element->actions->count;
         ++element->actionIndex) {
        element->currentAction = actionAt(element->actions, element->actionIndex);
        if (!element->currentAction) {
            continue;
        }
        // Cleared for each action, so the flag tells only whether this one was removed during its
        // step.
        element->currentActionSalvaged = false;
        element->currentAction->step(dt);
        if (element->currentActionSalvaged) {
            // Removed during its own step: drop the reference taken when it was salvaged.
            element->currentAction->release();
        } else if (element->currentAction->isDone()) {
            element->currentAction->stop();
            Action* finished = element->currentAction;
            // Cleared before the removal so that removeActionAtIndex does not take the finished
            // action for a running one and retain it again.
            element->currentAction = nullptr;
            // stop() may have changed the action's targets; look it up where it ran.
            const int64_t index = RefCArray::indexOf(element->actions, finished);
            if (index >= 0) {
                removeActionAtIndex(index, element);
            }
        }
        element->currentAction = nullptr;
    }
}

void ActionManager::update(float dt)
{
    for (auto position = _elements.begin(); position != _elements.end();) {
        TargetElement* element = &*position;
        _currentTarget = element;
        _currentTargetSalvaged = false;
        if (!element->paused) {
            stepElement(element, dt);
        }
        // Read the next element only now: elements deleted or added during the pass are
        // already unlinked or appended.
        ++position;
        // The mark alone is not enough: a step may remove the last action and then add a new one
        // to the same node. The count is then 1 and the record stays.
        if (_currentTargetSalvaged && (!element->actions || element->actions->count == 0)) {
            deleteTargetElement(element);
        }
    }
    _currentTarget = nullptr;
}

} // namespace engine
