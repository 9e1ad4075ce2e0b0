/*
 * Files event listeners under their listener ID and delivers events to them in priority order.
 * Each ID has a group of two lists: fixed-priority listeners and listeners tied to a scene node,
 * which follow the draw order. Changes only mark an ID or a node dirty; dispatchEvent sorts what
 * it needs just before the walk. Callbacks may add, remove or dispatch again: while _inDispatch is
 * above zero, additions wait in _toAddedListeners and removals in _toRemovedListeners, and the
 * outermost dispatch applies both in updateListeners. Every entry in a group or in the waiting
 * queue holds one reference to its listener.
 */
#include "engine/director/EventDispatcher.h"

#include <algorithm>

#include "engine/core/EventCustom.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// Capacity hints only: a list that outgrows them simply reallocates.
constexpr size_t kToAddReserve = 50;
constexpr size_t kGroupListReserve = 100;

// Counts a dispatch for as long as it runs, whichever way it returns.
class DispatchGuard {
public:
    // Keeps a reference to the counter itself, so the dispatcher must outlive the guard;
    // dispatchEvent arranges that with its own retain.
    explicit DispatchGuard(int& depth)
        : _depth(depth)
    {
        ++_depth;
    }
    ~DispatchGuard() { --_depth; }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    int& _depth;
};

// Takes out the pointer without releasing it; the caller settles the reference the list held.
// False means the listener was not there.
bool eraseOne(std::vector<EventListener*>& list, EventListener* listener)
{
    auto it = std::find(list.begin(), list.end(), listener);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

// The all-at-once listener's callback for the phase.
const EventListenerTouchAllAtOnce::ccTouchesCallback* touchesCallback(const EventListenerTouchAllAtOnce* listener,
    EventTouch::Phase phase)
{
    switch (phase) {
    case EventTouch::Phase::BEGAN:
        return &listener->onTouchesBegan;
    case EventTouch::Phase::MOVED:
        return &listener->onTouchesMoved;
    case EventTouch::Phase::ENDED:
        return &listener->onTouchesEnded;
    case EventTouch::Phase::CANCELLED:
        return &listener->onTouchesCancelled;
    }
    // Reached only for a phase outside the enum. A non-null result can still point to an unset
    // callback, so the caller tests both.
    return nullptr;
}

} // namespace

// The priority picks the list, so it must be set before the listener gets here: 0 means scene
// graph, anything else fixed. Takes no reference of its own.
void EventDispatcher::ListenerVector::push_back(EventListener* listener)
{
    std::vector<EventListener*>& list = listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
    if (list.capacity() == 0) {
        list.reserve(kGroupListReserve);
    }
    list.push_back(listener);
}

EventDispatcher::EventDispatcher()
{
    _toAddedListeners.reserve(kToAddReserve);
    // Groups under these IDs outlive removeAllEventListeners; they can still be removed by ID or
    // one listener at a time.
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
    _internalCustomListenerIDs.insert("event_renderer_recreated");
}

// The internal IDs are forgotten first so that removeAllEventListeners spares no group. It works
// from the IDs that have a group, so a listener queued under an ID without one is released by the
// loop here.
EventDispatcher::~EventDispatcher()
{
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
    for (EventListener* listener : _toAddedListeners) {
        listener->setRegistered(false);
        listener->release();
    }
    _toAddedListeners.clear();
}

// Registration

bool EventDispatcher::canRegister(EventListener* listener) const
{
    if (!listener->checkAvailable()) {
        return false;
    }
    // The flag goes up before a listener is queued, so a second add during the same dispatch is
    // caught too. A listener therefore has at most one live registration, which
    // removeEventListener relies on when it stops at the first match.
    if (listener->isRegistered()) {
        log("EventDispatcher: listener '%s' is already registered; ignored", listener->getListenerID().c_str());
        return false;
    }
    return true;
}

