#pragma once

#include "engine/core/Acceleration.h"
#include "engine/core/Event.h"

namespace engine {

// Carries a copy of one accelerometer sample.
class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acceleration);
    ~EventAcceleration() override;

    const Acceleration& getAcceleration() const { return _acc; }
    Acceleration* getAccelerationPointer() { return &_acc; }

private:
    Acceleration _acc;
};

} // namespace engine
