/*
 * Construction and value copying for one accelerometer sample.
 */
#include "engine/core/Acceleration.h"

namespace engine {

Acceleration::Acceleration() = default;

Acceleration::Acceleration(double xValue, double yValue, double zValue, double timestampValue)
    : x(xValue)
    , y(yValue)
    , z(zValue)
    , timestamp(timestampValue)
{
}

Acceleration::~Acceleration() = default;

void Acceleration::setValues(const Acceleration& other)
{
    // Only the sample's four values are taken over; the Ref base of this object is not touched.
    x = other.x;
    y = other.y;
    z = other.z;
    timestamp = other.timestamp;
}

} // namespace engine