// Node and priority must be set before addEventListener, which picks the list by priority and
// files the listener under its node. The paused state is left alone here: it is lifted on filing
// if the node is running, otherwise when the node's listeners are resumed.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (listener == nullptr || node == nullptr) {
        log("EventDispatcher: a scene-graph listener needs a listener and a node; ignored");
        return;
    }
    if (!canRegister(listener)) {
        return;
    }
    listener->setAssociatedNode(node);
    node->_listenedTo = true;
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    if (listener == nullptr) {
        return;
    }
    // Priority 0 is what marks a listener as belonging to a node, so a listener let in with it
    // would land in the scene-graph list without one.
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is kept for scene-graph listeners; listener '%s' ignored",
            listener->getListenerID().c_str());
        return;
    }
    if (!canRegister(listener)) {
        return;
    }
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    // No node will ever resume a fixed-priority listener, so it has to start unpaused.
    listener->setPaused(false);
    addEventListener(listener);
}

// Registers at fixed priority 1, so the callback runs after the negative priorities and after the
// scene-graph listeners of that event name. The pointer returned can be handed to
// removeEventListener.
EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
    const std::function<void(EventCustom*)>& callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (listener == nullptr) {
        return nullptr;
    }
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener)
{
    // The one reference taken per registration. It belongs to the queue or to the group, and moves
    // from the first to the second without another retain.
    listener->retain();
    if (_inDispatch == 0) {
        forceAddEventListener(listener);
    } else {
        _toAddedListeners.push_back(listener);
    }
}

// Expects the listener to be retained already. Besides the direct path, updateListeners calls it
// for the queued listeners once the outermost walk is over.
void EventDispatcher::forceAddEventListener(EventListener* listener)
{
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    // Creates an empty slot when the ID is new; the group itself is made just below.
    std::unique_ptr<ListenerVector>& group = _listenerMap[listenerID];
    if (!group) {
        group = std::make_unique<ListenerVector>();
    }
    group->push_back(listener);

    if (listener->getFixedPriority() == 0) {
        setDirty(listenerID, DIRTY_SCENE_GRAPH);
        Node* node = listener->getAssociatedNode();
        // Must come before the resume below, which finds the node's listeners through this map.
        associateNodeAndEventListener(node, listener);
        // A listener added to a node already on stage gets events at once. The resume covers all
        // listeners of the node, and marks it and its descendants for sorting again.
        if (node->isRunning()) {
            resumeEventListenersForTarget(node);
        }
    } else {
        setDirty(listenerID, DIRTY_FIXED);
    }
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener)
{
    _nodeListenersMap[node].push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto found = _nodeListenersMap.find(node);
    if (found == _nodeListenersMap.end()) {
        return;
    }
    eraseOne(found->second, listener);
    // Empty entries are dropped, so a node's presence in the map means it has at least one
    // listener; visitTarget and markNodeDirty test just that.
    if (found->second.empty()) {
        _nodeListenersMap.erase(found);
    }
}

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, unsigned int flag)
{
    // Flags add up until the next sort of this ID, so a fixed and a scene-graph change can be
    // pending together.
    _priorityDirtyFlagMap[listenerID] |= flag;
}

EventDispatcher::ListenerVector* EventDispatcher::findListeners(const EventListener::ListenerID& listenerID) const
{
    auto found = _listenerMap.find(listenerID);
    return found == _listenerMap.end() ? nullptr : found->second.get();
}

// Looks at filed listeners only: one still queued does not count yet, and one removed during a
// dispatch counts until the outermost dispatch has cleaned up.
bool EventDispatcher::hasEventListener(const EventListener::ListenerID& listenerID) const
{
    const ListenerVector* listeners = findListeners(listenerID);
    return listeners != nullptr && !listeners->empty();
}

// Removal

void EventDispatcher::markForRemoval(EventListener* listener)
{
    // The list keeps its reference until the outermost dispatch ends.
    _toRemovedListeners.insert(listener);
}

