#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"

namespace engine {

class Event;
class Node;

// Receives events from the event dispatcher, which stores it under its listener id.
class EventListener : public Ref {
public:
    enum class Type {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        MOUSE = 4,
        ACCELERATION = 5,
        FOCUS = 6,
        GAME_CONTROLLER = 7,
        CUSTOM = 8,
    };

    using ListenerID = std::string;

    // Ids of event kinds no listener of this engine handles; the dispatcher maps
    // their events to these.
    static const ListenerID MOUSE_LISTENER_ID;
    static const ListenerID FOCUS_LISTENER_ID;
    static const ListenerID CONTROLLER_LISTENER_ID;

    ~EventListener() override;

    // Whether the listener is complete enough to be registered. The base answers
    // whether the event callback is set; kinds call it as EventListener::checkAvailable.
    virtual bool checkAvailable() = 0;
    // A new autoreleased, unregistered listener of the same kind with the same callbacks.
    virtual EventListener* clone() = 0;

    // Calls the event callback when it is set.
    void handleEvent(Event* event) const;
    bool hasEventCallback() const { return static_cast<bool>(_onEvent); }

    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }

    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }
    void setPaused(bool paused) { _paused = paused; }
    bool isPaused() const { return _paused; }
    void setRegistered(bool registered) { _isRegistered = registered; }
    bool isRegistered() const { return _isRegistered; }
    // 0 means scene-graph priority.
    void setFixedPriority(int priority) { _fixedPriority = priority; }
    int getFixedPriority() const { return _fixedPriority; }
    void setAssociatedNode(Node* node) { _node = node; }
    Node* getAssociatedNode() const { return _node; }

protected:
    EventListener();

    // Stores the three values; unregistered, paused and enabled afterwards.
    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

private:
    std::function<void(Event*)> _onEvent;
    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    bool _isRegistered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr; // not retained
    bool _paused = true;
    bool _isEnabled = true;
};

} // namespace engine
