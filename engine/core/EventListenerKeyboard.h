/*
 * Declares a keyboard listener whose two public callbacks are assigned directly after create.
 * Either may stay empty: events of that kind are then dropped, while the other kind is still
 * delivered.
 */
#pragma once

#include <functional>

#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListener.h"

namespace engine {

// Receives key presses and releases.
class EventListenerKeyboard : public EventListener {
public:
    static const ListenerID LISTENER_ID;

    using KeyCallback = std::function<void(EventKeyboard::KeyCode, Event*)>;

    static EventListenerKeyboard* create();

    EventListenerKeyboard();
    ~EventListenerKeyboard() override;
    bool init();

    // Available once either callback is set.
    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    KeyCallback onKeyPressed;
    KeyCallback onKeyReleased;

private:
    void onKeyboardEvent(Event* event) const;
};

} // namespace engine
