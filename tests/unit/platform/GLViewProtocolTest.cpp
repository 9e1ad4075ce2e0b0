/*
 * Checks how a view maps a frame to a design resolution and how platform fingers become touch
 * events, without a window. Each test drives a view with no platform behind it, and a listener on
 * the director's dispatcher records what arrives, so the assertions read either the view's getters
 * or that record. Touch slots and the director are reached through static functions and outlive
 * any one view, which is why they are reset around each test. A frame size is set before touches
 * are sent.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/core/EventTouch.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Touch.h"
#include "engine/platform/GLViewProtocol.h"

namespace engine {
// For readable comparisons in this test.
inline bool operator==(const Size& a, const Size& b)
{
    // Exact comparison without tolerance, so it suits whole-number sizes; scaled values are
    // compared with EXPECT_NEAR instead.
    return a.width == b.width && a.height == b.height;
}
// Declared in namespace engine so that argument-dependent lookup finds it when gtest prints a
// failed comparison.
inline std::ostream& operator<<(std::ostream& out, const Size& s)
{
    return out << s.width << "x" << s.height;
}
} // namespace engine

namespace {

// The protocol with the platform half left empty: no GL, no window.
class BareView : public engine::GLViewProtocol {
public:
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// One entry per listener callback, not per finger: ids[i] and points[i] belong to the same touch.
// Values are copied out, so later events cannot alter an earlier record.
struct Dispatched {
    engine::EventTouch::Phase phase;
    std::vector<int> ids;
    std::vector<engine::Vec2> points;
};

class GLViewProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Start from a new director, so listeners added by an earlier test are not carried over.
        engine::Director::destroyInstance();
        engine::GLViewProtocol::resetTouches();
        engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        dispatcher->setEnabled(true);
        auto* listener = engine::EventListenerTouchAllAtOnce::create();
        auto record = [this](engine::EventTouch::Phase phase) {
            // The phase is captured by copy because this inner lambda outlives the call to record
            // that made it.
            return [this, phase](const std::vector<engine::Touch*>& touches, engine::Event*) {
                Dispatched d{phase, {}, {}};
                for (engine::Touch* touch : touches) {
                    d.ids.push_back(touch->getID());
                    d.points.push_back(touch->getLocationInView());
                }
                events.push_back(d);
            };
        };
        listener->onTouchesBegan = record(engine::EventTouch::Phase::BEGAN);
        listener->onTouchesMoved = record(engine::EventTouch::Phase::MOVED);
        listener->onTouchesEnded = record(engine::EventTouch::Phase::ENDED);
        listener->onTouchesCancelled = record(engine::EventTouch::Phase::CANCELLED);
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }

    void TearDown() override
    {
        engine::GLViewProtocol::resetTouches();
        engine::Director::destroyInstance();
    }

    // Sends all the ids in one call, every finger at the same point; the coordinate arrays are
    // sized from ids to match the count passed.
    void begin(std::vector<intptr_t> ids, float x = 0.0f, float y = 0.0f)
    {
        const std::vector<float> xs(ids.size(), x);
        const std::vector<float> ys(ids.size(), y);
        view.handleTouchesBegin(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    void end(std::vector<intptr_t> ids)
    {
        // Fingers lifted through this helper end at (0, 0), so tests that check a final point call
        // the view directly.
        const std::vector<float> zeros(ids.size(), 0.0f);
        view.handleTouchesEnd(static_cast<int>(ids.size()), ids.data(), zeros.data(), zeros.data());
    }

    BareView view;
    std::vector<Dispatched> events;
};

// Inputs and expected results for one policy. The viewport is in frame pixels; design, visible and
// origin are in design units.
struct PolicyCase {
    engine::ResolutionPolicy policy;
    float frameW, frameH;
    float scaleX, scaleY;
    engine::Rect viewport;
    engine::Size design;
    engine::Size visible;
    engine::Vec2 origin;
};

TEST_F(GLViewProtocolTest, DesignResolutionUnderEachPolicy)
{
    using P = engine::ResolutionPolicy;
    // The axis ratios for 1024x768 are 1024/850 = 1.2047 and 768/510 = 1.5059. NO_BORDER takes the
    // larger: 850 * 1.5059 = 1280 wide, so x = (1024 - 1280) / 2 = -128, and 128 / 1.5059 = 85
    // units are hidden on the left. SHOW_ALL takes the smaller, leaving bars of 76.8. FIXED_HEIGHT
    // rounds 1136 / 1.2549 = 905.25 up to 906, which makes the viewport slightly wider than the
    // frame; FIXED_WIDTH likewise rounds 637.5 up to 638.
    const PolicyCase cases[] = {
        {P::EXACT_FIT, 1024, 768, 1.2047f, 1.5059f, {0, 0, 1024, 768}, {850, 510}, {850, 510}, {0, 0}},
        {P::NO_BORDER, 1024, 768, 1.5059f, 1.5059f, {-128, 0, 1280, 768}, {850, 510}, {680, 510}, {85, 0}},
        {P::SHOW_ALL, 1024, 768, 1.2047f, 1.2047f, {0, 76.8f, 1024, 614.4f}, {850, 510}, {850, 510}, {0, 0}},
        {P::FIXED_HEIGHT, 1136, 640, 1.2549f, 1.2549f, {-0.47f, 0, 1136.94f, 640}, {906, 510}, {906, 510}, {0, 0}},
        {P::FIXED_WIDTH, 1024, 768, 1.2047f, 1.2047f, {0, -0.30f, 1024, 768.60f}, {850, 638}, {850, 638}, {0, 0}},
        {P::UNKNOWN, 850, 510, 1, 1, {0, 0, 850, 510}, {850, 510}, {850, 510}, {0, 0}},
    };
    for (const PolicyCase& c : cases) {
        BareView v;
        v.setFrameSize(c.frameW, c.frameH);
        // Until a policy is applied, the design size equals the frame size.
        EXPECT_EQ(v.getDesignResolutionSize(), engine::Size(c.frameW, c.frameH));
        v.setDesignResolutionSize(850, 510, c.policy);
        const int id = static_cast<int>(c.policy);
        EXPECT_NEAR(v.getScaleX(), c.scaleX, 1e-3) << id;
        EXPECT_NEAR(v.getScaleY(), c.scaleY, 1e-3) << id;
        const engine::Rect& r = v.getViewPortRect();
        EXPECT_NEAR(r.origin.x, c.viewport.origin.x, 0.01) << id;
        EXPECT_NEAR(r.origin.y, c.viewport.origin.y, 0.01) << id;
        EXPECT_NEAR(r.size.width, c.viewport.size.width, 0.01) << id;
        EXPECT_NEAR(r.size.height, c.viewport.size.height, 0.01) << id;
        EXPECT_EQ(v.getDesignResolutionSize(), c.design) << id;
        EXPECT_NEAR(v.getVisibleSize().width, c.visible.width, 0.01) << id;
        EXPECT_NEAR(v.getVisibleSize().height, c.visible.height, 0.01) << id;
        EXPECT_NEAR(v.getVisibleOrigin().x, c.origin.x, 0.01) << id;
        EXPECT_NEAR(v.getVisibleOrigin().y, c.origin.y, 0.01) << id;
    }
}

TEST_F(GLViewProtocolTest, ZeroSidesAndEmptyFramesChangeNothing)
{
    view.setFrameSize(1024, 768);
    view.setDesignResolutionSize(850, 510, engine::ResolutionPolicy::SHOW_ALL);
    const float scale = view.getScaleX();
    // Either side being zero rejects the whole call: size, policy and scale must all stay as
    // SHOW_ALL left them.
    view.setDesignResolutionSize(0, 300, engine::ResolutionPolicy::EXACT_FIT);
    view.setDesignResolutionSize(300, 0, engine::ResolutionPolicy::EXACT_FIT);
    EXPECT_EQ(view.getDesignResolutionSize(), engine::Size(850, 510));
    EXPECT_EQ(view.getResolutionPolicy(), engine::ResolutionPolicy::SHOW_ALL);
    EXPECT_FLOAT_EQ(view.getScaleX(), scale);

    BareView empty; // no frame yet: scales stay 1
    empty.setDesignResolutionSize(850, 510, engine::ResolutionPolicy::EXACT_FIT);
    EXPECT_FLOAT_EQ(empty.getScaleX(), 1.0f);
    // The design size is stored even though no scale could be computed from the empty frame.
    EXPECT_EQ(empty.getDesignResolutionSize(), engine::Size(850, 510));
}

TEST_F(GLViewProtocolTest, TouchPointsArriveInDesignUnits)
{
    view.setFrameSize(1024, 768);
    view.setDesignResolutionSize(850, 510, engine::ResolutionPolicy::NO_BORDER);
    begin({42}, 0.0f, 0.0f);
    ASSERT_EQ(events.size(), 1u);
    // Frame pixel 0 lies 128 pixels inside the viewport, which starts at -128: (0 + 128) / 1.5059
    // = 85.
    EXPECT_NEAR(events[0].points[0].x, 85.0f, 0.01);
    EXPECT_NEAR(events[0].points[0].y, 0.0f, 0.01);
}

TEST_F(GLViewProtocolTest, SixFingersGetFiveSlotsAndTheSixthIsIgnored)
{
    // With no design resolution set the scale is 1, so touch points equal frame pixels.
    view.setFrameSize(850, 510);
    begin({11, 12, 13, 14, 15, 16});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, engine::EventTouch::Phase::BEGAN);
    // Touch ids are slot numbers, not the platform's finger ids 11 to 15.
    EXPECT_EQ(events[0].ids, (std::vector<int>{0, 1, 2, 3, 4}));
    // One bit per occupied slot: bits 0 to 4 give 0x1F.
    EXPECT_EQ(engine::GLViewProtocol::getTouchSlotMask(), 0x1Fu);

    const intptr_t sixth[] = {16};
    const float zero[] = {0.0f};
    view.handleTouchesMove(1, sixth, zero, zero);
    end({16});
    EXPECT_EQ(events.size(), 1u); // nothing for a finger without a slot

    end({11, 12, 13, 14, 15});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].phase, engine::EventTouch::Phase::ENDED);
    EXPECT_EQ(engine::GLViewProtocol::getTouchSlotMask(), 0u);
    EXPECT_EQ(engine::GLViewProtocol::getLiveTouchCount(), 0u);
}

TEST_F(GLViewProtocolTest, AFreedSlotIsReusedLowestFirst)
{
    view.setFrameSize(850, 510);
    begin({100}); // A: slot 0
    begin({200}); // B: slot 1
    end({100});
    // Slot 1 is still held by 200, so the lowest free bit is 0.
    begin({300}); // C takes slot 0 again
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3].ids, (std::vector<int>{0}));
    begin({200}); // a repeated begin of a live finger is dropped
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(GLViewProtocolTest, MovesAndEndsOfUnknownFingersDispatchNothing)
{
    view.setFrameSize(850, 510);
    // No finger has begun, so 7 has no slot to look up and each of the three calls is dropped.
    end({7});
    const intptr_t id[] = {7};
    const float xy[] = {1.0f};
    view.handleTouchesMove(1, id, xy, xy);
    view.handleTouchesCancel(1, id, xy, xy);
    EXPECT_TRUE(events.empty());
}

TEST_F(GLViewProtocolTest, MoveKeepsThePreviousAndStartPoints)
{
    view.setFrameSize(850, 510);
    std::vector<engine::Vec2> previous;
    std::vector<engine::Vec2> starts;
    auto* listener = engine::EventListenerTouchAllAtOnce::create();
    // Captures this test's locals by reference, so no move may be dispatched after the body
    // returns.
    listener->onTouchesMoved = [&](const std::vector<engine::Touch*>& touches, engine::Event*) {
        previous.push_back(touches[0]->getPreviousLocationInView());
        starts.push_back(touches[0]->getStartLocationInView());
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 2);
    begin({5}, 10.0f, 20.0f);
    const intptr_t id[] = {5};
    const float x[] = {30.0f};
    const float y[] = {40.0f};
    view.handleTouchesMove(1, id, x, y);
    view.handleTouchesCancel(1, id, x, y);
    // Only the move reaches this listener, while the fixture's own records began, moved and
    // cancelled.
    ASSERT_EQ(previous.size(), 1u);
    EXPECT_EQ(previous[0], engine::Vec2(10, 20));
    // After a single move the previous and start points coincide, both at the begin point.
    EXPECT_EQ(starts[0], engine::Vec2(10, 20));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].phase, engine::EventTouch::Phase::CANCELLED);
    EXPECT_EQ(events[2].points[0], engine::Vec2(30, 40));
    // Cancelling frees the slot just as ending does.
    EXPECT_EQ(engine::GLViewProtocol::getTouchSlotMask(), 0u);
}

} // namespace