// Searches every group for the pointer. Outside a dispatch the entry goes at once; inside one the
// listener is only unregistered and marked, because a walk may still hold it. A listener found in
// no group may still be waiting in the queue, which is tried last.
void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (listener == nullptr) {
        return;
    }
    for (auto& entry : _listenerMap) {
        ListenerVector* listeners = entry.second.get();
        const bool inSceneGraph = std::find(listeners->getSceneGraphPriorityListeners().begin(),
                                      listeners->getSceneGraphPriorityListeners().end(), listener)
            != listeners->getSceneGraphPriorityListeners().end();
        const bool inFixed = !inSceneGraph
            && std::find(listeners->getFixedPriorityListeners().begin(), listeners->getFixedPriorityListeners().end(),
                   listener)
                != listeners->getFixedPriorityListeners().end();
        if (!inSceneGraph && !inFixed) {
            continue;
        }
        // Keeps the listener alive until this block is left, so the release below cannot destroy
        // it while the lists and maps are being edited.
        RefHold hold(listener);
        listener->setRegistered(false);
        if (listener->getAssociatedNode() != nullptr) {
            dissociateNodeAndEventListener(listener->getAssociatedNode(), listener);
            listener->setAssociatedNode(nullptr);
        }
        if (_inDispatch == 0) {
            eraseOne(inSceneGraph ? listeners->getSceneGraphPriorityListeners()
                                  : listeners->getFixedPriorityListeners(),
                listener);
            listener->release();
            if (listeners->empty()) {
                // A copy, because entry.first dies with the map entry. The erase also invalidates
                // the loop's position, hence the immediate return.
                const EventListener::ListenerID listenerID = entry.first;
                _priorityDirtyFlagMap.erase(listenerID);
                _listenerMap.erase(listenerID);
                return;
            }
        } else {
            markForRemoval(listener);
            // Removed, added again and removed again in one dispatch: the copy waiting to
            // be added goes too.
            removeQueuedListener(listener);
        }
        // Removing a fixed listener can shift the border between negative and positive priorities.
        // With priorities -1 and 2 the border index is 1; once -1 is gone it must become 0, or 2
        // would run ahead of the scene-graph listeners.
        setDirty(entry.first, inSceneGraph ? DIRTY_SCENE_GRAPH : DIRTY_FIXED);
        return;
    }
    removeQueuedListener(listener);
}

// Gives back the queue's reference and clears the registered flag, so the listener can be added
// again later. Does nothing when it is not queued.
void EventDispatcher::removeQueuedListener(EventListener* listener)
{
    auto queued = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (queued != _toAddedListeners.end()) {
        _toAddedListeners.erase(queued);
        listener->setRegistered(false);
        listener->setAssociatedNode(nullptr);
        listener->release();
    }
}

// Also clears the node from the priority and dirty maps, so that no pointer to it is left there.
// With recursive set, the whole subtree is handled the same way.
void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    if (target == nullptr) {
        return;
    }
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        // A copy: each removeEventListener call shrinks the node's own list and erases the map
        // entry with the last one.
        const std::vector<EventListener*> listeners = found->second;
        for (EventListener* listener : listeners) {
            removeEventListener(listener);
        }
    }

    // Queued listeners are not in _nodeListenersMap until they are filed, so the queue needs its
    // own pass.
    for (auto it = _toAddedListeners.begin(); it != _toAddedListeners.end();) {
        EventListener* listener = *it;
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            listener->setRegistered(false);
            it = _toAddedListeners.erase(it);
            listener->release();
        } else {
            ++it;
        }
    }

    if (recursive) {
        for (Node* child : target->getChildren()) {
            removeEventListenersForTarget(child, true);
        }
    }
}

