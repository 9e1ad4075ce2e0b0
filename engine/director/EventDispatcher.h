#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/EventListener.h"
#include "engine/core/Ref.h"

namespace engine {

class Event;
class EventCustom;
class EventListenerCustom;
class EventListenerTouchOneByOne;
class EventTouch;
class Node;
class Touch;

// Keeps the registered listeners grouped by listener id and delivers each event to the
// listeners of its kind: fixed priorities below 0, then scene-graph listeners front-most
// node first, then fixed priorities above 0.
//
// Callbacks may add, remove, pause and resume listeners and dispatch further events.
// Listeners added during a dispatch wait until it ends; removed ones only lose their
// registered flag and stay retained in their lists until the outermost dispatch ends, so
// no dispatch ever walks a freed listener or list.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // A disabled dispatcher drops every event. Disabled at construction.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    // Orders the listener by the drawing order of the node; it stays paused while the
    // node is not running. The dispatcher retains the listener, not the node: a node
    // removes its listeners before it goes.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Lower priorities first; 0 is reserved for scene-graph listeners and refused.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A custom listener at fixed priority 1; returns it (owned by the dispatcher).
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
        const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeEventListenersForListenerID(const EventListener::ListenerID& listenerID);
    void removeCustomEventListeners(const std::string& customEventName);
    // Every listener except the engine's own foreground/background/renderer groups.
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // The scene-graph order of the node's (and its subtree's) listeners is recomputed
    // before the next dispatch.
    void markNodeDirty(Node* node);

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    bool hasEventListener(const EventListener::ListenerID& listenerID) const;
    bool isDispatching() const { return _inDispatch > 0; }

private:
    void setTargetListenersPaused(Node* target, bool paused);

    enum DirtyFlag : unsigned int {
        DIRTY_NONE = 0,
        DIRTY_FIXED = 1,
        DIRTY_SCENE_GRAPH = 2,
        DIRTY_ALL = 3,
    };

    // The listeners of one id.
    class ListenerVector {
    public:
        bool empty() const { return _fixedListeners.empty() && _sceneGraphListeners.empty(); }
        size_t size() const { return _fixedListeners.size() + _sceneGraphListeners.size(); }
        void push_back(EventListener* listener);

        std::vector<EventListener*>& getFixedPriorityListeners() { return _fixedListeners; }
        std::vector<EventListener*>& getSceneGraphPriorityListeners() { return _sceneGraphListeners; }
        size_t getGt0Index() const { return _gt0Index; }
        void setGt0Index(size_t index) { _gt0Index = index; }

    private:
        std::vector<EventListener*> _fixedListeners;
        std::vector<EventListener*> _sceneGraphListeners;
        size_t _gt0Index = 0;
    };

    using ListenerStep = std::function<bool(EventListener*)>;

    void addEventListener(EventListener* listener);
    // A listener that is incomplete or already registered is refused (logged).
    bool canRegister(EventListener* listener) const;
    void forceAddEventListener(EventListener* listener);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    void setDirty(const EventListener::ListenerID& listenerID, unsigned int flag);
    void flushDirtyNodes();
    ListenerVector* findListeners(const EventListener::ListenerID& listenerID) const;
    void deleteEmptyGroups();

    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(ListenerVector* listeners);
    void sortEventListenersOfFixedPriority(ListenerVector* listeners);
    void visitTarget(Node* node);
    void numberVisitedNodes();

    void dispatchEventToListeners(ListenerVector* listeners, const ListenerStep& onEvent);
    // Touches go first to the one-by-one listeners, touch by touch, then what none of
    // them swallowed to the all-at-once listeners.
    void dispatchTouchEvent(EventTouch* event);
    // Each touch to the listeners in order until one swallows it; a swallowed touch
    // leaves unswallowed (when given). False when a listener stopped the event.
    bool dispatchTouchesOneByOne(ListenerVector* listeners, EventTouch* event, std::vector<Touch*>* unswallowed);
    // One touch to one listener by the event's phase: a beginning touch is offered, a
    // later one reaches only the listener that claimed it. Whether the listener holds it.
    static bool deliverTouch(EventListenerTouchOneByOne* listener, Touch* touch, EventTouch* event);
    static bool beginTouch(EventListenerTouchOneByOne* listener, Touch* touch, EventTouch* event);
    // Ended or cancelled: the callback, then the claim is dropped.
    static void endTouch(EventListenerTouchOneByOne* listener, Touch* touch, EventTouch* event);
    void dispatchTouchesAllAtOnce(ListenerVector* listeners, EventTouch* event, const std::vector<Touch*>& touches);
    void updateListeners(Event* event);
    void cleanUpRemovedListeners();
    bool isDeliverable(EventListener* listener) const;
    void markForRemoval(EventListener* listener);
    void removeQueuedListener(EventListener* listener);

    static EventListener::ListenerID getListenerID(Event* event);

    std::unordered_map<EventListener::ListenerID, std::unique_ptr<ListenerVector>> _listenerMap;
    std::unordered_map<EventListener::ListenerID, unsigned int> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::vector<EventListener*>> _nodeListenersMap;
    std::unordered_map<Node*, int> _nodePriorityMap;
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
    std::vector<EventListener*> _toAddedListeners;
    // Removed during a dispatch: still in their lists (and retained) until it ends.
    std::unordered_set<EventListener*> _toRemovedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
};

} // namespace engine
