/*
 * Keeps one shared object that turns raw motion samples into acceleration events matching the way
 * the interface is turned. A sample's x and y are swapped or negated by orientation, stored as the
 * last acceleration, and then sent synchronously through the Director's event dispatcher. The
 * enabled flag and the interval are only stored here; dispatching consults neither.
 */
#include "engine/platform/ios/EngAccelerometerDispatcher.h"

#include "engine/core/EventAcceleration.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"

namespace engine {

namespace {

EngAccelerometerDispatcher* s_sharedDispatcher = nullptr;

} // namespace

EngAccelerometerDispatcher* EngAccelerometerDispatcher::sharedAccelerometerDispather()
{
    if (s_sharedDispatcher == nullptr) {
        s_sharedDispatcher = new EngAccelerometerDispatcher();
    }
    return s_sharedDispatcher;
}

void EngAccelerometerDispatcher::destroyInstance()
{
    delete s_sharedDispatcher;
    s_sharedDispatcher = nullptr;
}

void EngAccelerometerDispatcher::setAccelerometerEnabled(bool isEnabled)
{
    _enabled = isEnabled;
}

void EngAccelerometerDispatcher::setAccelerometerInterval(double interval)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(interval > 0.0)) {
        log("Device::setAccelerometerInterval: interval %g is not above 0; kept %g", interval, _interval);
        return;
    }
    _interval = interval;
}

void EngAccelerometerDispatcher::accelerometer(const AccelerometerSample& sample, InterfaceOrientation orientation)
{
    double x = sample.x;
    double y = sample.y;
    switch (orientation) {
    case InterfaceOrientation::PORTRAIT:
        break;
    case InterfaceOrientation::PORTRAIT_UPSIDE_DOWN:
        x = -sample.y;
        y = -sample.x;
        break;
    // A quarter turn: a sample of x 0.5, y -1 becomes x 1, y 0.5.
    case InterfaceOrientation::LANDSCAPE_RIGHT:
        x = -sample.y;
        y = sample.x;
        break;
    // The opposite quarter turn: the same sample of x 0.5, y -1 becomes x -1, y -0.5.
    case InterfaceOrientation::LANDSCAPE_LEFT:
        x = sample.y;
        y = -sample.x;
        break;
    default:
        log("EngAccelerometerDispatcher: unknown orientation %d; the sample is passed on unturned",
            static_cast<int>(orientation));
        break;
    }
    // Stored before the dispatch, so a listener that calls lastAcceleration sees the sample it is
    // being told about.
    _acceleration.x = x;
    _acceleration.y = y;
    _acceleration.z = sample.z;
    _acceleration.timestamp = sample.timestamp;
    EventAcceleration event(_acceleration);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

} // namespace engine