// Empties both lists of the group and the queue for one ID. Inside a dispatch the lists and the
// group stay in place, with their listeners unregistered and marked, since a running walk may be
// using them.
void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& listenerID)
{
    auto found = _listenerMap.find(listenerID);
    if (found != _listenerMap.end()) {
        ListenerVector* listeners = found->second.get();
        for (std::vector<EventListener*>* list :
            {&listeners->getSceneGraphPriorityListeners(), &listeners->getFixedPriorityListeners()}) {
            for (EventListener* listener : *list) {
                listener->setRegistered(false);
                if (listener->getAssociatedNode() != nullptr) {
                    dissociateNodeAndEventListener(listener->getAssociatedNode(), listener);
                    listener->setAssociatedNode(nullptr);
                }
                if (_inDispatch > 0) {
                    markForRemoval(listener);
                }
            }
            if (_inDispatch == 0) {
                std::vector<EventListener*> dropped;
                // The list is emptied before the first release, so a listener destructor that
                // calls back finds no half-released entries in it.
                dropped.swap(*list);
                for (EventListener* listener : dropped) {
                    listener->release();
                }
            }
        }
        _priorityDirtyFlagMap.erase(listenerID);
        if (_inDispatch == 0) {
            _listenerMap.erase(listenerID);
        }
    }

    for (auto it = _toAddedListeners.begin(); it != _toAddedListeners.end();) {
        EventListener* listener = *it;
        if (listener->getListenerID() == listenerID) {
            listener->setRegistered(false);
            listener->setAssociatedNode(nullptr);
            it = _toAddedListeners.erase(it);
            listener->release();
        } else {
            ++it;
        }
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName)
{
    // A custom listener's ID is its event name, so the name serves as the key.
    removeEventListenersForListenerID(customEventName);
}

void EventDispatcher::removeAllEventListeners()
{
    // The IDs are collected first because each removal may erase from the map being read.
    std::vector<EventListener::ListenerID> ids;
    ids.reserve(_listenerMap.size());
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first) == 0) {
            ids.push_back(entry.first);
        }
    }
    for (const EventListener::ListenerID& listenerID : ids) {
        removeEventListenersForListenerID(listenerID);
    }
}

// Pausing

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    if (target == nullptr) {
        return;
    }
    setTargetListenersPaused(target, true);
    if (recursive) {
        for (Node* child : target->getChildren()) {
            pauseEventListenersForTarget(child, true);
        }
    }
}

// Undoes a pause and marks the order for a new sort, as the node may have moved in the draw order
// meanwhile. Pausing changes no order and marks nothing.
void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    if (target == nullptr) {
        return;
    }
    setTargetListenersPaused(target, false);
    markNodeDirty(target);
    if (recursive) {
        for (Node* child : target->getChildren()) {
            resumeEventListenersForTarget(child, true);
        }
    }
}

// Listeners still waiting to be added follow their node too.
void EventDispatcher::setTargetListenersPaused(Node* target, bool paused)
{
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        for (EventListener* listener : found->second) {
            listener->setPaused(paused);
        }
    }
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) {
            listener->setPaused(paused);
        }
    }
}

// Goes down the whole subtree, also for a resume that is not recursive: when a node moves in the
// draw order, its descendants move with it. Only nodes with listeners are recorded.
void EventDispatcher::markNodeDirty(Node* node)
{
    if (node == nullptr) {
        return;
    }
    if (_nodeListenersMap.count(node) != 0) {
        _dirtyNodes.insert(node);
    }
    for (Node* child : node->getChildren()) {
        markNodeDirty(child);
    }
}

// Turns dirty nodes into dirty listener IDs. Run once at the start of a dispatch, so many node
// changes between two events cost one pass.
void EventDispatcher::flushDirtyNodes()
{
    for (Node* node : _dirtyNodes) {
        auto found = _nodeListenersMap.find(node);
        // The node may have lost its last listener after it was marked.
        if (found == _nodeListenersMap.end()) {
            continue;
        }
        for (EventListener* listener : found->second) {
            setDirty(listener->getListenerID(), DIRTY_SCENE_GRAPH);
        }
    }
    _dirtyNodes.clear();
}

// Sorting

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID)
{
    auto dirty = _priorityDirtyFlagMap.find(listenerID);
    if (dirty == _priorityDirtyFlagMap.end() || dirty->second == DIRTY_NONE) {
        return;
    }
    const unsigned int flags = dirty->second;
    // Cleared before sorting, so that the flag set again below, when no scene runs, is kept for
    // the next dispatch.
    dirty->second = DIRTY_NONE;

    ListenerVector* listeners = findListeners(listenerID);
    if (listeners == nullptr) {
        return;
    }
    if ((flags & DIRTY_FIXED) != 0) {
        sortEventListenersOfFixedPriority(listeners);
    }
    if ((flags & DIRTY_SCENE_GRAPH) != 0) {
        Scene* rootNode = Director::getInstance()->getRunningScene();
        if (rootNode == nullptr) {
            // Sorted once a scene runs.
            _priorityDirtyFlagMap[listenerID] |= DIRTY_SCENE_GRAPH;
        } else {
            sortEventListenersOfSceneGraphPriority(listeners);
        }
    }
}

