#pragma once

#include <functional>
#include <string>

#include "engine/core/EventListener.h"

namespace engine {

class EventCustom;

// Receives the custom events of one name; the name is its listener id.
class EventListenerCustom : public EventListener {
public:
    using CustomCallback = std::function<void(EventCustom*)>;

    static EventListenerCustom* create(const std::string& eventName, const CustomCallback& callback);

    EventListenerCustom();
    ~EventListenerCustom() override;
    bool init(const ListenerID& listenerID, const CustomCallback& callback);

    // Available when the callback is set.
    bool checkAvailable() override;
    EventListenerCustom* clone() override;

    CustomCallback onCustomEvent;

private:
    void onEvent(Event* event) const;
};

} // namespace engine
