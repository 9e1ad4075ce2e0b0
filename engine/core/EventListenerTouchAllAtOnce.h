#pragma once

#include <functional>
#include <vector>

#include "engine/core/EventListener.h"

namespace engine {

class Touch;

// Receives every touch of a phase in one call.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const ListenerID LISTENER_ID;

    using ccTouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    static EventListenerTouchAllAtOnce* create();

    EventListenerTouchAllAtOnce();
    ~EventListenerTouchAllAtOnce() override;
    bool init();

    // Available once any of the four callbacks is set.
    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    ccTouchesCallback onTouchesBegan;
    ccTouchesCallback onTouchesMoved;
    ccTouchesCallback onTouchesEnded;
    ccTouchesCallback onTouchesCancelled;
};

} // namespace engine