// Lowest priority first, equal priorities in order of registration. The index stored is that of
// the first positive priority: for -2, -1, 1, 5 it is 2, and dispatchEventToListeners puts the
// scene-graph listeners in between there.
void EventDispatcher::sortEventListenersOfFixedPriority(ListenerVector* listeners)
{
    std::vector<EventListener*>& fixed = listeners->getFixedPriorityListeners();
    std::stable_sort(fixed.begin(), fixed.end(),
        [](const EventListener* a, const EventListener* b) { return a->getFixedPriority() < b->getFixedPriority(); });
    size_t index = 0;
    while (index < fixed.size() && fixed[index]->getFixedPriority() < 0) {
        ++index;
    }
    listeners->setGt0Index(index);
}

// Numbers the nodes of the running scene in draw order, then sorts by that number from high to
// low, so what is drawn last hears the event first. Needs a running scene; sortEventListeners
// checks for it.
void EventDispatcher::sortEventListenersOfSceneGraphPriority(ListenerVector* listeners)
{
    std::vector<EventListener*>& sceneGraph = listeners->getSceneGraphPriorityListeners();
    if (sceneGraph.empty()) {
        return;
    }
    Node* rootNode = Director::getInstance()->getRunningScene();
    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    visitTarget(rootNode);
    numberVisitedNodes();

    // Visited nodes are numbered from 1, so a listener whose node is not in the running scene gets
    // 0 and comes after all of them.
    auto priorityOf = [this](const EventListener* listener) {
        auto found = _nodePriorityMap.find(listener->getAssociatedNode());
        return found == _nodePriorityMap.end() ? 0 : found->second;
    };
    // Front-most first; stable, so listeners of one node keep their order.
    std::stable_sort(sceneGraph.begin(), sceneGraph.end(),
        [&priorityOf](const EventListener* a, const EventListener* b) { return priorityOf(a) > priorityOf(b); });
}

// Collects nodes with listeners, grouped by global z: children with negative local z first, then
// the node itself, then the other children. A parent P with children A at -1 and B at 0 yields A,
// P, B. The early break relies on the sort having put negative children in front.
void EventDispatcher::visitTarget(Node* node)
{
    // The order a visit will draw in, also before that visit has sorted the children.
    node->sortAllChildren();
    const Vector<Node*>& children = node->getChildren();
    size_t index = 0;
    for (; index < children.size(); ++index) {
        Node* child = children.at(index);
        if (child == nullptr || child->getLocalZOrder() >= 0) {
            break;
        }
        visitTarget(child);
    }
    if (_nodeListenersMap.count(node) != 0) {
        _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
    }
    for (; index < children.size(); ++index) {
        Node* child = children.at(index);
        if (child != nullptr) {
            visitTarget(child);
        }
    }
}

// Global z outranks the position in the tree. If X and Y were visited in that order at global z 0
// and W at -1, then W gets 1, X 2 and Y 3, so Y is served first.
void EventDispatcher::numberVisitedNodes()
{
    std::vector<float> globalZOrders;
    globalZOrders.reserve(_globalZOrderNodeMap.size());
    for (const auto& entry : _globalZOrderNodeMap) {
        globalZOrders.push_back(entry.first);
    }
    std::sort(globalZOrders.begin(), globalZOrders.end());
    for (float globalZ : globalZOrders) {
        for (Node* node : _globalZOrderNodeMap[globalZ]) {
            _nodePriorityMap[node] = ++_nodePriorityIndex;
        }
    }
    // Emptied for the next sort, which would otherwise number these nodes again.
    _globalZOrderNodeMap.clear();
}

