/*
 * Sends hand-made SDL events to SdlInput::handle() and compares the touch and life-cycle calls
 * that come out. One Recorder serves as both handlers and keeps a single list, so the order
 * between a cancelled touch and going to the background is checked too. Sizes must be set before
 * any touch, because positions are reported in drawable pixels: mouse coordinates are scaled from
 * window units, finger coordinates from fractions of the window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostkit/LifecycleHandler.h"
#include "hostkit/SdlInput.h"
#include "hostkit/TouchHandler.h"
#include "tests/support/SdlEvents.h"

namespace {

using testsupport::sdlWindowEvent;

// Records every call as "phase id x y" or the life-cycle name.
class Recorder : public hostkit::TouchHandler, public hostkit::LifecycleHandler {
public:
    void touchesBegan(const std::vector<hostkit::PlatformTouch>& t) override { add("began", t); }
    void touchesMoved(const std::vector<hostkit::PlatformTouch>& t) override { add("moved", t); }
    void touchesEnded(const std::vector<hostkit::PlatformTouch>& t) override { add("ended", t); }
    void touchesCancelled(const std::vector<hostkit::PlatformTouch>& t) override { add("cancelled", t); }
    void didEnterBackground() override { calls.push_back("background"); }
    void willEnterForeground() override { calls.push_back("foreground"); }

    std::vector<std::string> calls;

private:
    void add(const char* phase, const std::vector<hostkit::PlatformTouch>& touches)
    {
        // On failure this leaves add() alone, before touches[0] is read from a possibly empty
        // list; the call goes unrecorded and the test carries on.
        ASSERT_EQ(touches.size(), 1u);
        calls.push_back(std::string(phase) + " " + std::to_string(touches[0].id) + " "
            + std::to_string(static_cast<int>(touches[0].x)) + " " + std::to_string(static_cast<int>(touches[0].y)));
    }
};

// The last parameter tells a real mouse from the mouse events SDL makes out of touches, which
// carry SDL_TOUCH_MOUSEID.
SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The button mask stays zero, so a drag has to be recognised from the earlier press, not from the
// motion event.
SDL_Event mouseMotion(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// x and y are fractions from 0 to 1, as SDL reports fingers, not pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        input.setTouchHandler(&recorder);
        input.setLifecycleHandler(&recorder);
        input.setSizes(850, 510, 1700, 1020); // a window of scale 2
    }
    hostkit::SdlInput input;
    Recorder recorder;
};

TEST_F(SdlInputTest, MouseIsOneTouchInDrawablePixels)
{
    input.handle(mouseMotion(1, 1)); // no button: no touch
    input.handle(mouseButton(true, 10, 20));
    input.handle(mouseMotion(15, 25));
    input.handle(mouseButton(true, 0, 0, SDL_BUTTON_RIGHT)); // other buttons are ignored
    input.handle(mouseButton(false, 16, 26));
    input.handle(mouseMotion(30, 30));
    // Positions are doubled: the press at 10,20 arrives as 20 40 and the lift at 16,26 as 32 52.
    // Neither motion outside the press leaves a call, and the mouse has the id -1.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began -1 20 40", "moved -1 30 50", "ended -1 32 52"}));
    EXPECT_FALSE(input.hasLiveTouch());
}

TEST_F(SdlInputTest, OnlyTheFirstFingerIsFollowed)
{
    input.handle(finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f));
    input.handle(finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f)); // second finger: ignored
    input.handle(finger(SDL_FINGERMOTION, 5, 0.2f, 0.2f));
    input.handle(mouseButton(true, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)); // SDL's copy of the finger
    input.handle(finger(SDL_FINGERMOTION, 4, 0.25f, 0.5f));
    input.handle(finger(SDL_FINGERUP, 5, 0.2f, 0.2f));
    input.handle(finger(SDL_FINGERUP, 4, 0.25f, 0.5f));
    input.handle(finger(SDL_FINGERDOWN, 5, 0.0f, 1.0f)); // now the other finger may begin
    // Fractions are multiplied by the drawable size: 0.5 * 1700 = 850, 0.25 * 1700 = 425 and 1.0 *
    // 1020 = 1020. The followed finger's fractions are exact in binary, so the recorder's cut to
    // whole numbers loses nothing. Lifting finger 5 early must not end the touch of finger 4.
    EXPECT_EQ(recorder.calls,
        (std::vector<std::string>{"began 4 850 510", "moved 4 425 510", "ended 4 425 510", "began 5 0 1020"}));
}

TEST_F(SdlInputTest, LosingTheWindowCancelsTheLiveTouch)
{
    struct Case {
        Uint8 event;
        std::vector<std::string> expected;
    };
    // The cancel carries the last known position, 10 * 2 = 20, and not that of the later lift,
    // which would be 24. When minimised, the touch is cancelled before the background call.
    const std::vector<Case> cases = {
        {SDL_WINDOWEVENT_FOCUS_LOST, {"began -1 20 20", "cancelled -1 20 20"}},
        {SDL_WINDOWEVENT_LEAVE, {"began -1 20 20", "cancelled -1 20 20"}},
        {SDL_WINDOWEVENT_MINIMIZED, {"began -1 20 20", "cancelled -1 20 20", "background"}},
    };
    for (const Case& c : cases) {
        // The window events change state that lasts, such as being in the background, so each case
        // starts with a new input.
        hostkit::SdlInput fresh;
        Recorder record;
        fresh.setTouchHandler(&record);
        fresh.setLifecycleHandler(&record);
        fresh.setSizes(850, 510, 1700, 1020);
        fresh.handle(mouseButton(true, 10, 10));
        fresh.handle(sdlWindowEvent(c.event));
        fresh.handle(mouseButton(false, 12, 12)); // the lift after the cancel is dropped
        EXPECT_EQ(record.calls, c.expected) << int(c.event);
        EXPECT_FALSE(fresh.hasLiveTouch());
    }
}

TEST_F(SdlInputTest, MinimiseAndRestoreAreBackgroundAndForegroundOnce)
{
    input.handle(sdlWindowEvent(SDL_WINDOWEVENT_RESTORED)); // already in the foreground
    input.handle(sdlWindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    // Hiding a minimised window is no second step into the background, just as SHOWN after
    // RESTORED is no second return; four events after the first make two calls.
    input.handle(sdlWindowEvent(SDL_WINDOWEVENT_HIDDEN));
    EXPECT_TRUE(input.isInBackground());
    input.handle(sdlWindowEvent(SDL_WINDOWEVENT_RESTORED));
    input.handle(sdlWindowEvent(SDL_WINDOWEVENT_SHOWN));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"background", "foreground"}));
}

TEST_F(SdlInputTest, QuitEndsTheLoopAndCancelsTheTouch)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(input.handle(mouseButton(true, 5, 5)));
    // A false result is the signal to leave the event loop. The touch still down is cancelled on
    // the way, at 5 * 2 = 10, so the handler is not left with a touch that never finishes.
    EXPECT_FALSE(input.handle(quit));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began -1 10 10", "cancelled -1 10 10"}));
}

} // namespace
