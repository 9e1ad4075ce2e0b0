/*
 * Feeds raw samples to the accelerometer dispatcher and checks what a listener receives. A sample
 * is turned to the given interface orientation, stored as the last acceleration and sent as an
 * event, which reaches the listener before accelerometer() returns. The fixture's listener copies
 * it into received and counts it in calls.
 */
#include <gtest/gtest.h>

#include "engine/core/Acceleration.h"
#include "engine/core/EventListenerAcceleration.h"
#include "engine/platform/Device.h"
#include "engine/platform/ios/EngAccelerometerDispatcher.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::EngAccelerometerDispatcher;
using engine::InterfaceOrientation;

class AccelerometerDispatchTest : public testsupport::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        auto* listener =
            engine::EventListenerAcceleration::create([this](engine::Acceleration* acceleration, engine::Event*) {
                received.setValues(*acceleration);
                ++calls;
            });
        dispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override
    {
        // The dispatcher is a singleton that remembers its last sample, so it is destroyed to keep
        // tests apart.
        EngAccelerometerDispatcher::destroyInstance();
        SceneFixture::TearDown();
    }

    engine::Acceleration received;
    int calls = 0;
};

TEST_F(AccelerometerDispatchTest, SamplesAreTurnedToTheInterfaceOrientation)
{
    struct Case {
        InterfaceOrientation orientation;
        double x;
        double y;
    };
    // The sample's x and y differ in size, so swapped axes show as well as changed signs.
    // LANDSCAPE_RIGHT gives (-y, x): (0.5, 0.2) becomes (-0.2, 0.5); LANDSCAPE_LEFT gives (y, -x).
    const Case cases[] = {
        {InterfaceOrientation::PORTRAIT, 0.5, 0.2},
        {InterfaceOrientation::PORTRAIT_UPSIDE_DOWN, -0.2, -0.5},
        {InterfaceOrientation::LANDSCAPE_RIGHT, -0.2, 0.5},
        {InterfaceOrientation::LANDSCAPE_LEFT, 0.2, -0.5},
    };
    EngAccelerometerDispatcher* accelerometer = EngAccelerometerDispatcher::sharedAccelerometerDispather();
    for (const Case& c : cases) {
        accelerometer->accelerometer({0.5, 0.2, -0.9, 12.5}, c.orientation);
        EXPECT_DOUBLE_EQ(received.x, c.x) << static_cast<int>(c.orientation);
        EXPECT_DOUBLE_EQ(received.y, c.y) << static_cast<int>(c.orientation);
        EXPECT_DOUBLE_EQ(received.z, -0.9);
        EXPECT_DOUBLE_EQ(received.timestamp, 12.5);
        EXPECT_DOUBLE_EQ(accelerometer->lastAcceleration().x, c.x);
    }
    EXPECT_EQ(calls, 4);
}

TEST_F(AccelerometerDispatchTest, AnUnknownOrientationPassesTheSampleOnUnturned)
{
    testsupport::LogCapture log;
    // 0 is none of the known orientations; the sample must still arrive, with a log message.
    EngAccelerometerDispatcher::sharedAccelerometerDispather()->accelerometer({0.5, 0.2, -0.9, 1.0},
        static_cast<InterfaceOrientation>(0));
    EXPECT_DOUBLE_EQ(received.x, 0.5);
    EXPECT_DOUBLE_EQ(received.y, 0.2);
    EXPECT_TRUE(log.contains("unknown orientation 0"));
}

TEST_F(AccelerometerDispatchTest, TheSwitchAndIntervalAreKeptAndNoSampleComesOfThem)
{
    engine::Device::setAccelerometerEnabled(true);
    engine::Device::setAccelerometerInterval(0.1f);
    {
        testsupport::LogCapture log;
        // An interval not above 0 is logged and refused, so the 0.1 set before must survive.
        engine::Device::setAccelerometerInterval(-1.0f);
        EXPECT_TRUE(log.contains("interval -1 is not above 0"));
    }
    EXPECT_TRUE(engine::Device::isAccelerometerEnabled());
    EXPECT_FLOAT_EQ(engine::Device::getAccelerometerInterval(), 0.1f);
    EXPECT_EQ(calls, 0);
}

} // namespace