// Dispatch

bool EventDispatcher::isDeliverable(EventListener* listener) const
{
    // Disabling from a callback (the Director going away) stops the rest of the walk.
    return _isEnabled && listener->isEnabled() && !listener->isPaused() && listener->isRegistered()
        && (_toRemovedListeners.empty() || _toRemovedListeners.count(listener) == 0);
}

// Walks negative fixed priorities, then the scene graph, then positive fixed ones, until onEvent
// returns true. isDeliverable is asked right before each call, so a listener paused, disabled or
// removed by an earlier callback is passed over. One removed and added again in the same dispatch
// is also passed over, as it is still marked for removal.
void EventDispatcher::dispatchEventToListeners(ListenerVector* listeners, const ListenerStep& onEvent)
{
    // A copy: a nested dispatch may re-sort the lists while this walk runs. Entries stay
    // alive, as nothing is released before the outermost dispatch ends.
    const std::vector<EventListener*> fixed = listeners->getFixedPriorityListeners();
    const std::vector<EventListener*> sceneGraph = listeners->getSceneGraphPriorityListeners();
    // Keeps the first loop within the copy should the stored index exceed the list's size.
    const size_t gt0Index = std::min(listeners->getGt0Index(), fixed.size());

    for (size_t i = 0; i < gt0Index; ++i) {
        if (isDeliverable(fixed[i]) && onEvent(fixed[i])) {
            return;
        }
    }
    for (EventListener* listener : sceneGraph) {
        if (isDeliverable(listener) && onEvent(listener)) {
            return;
        }
    }
    for (size_t i = gt0Index; i < fixed.size(); ++i) {
        if (isDeliverable(fixed[i]) && onEvent(fixed[i])) {
            return;
        }
    }
}

EventListener::ListenerID EventDispatcher::getListenerID(Event* event)
{
    switch (event->getType()) {
    case Event::Type::ACCELERATION:
        return "__eng_acceleration";
    case Event::Type::CUSTOM:
        return static_cast<EventCustom*>(event)->getEventName();
    case Event::Type::KEYBOARD:
        return "__eng_keyboard";
    case Event::Type::MOUSE:
        return EventListener::MOUSE_LISTENER_ID;
    case Event::Type::FOCUS:
        return EventListener::FOCUS_LISTENER_ID;
    case Event::Type::CONTROLLER:
        return EventListener::CONTROLLER_LISTENER_ID;
    // Touches have two listener IDs, not one; dispatchEvent sends them to dispatchTouchEvent
    // before an ID is asked for.
    case Event::Type::TOUCH:
        break;
    }
    return EventListener::ListenerID();
}

// Sorts, walks and cleans up for one event before returning. A disabled dispatcher drops the
// event. Nested calls from callbacks are allowed; they deliver at once but leave the cleanup to
// the outermost call.
void EventDispatcher::dispatchEvent(Event* event)
{
    if (!_isEnabled || event == nullptr) {
        return;
    }
    flushDirtyNodes();
    // A callback may drop the last other reference to this dispatcher.
    retain();
    struct SelfRelease {
        Ref* self;
        ~SelfRelease() { self->release(); }
    } selfRelease{this};
    // Declared after selfRelease and so destroyed before it: the counter is lowered while the
    // dispatcher is still held. It also stays raised during updateListeners, which is why the
    // outermost call sees a depth of 1 there.
    DispatchGuard guard(_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        updateListeners(event);
        return;
    }

    const EventListener::ListenerID listenerID = getListenerID(event);
    sortEventListeners(listenerID);
    ListenerVector* listeners = findListeners(listenerID);
    if (listeners != nullptr) {
        dispatchEventToListeners(listeners, [event](EventListener* listener) {
            // Set anew for each listener; null for a fixed-priority listener, which has no node.
            event->setCurrentTarget(listener->getAssociatedNode());
            listener->handleEvent(event);
            return event->isStopped();
        });
    }
    updateListeners(event);
}

