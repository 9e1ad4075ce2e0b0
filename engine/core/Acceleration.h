#pragma once

#include "engine/core/Ref.h"

namespace engine {

// One accelerometer sample: x, y, z in units of g, timestamp in seconds.
class Acceleration : public Ref {
public:
    Acceleration();
    Acceleration(double xValue, double yValue, double zValue, double timestampValue);
    ~Acceleration() override;

    void setValues(const Acceleration& other);

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

} // namespace engine
