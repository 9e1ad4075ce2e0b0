/*
 * Feeds hand-made SDL events to an SdlInput and compares the strings collected by a recording
 * keyboard handler with the exact calls expected, in order. Most cases pass events straight to
 * handle(); one goes through SDL's own queue and handlePendingEvents(), because it is about text
 * still waiting there. Typing counts only after setTextInputActive(true), so a test that wants
 * text delivered has to switch it on first. The last test leaves SdlInput out and drives a
 * GLSurface subclass, checking the notifications sent when the keyboard opens and closes.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostkit/GLSurface.h"
#include "hostkit/KeyboardHandler.h"
#include "hostkit/SdlInput.h"
#include "tests/support/SdlEvents.h"

namespace {

using Notification = hostkit::KeyboardHandler::Notification;
using testsupport::sdlKey;
using testsupport::sdlText;
using testsupport::sdlWindowEvent;

// Records every call as "insert <text>", "delete", "back down|up" or the
// notification's name with its end frame's size.
class KeyboardRecorder : public hostkit::KeyboardHandler {
public:
    void insertText(const char* text, size_t length) override
    {
        // The given length decides where the text ends, so text that fills SDL's buffer with no
        // terminating zero is still recorded whole.
        calls.push_back("insert " + std::string(text, length));
    }
    void deleteBackward() override { calls.push_back("delete"); }
    void keyboardNotification(Notification notification, const Frames& frames) override
    {
        // Indexed by the enumerator's integer value: the names must keep the order of
        // Notification, and a fifth enumerator without a name here would index past the array.
        static const char* const kNames[] = {"willShow", "didShow", "willHide", "didHide"};
        calls.push_back(std::string(kNames[static_cast<int>(notification)]) + " "
            + std::to_string(static_cast<int>(frames.end.width)) + "x"
            + std::to_string(static_cast<int>(frames.end.height)));
    }
    void backKey(bool pressed) override { calls.push_back(pressed ? "back down" : "back up"); }

    std::vector<std::string> calls;
};

// A surface without GL: only its keyboard side is used.
class KeyboardOnlySurface : public hostkit::GLSurface {
public:
    bool makeCurrent() override { return true; }
    unsigned int framebuffer() const override { return 0; }
    int width() const override { return 850; }
    int height() const override { return 510; }
    bool isHeadless() const override { return true; }
    // Each value passed to applyTextInputActive(), in order. It shows which requests became a
    // change, not how many requests were made.
    std::vector<bool> applied;

protected:
    void doPresent() override {}
    void applyTextInputActive(bool active) override { applied.push_back(active); }
};

class KeyboardInputTest : public ::testing::Test {
protected:
    void SetUp() override { input.setKeyboardHandler(&recorder); }
    // Runs while both members are alive; recorder is declared after input and so is destroyed
    // before it. SDL's text-input state belongs to the process, so leaving it on could reach the
    // next test.
    void TearDown() override { input.setTextInputActive(false); }

    hostkit::SdlInput input;
    KeyboardRecorder recorder;
};

TEST_F(KeyboardInputTest, TypingReachesTheHandlerOnlyWhileTextInputIsOn)
{
    // Ten events that should make six calls: two texts (the second is one character of two bytes),
    // a delete for Backspace and one for its repeat, and a newline each for Return and keypad
    // Enter. The repeated Return, its release, the A key and Tab add nothing; a letter is inserted
    // by its text event, so its key press must not insert it again.
    const std::vector<SDL_Event> typing = {sdlText("a"), sdlText("\xC3\xA9"), sdlKey(true, SDLK_BACKSPACE),
        sdlKey(true, SDLK_BACKSPACE, 1), sdlKey(true, SDLK_RETURN), sdlKey(true, SDLK_RETURN, 1),
        sdlKey(false, SDLK_RETURN), sdlKey(true, SDLK_KP_ENTER), sdlKey(true, SDLK_a), sdlKey(true, SDLK_TAB)};
    for (const SDL_Event& event : typing) {
        input.handle(event);
    }
    EXPECT_TRUE(recorder.calls.empty());

    input.setTextInputActive(true);
    for (const SDL_Event& event : typing) {
        input.handle(event);
    }
    // A held Backspace repeats; a held Return ends editing once.
    EXPECT_EQ(recorder.calls,
        (std::vector<std::string>{"insert a", "insert \xC3\xA9", "delete", "delete", "insert \n", "insert \n"}));
}

TEST_F(KeyboardInputTest, TextFillingSdlsWholeBufferIsDeliveredWhole)
{
    input.setTextInputActive(true);
    SDL_Event full{};
    full.type = SDL_TEXTINPUT;
    // A reader that looked for a zero would run on past the array, so the length has to be bounded
    // by the array's size.
    std::fill(std::begin(full.text.text), std::end(full.text.text), 'x'); // no terminating zero
    input.handle(full);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0], "insert " + std::string(sizeof(full.text.text), 'x'));
}

TEST_F(KeyboardInputTest, EscapeIsTheBackKeyPressedAndReleasedOnce)
{
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<std::string> expected;
    };
    // Every expected list has as many downs as ups. A release with no press before it gives
    // nothing, and where both a focus loss and a key-up follow the press, there is still one "back
    // up". The minimised case sends no key-up at all, yet the key must not stay down.
    const std::vector<Case> cases = {
        {"press, repeat, release",
            {sdlKey(true, SDLK_ESCAPE), sdlKey(true, SDLK_ESCAPE, 1), sdlKey(false, SDLK_ESCAPE)},
            {"back down", "back up"}},
        {"release of a press elsewhere", {sdlKey(false, SDLK_ESCAPE)}, {}},
        {"focus lost while held",
            {sdlKey(true, SDLK_ESCAPE), sdlWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), sdlKey(false, SDLK_ESCAPE)},
            {"back down", "back up"}},
        {"minimised while held", {sdlKey(true, SDLK_ESCAPE), sdlWindowEvent(SDL_WINDOWEVENT_MINIMIZED)},
            {"back down", "back up"}},
        {"while typing", {sdlText("a"), sdlKey(true, SDLK_ESCAPE), sdlKey(false, SDLK_ESCAPE)},
            {"insert a", "back down", "back up"}},
    };
    for (const Case& c : cases) {
        // A new input and recorder for each case, so a key or window state left by one cannot
        // change the next.
        hostkit::SdlInput fresh;
        KeyboardRecorder record;
        fresh.setKeyboardHandler(&record);
        fresh.setTextInputActive(true);
        for (const SDL_Event& event : c.events) {
            fresh.handle(event);
        }
        fresh.setTextInputActive(false);
        EXPECT_EQ(record.calls, c.expected) << c.name;
        EXPECT_FALSE(fresh.isBackKeyDown()) << c.name;
    }
}

TEST_F(KeyboardInputTest, StoppedTextInputDropsTextInSdlsQueue)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // The queue is shared by the whole process; emptying it leaves handlePendingEvents() with just
    // the events pushed below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    input.setTextInputActive(true);
    EXPECT_TRUE(SDL_IsTextInputActive());
    SDL_Event typed = sdlText("ab");
    SDL_Event backspace = sdlKey(true, SDLK_BACKSPACE);
    ASSERT_EQ(SDL_PushEvent(&typed), 1);
    ASSERT_EQ(SDL_PushEvent(&backspace), 1);
    EXPECT_TRUE(input.handlePendingEvents());

    SDL_Event late = sdlText("cd"); // typed, but still queued when the keyboard closes
    ASSERT_EQ(SDL_PushEvent(&late), 1);
    // The order matters: "cd" is queued before the keyboard closes and the quit event after.
    // Draining up to the quit would meet "cd" if it were still there, and the final list shows
    // that it never reached the handler.
    input.setTextInputActive(false);
    EXPECT_FALSE(SDL_IsTextInputActive());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_FALSE(input.handlePendingEvents());
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"insert ab", "delete"}));
}

TEST(KeyboardSurfaceTest, OpeningAndClosingTheKeyboardNotifiesAroundTheChange)
{
    KeyboardOnlySurface surface;
    KeyboardRecorder recorder;
    surface.setKeyboardHandler(&recorder);
    surface.setTextInputActive(false); // already closed
    surface.setTextInputActive(true);
    surface.setTextInputActive(true);
    EXPECT_TRUE(surface.isTextInputActive());
    surface.setTextInputActive(false);
    EXPECT_FALSE(surface.isTextInputActive());
    // No on-screen keyboard here: its frames are empty.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"willShow 0x0", "didShow 0x0", "willHide 0x0", "didHide 0x0"}));
    // Four requests but two changes: asking for the state already held neither notifies nor
    // applies anything.
    EXPECT_EQ(surface.applied, (std::vector<bool>{true, false}));
}

} // namespace