// The event lives on the stack for this call only, so a listener must not keep its pointer.
// userData is passed on as given.
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData)
{
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

// One-by-one listeners go first and may swallow touches; the rest go on to the all-at-once
// listeners. Stopping the event ends both rounds.
void EventDispatcher::dispatchTouchEvent(EventTouch* event)
{
    sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    ListenerVector* oneByOneListeners = findListeners(EventListenerTouchOneByOne::LISTENER_ID);
    ListenerVector* allAtOnceListeners = findListeners(EventListenerTouchAllAtOnce::LISTENER_ID);

    // The all-at-once listeners get the touches no one-by-one listener swallowed.
    std::vector<Touch*> unswallowed = event->getTouches();
    // Without all-at-once listeners there is no one to use the remaining touches, so null is
    // passed and they are not tracked.
    if (oneByOneListeners != nullptr
        && !dispatchTouchesOneByOne(oneByOneListeners, event, allAtOnceListeners != nullptr ? &unswallowed : nullptr)) {
        return;
    }
    if (allAtOnceListeners != nullptr && !unswallowed.empty()) {
        dispatchTouchesAllAtOnce(allAtOnceListeners, event, unswallowed);
    }
}

// Runs a full listener walk for each touch, so one touch can be swallowed while the next goes on.
// Returns false when a callback stopped the event.
bool EventDispatcher::dispatchTouchesOneByOne(ListenerVector* listeners, EventTouch* event,
    std::vector<Touch*>* unswallowed)
{
    const std::vector<Touch*> touches = event->getTouches();
    // Where the current touch stands in unswallowed.
    size_t cursor = 0;
    for (Touch* touch : touches) {
        bool swallowed = false;
        dispatchEventToListeners(listeners, [&](EventListener* base) {
            // The cast holds because this group was looked up under the one-by-one LISTENER_ID.
            auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
            if (!listener->isRegistered()) {
                return false;
            }
            const bool holds = deliverTouch(listener, touch, event);
            if (event->isStopped()) {
                return true;
            }
            // Swallowing takes three things: the listener holds the touch, is still registered
            // after its callback, and asks for swallowing.
            swallowed = holds && listener->isRegistered() && listener->isSwallowTouches();
            return swallowed;
        });
        if (event->isStopped()) {
            return false;
        }
        // The cursor moves only past touches that stay. With a, b, c and b swallowed: a moves it
        // to 1, b is erased at 1 leaving a, c, and c moves it to 2.
        if (!swallowed) {
            ++cursor;
        } else if (unswallowed != nullptr && cursor < unswallowed->size()) {
            unswallowed->erase(unswallowed->begin() + static_cast<std::ptrdiff_t>(cursor));
        }
    }
    return true;
}

// Returns whether the listener holds the touch. A touch is claimed in the began phase, and later
// phases reach only listeners that claimed it.
bool EventDispatcher::deliverTouch(EventListenerTouchOneByOne* listener, Touch* touch, EventTouch* event)
{
    event->setCurrentTarget(listener->getAssociatedNode());
    const EventTouch::Phase phase = event->getPhase();
    if (phase == EventTouch::Phase::BEGAN) {
        return beginTouch(listener, touch, event);
    }
    const std::vector<Touch*>& claimed = listener->getClaimedTouches();
    if (std::find(claimed.begin(), claimed.end(), touch) == claimed.end()) {
        return false;
    }
    if (phase == EventTouch::Phase::MOVED) {
        if (listener->onTouchMoved) {
            listener->onTouchMoved(touch, event);
        }
    } else {
        endTouch(listener, touch, event);
    }
    // True even when no callback is set or the claim has just ended, so a swallowing listener
    // withholds the final phase from others too.
    return true;
}

bool EventDispatcher::beginTouch(EventListenerTouchOneByOne* listener, Touch* touch, EventTouch* event)
{
    if (!listener->onTouchBegan) {
        return false;
    }
    const bool claimed = listener->onTouchBegan(touch, event);
    // A listener removed by its own callback records no claim, since it will get no later phase to
    // drop it in.
    if (claimed && listener->isRegistered()) {
        listener->getClaimedTouches().push_back(touch);
    }
    return claimed;
}

// Serves both ended and cancelled touches. The claim is looked up after the callback, which may
// itself have changed the list.
void EventDispatcher::endTouch(EventListenerTouchOneByOne* listener, Touch* touch, EventTouch* event)
{
    const auto& callback =
        event->getPhase() == EventTouch::Phase::ENDED ? listener->onTouchEnded : listener->onTouchCancelled;
    if (callback) {
        callback(touch, event);
    }
    // Dropped also when the listener went away meanwhile: no stale touch pointer stays
    // behind.
    std::vector<Touch*>& claimed = listener->getClaimedTouches();
    auto it = std::find(claimed.begin(), claimed.end(), touch);
    if (it != claimed.end()) {
        claimed.erase(it);
    }
}

// Each listener gets the unswallowed touches in one call. The event's own touch list is untouched,
// so it still includes the swallowed ones.
void EventDispatcher::dispatchTouchesAllAtOnce(ListenerVector* listeners, EventTouch* event,
    const std::vector<Touch*>& touches)
{
    dispatchEventToListeners(listeners, [&](EventListener* base) {
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
        if (!listener->isRegistered()) {
            return false;
        }
        event->setCurrentTarget(listener->getAssociatedNode());
        const EventListenerTouchAllAtOnce::ccTouchesCallback* callback = touchesCallback(listener, event->getPhase());
        // A listener without a callback for this phase is skipped and the walk goes on.
        if (callback != nullptr && *callback) {
            (*callback)(touches, event);
        }
        return event->isStopped();
    });
}

// Removals go before additions. A listener removed and added again in one dispatch is both marked
// and queued; filing it first would let the cleanup take out the new entry with the old.
void EventDispatcher::updateListeners(Event* /*event*/)
{
    // Only the outermost dispatch cleans up: an outer walk may still hold these
    // listeners and lists.
    if (_inDispatch > 1) {
        return;
    }
    cleanUpRemovedListeners();
    deleteEmptyGroups();

    if (!_toAddedListeners.empty()) {
        std::vector<EventListener*> queued;
        // Moves the queue out before filing, so the loop does not depend on a member that other
        // calls use. The fresh vector has no capacity, hence the new reserve.
        queued.swap(_toAddedListeners);
        _toAddedListeners.reserve(kToAddReserve);
        // The queue's references pass to the groups.
        for (EventListener* listener : queued) {
            forceAddEventListener(listener);
        }
    }
}

void EventDispatcher::cleanUpRemovedListeners()
{
    if (_toRemovedListeners.empty()) {
        return;
    }
    std::vector<EventListener*> released;
    for (auto& entry : _listenerMap) {
        ListenerVector* listeners = entry.second.get();
        for (std::vector<EventListener*>* list :
            {&listeners->getSceneGraphPriorityListeners(), &listeners->getFixedPriorityListeners()}) {
            // A partition rather than a plain remove: the entries taken out stay intact behind
            // keep and can be collected for release. The remaining listeners keep their order.
            auto keep = std::stable_partition(list->begin(), list->end(),
                [this](EventListener* listener) { return _toRemovedListeners.count(listener) == 0; });
            released.insert(released.end(), keep, list->end());
            list->erase(keep, list->end());
        }
        // Recomputes the border index: with -2, -1, 3 it is 2, and without -1 it must be 1. The
        // scene-graph list needs nothing, as taking entries out leaves the others in order.
        if (!listeners->getFixedPriorityListeners().empty()) {
            sortEventListenersOfFixedPriority(listeners);
        }
    }
    // Cleared before the releases, so a removal requested from a listener's destructor is kept for
    // the next cleanup instead of being wiped.
    _toRemovedListeners.clear();
    // Released last: a listener's destructor may call back into the dispatcher.
    for (EventListener* listener : released) {
        listener->release();
    }
}

// Run only from the outermost dispatch, when no walk holds a group pointer. The group's pending
// sort flags go with it; filing a listener under that ID later sets them afresh.
void EventDispatcher::deleteEmptyGroups()
{
    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        if (it->second->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
