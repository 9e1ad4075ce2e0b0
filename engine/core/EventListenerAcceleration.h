#pragma once

#include <functional>

#include "engine/core/EventListener.h"

namespace engine {

class Acceleration;

// Receives accelerometer samples.
class EventListenerAcceleration : public EventListener {
public:
    static const ListenerID LISTENER_ID;

    using AccelerationCallback = std::function<void(Acceleration*, Event*)>;

    static EventListenerAcceleration* create(const AccelerationCallback& callback);

    EventListenerAcceleration();
    ~EventListenerAcceleration() override;
    bool init(const AccelerationCallback& callback);

    // Always available; a listener without a callback ignores every sample.
    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

    AccelerationCallback onAcceleration;

private:
    void onEvent(Event* event) const;
};

} // namespace engine
