/*
 * Drives the path from SDL key and text events through SdlInput to the platform view and on to
 * whichever delegate or layer should get them, and checks what comes out the far end. The fixture
 * wires one SdlInput to the view's keyboard handler. The test doubles append what they receive to
 * a shared log, so a comparison covers order as well as content. Opening or closing the keyboard
 * changes the surface first, and the tests then call followTheSurface() to carry that state over
 * to the input before they send typing.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/EventKeyboard.h"
#include "engine/core/IMEDispatcher.h"
#include "engine/core/IMEDelegate.h"
#include "engine/core/KeyboardNotificationInfo.h"
#include "engine/platform/ios/EngEAGLView.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/text/TextFieldTTF.h"
#include "engine/widgets/TextField.h"
#include "engine/widgets/UICCTextField.h"
#include "hostkit/SdlInput.h"
#include "tests/render/director/DirectorFixture.h"
#include "tests/support/SdlEvents.h"

namespace {

using directortest::DirectorTest;
using Log = std::vector<std::string>;
using testsupport::sdlKey;
using testsupport::sdlText;

std::string rectText(const engine::Rect& r)
{
    return std::to_string(static_cast<int>(r.origin.x)) + "," + std::to_string(static_cast<int>(r.origin.y)) + ","
        + std::to_string(static_cast<int>(r.size.width)) + "," + std::to_string(static_cast<int>(r.size.height));
}

// A text receiver that opens the keyboard when it gets it, as a text field does.
class Receiver : public engine::IMEDelegate {
public:
    explicit Receiver(Log* log)
        : log(log)
    {
    }

    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    // The string is built from pointer and length, so the entry holds exactly the bytes handed
    // over and doesn't rely on a terminator.
    void insertText(const char* text, size_t length) override { log->push_back("insert " + std::string(text, length)); }
    void deleteBackward() override { log->push_back("delete"); }
    void keyboardWillShow(engine::KeyboardNotificationInfo& info) override { note("willShow", info); }
    void keyboardDidShow(engine::KeyboardNotificationInfo& info) override { note("didShow", info); }
    void keyboardWillHide(engine::KeyboardNotificationInfo& info) override { note("willHide", info); }
    void keyboardDidHide(engine::KeyboardNotificationInfo& info) override { note("didHide", info); }

    // Borrowed, not owned: the log has to outlive the receiver. The tests pass the fixture's log
    // to a receiver local to the test body, which goes first.
    Log* log;

private:
    void note(const char* what, const engine::KeyboardNotificationInfo& info)
    {
        log->push_back(std::string(what) + " " + rectText(info.begin) + " " + rectText(info.end));
    }
};

// Logs key codes as plain numbers, so a test compares the numeric value of the code and not just
// the name of an enumerator.
class BackKeyLayer : public engine::Layer {
public:
    explicit BackKeyLayer(Log* log)
        : _log(log)
    {
    }
    void onKeyPressed(engine::EventKeyboard::KeyCode code, engine::Event*) override
    {
        _log->push_back("pressed " + std::to_string(static_cast<int>(code)));
    }
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event*) override
    {
        _log->push_back("released " + std::to_string(static_cast<int>(code)));
    }

private:
    Log* _log;
};

class KeyboardInputTest : public DirectorTest {
protected:
    // The base fixture comes first because view() is needed to hand the input its keyboard
    // handler.
    void SetUp() override
    {
        DirectorTest::SetUp();
        input.setKeyboardHandler(view()->getEAGLView());
    }
    void TearDown() override
    {
        // Text input is switched off while the base fixture is still up, since the input was given
        // a handler that belongs to its view.
        input.setTextInputActive(false);
        DirectorTest::TearDown();
    }
    // What the window does when the view opens or closes the keyboard.
    void followTheSurface() { input.setTextInputActive(surface()->isTextInputActive()); }

    hostkit::SdlInput input;
    // Shared by the receivers and layers of one test. Tests clear it after their preparations, so
    // that the final comparison covers just the step under test.
    Log log;
};

TEST_F(KeyboardInputTest, TheOpenKeyboardSendsTypedTextToTheOwnerOfTheIME)
{
    Receiver receiver(&log);
    ASSERT_TRUE(receiver.attachWithIME());
    // None of the Receiver's overrides opens the keyboard, so the test does it here. In the next
    // test attaching a TextFieldTTF is enough.
    view()->setIMEKeyboardState(true);
    followTheSurface();
    EXPECT_TRUE(view()->getEAGLView()->isFirstResponder());
    EXPECT_TRUE(view()->getEAGLView()->isKeyboardShown());
    // Two bytes of UTF-8 that form one character; they must arrive as a single insert and not as
    // two.
    input.handle(sdlText("\xC3\xA9"));
    input.handle(sdlKey(true, SDLK_BACKSPACE));
    input.handle(sdlKey(true, SDLK_RETURN));
    view()->setIMEKeyboardState(false);
    followTheSurface();
    input.handle(sdlText("x")); // closed: dropped
    EXPECT_FALSE(view()->getEAGLView()->isKeyboardShown());
    // Return arrives as an inserted "\n" and Backspace as a deletion, while the "x" typed after
    // closing leaves no entry. The rectangles are zero because no keyboard frames were supplied.
    EXPECT_EQ(log,
        (Log{"willShow 0,0,0,0 0,0,0,0", "didShow 0,0,0,0 0,0,0,0", "insert \xC3\xA9", "delete", "insert \n",
            "willHide 0,0,0,0 0,0,0,0", "didHide 0,0,0,0 0,0,0,0"}));
}

TEST_F(KeyboardInputTest, ATextFieldIsTypedIntoUntilReturn)
{
    engine::TextFieldTTF* field = engine::TextFieldTTF::create("name", "", 20);
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(surface()->isTextInputActive());
    followTheSurface();
    input.handle(sdlText("ab"));
    input.handle(sdlText("\xC3\xA9"));
    // Backspace has to take away the whole two-byte character: "ab" plus two bytes goes back to
    // "ab". Removing one byte would leave a stray \xC3 and fail the comparison below.
    input.handle(sdlKey(true, SDLK_BACKSPACE));
    // For a text field Return ends the input: the string gains no newline, and the surface's text
    // input closes without the test asking for it.
    input.handle(sdlKey(true, SDLK_RETURN));
    EXPECT_EQ(field->getString(), "ab");
    EXPECT_FALSE(surface()->isTextInputActive());
    EXPECT_FALSE(view()->getEAGLView()->isKeyboardShown());
}

// A field that holds the keyboard goes without giving it back first (its screen dropped
// it, it never entered a scene): the keyboard closes with it, and the next field's keyboard
// opens with its notifications and gets the typing.
TEST_F(KeyboardInputTest, AFieldDestroyedWithTheKeyboardClosesIt)
{
    const struct {
        const char* name;
        std::function<engine::Ref*()> make; // holds the keyboard; one reference, the caller's
    } cases[] = {
        {"a bare text field",
            [] {
                // Made with new, so the one reference belongs to the caller and the release() in
                // the loop destroys the field at that moment.
                auto* field = new engine::TextFieldTTF();
                field->initWithPlaceHolder("name", "", 20);
                // ASSERT_TRUE leaves its function with a plain return, which a lambda returning a
                // pointer can't have, so this check is an EXPECT.
                EXPECT_TRUE(field->attachWithIME());
                return field;
            }},
        {"a text field widget outside any scene",
            [] {
                auto* field = new engine::ui::TextField();
                field->init();
                field->attachWithIME();
                // The widget is asked to attach, but its inner renderer is what ends up holding
                // the keyboard.
                EXPECT_TRUE(field->getTextFieldRenderer()->isAttachedWithIME());
                return field;
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This receiver is never attached; it still hears the show and hide notifications, which
        // is how the test watches a keyboard owned by another delegate.
        Receiver receiver(&log);
        engine::Ref* gone = c.make();
        followTheSurface();
        // Drops the notifications from opening the keyboard, leaving the log to the destruction
        // alone.
        log.clear();
        gone->release();
        followTheSurface();
        EXPECT_FALSE(surface()->isTextInputActive());
        EXPECT_FALSE(engine::IMEDispatcher::sharedDispatcher()->isAnyDelegateAttachedWithIME());
        EXPECT_EQ(log, (Log{"willHide 0,0,0,0 0,0,0,0", "didHide 0,0,0,0 0,0,0,0"}));

        log.clear();
        engine::TextFieldTTF* next = engine::TextFieldTTF::create("next", "", 20);
        ASSERT_TRUE(next->attachWithIME());
        followTheSurface();
        input.handle(sdlText("ok"));
        // No "insert ok" appears here: the typing went to the attached field, while the
        // notifications reached the receiver too.
        EXPECT_EQ(log, (Log{"willShow 0,0,0,0 0,0,0,0", "didShow 0,0,0,0 0,0,0,0"}));
        EXPECT_EQ(next->getString(), "ok");
        // Gives the keyboard back so that the next case starts with it closed.
        next->detachWithIME();
        followTheSurface();
    }
}

TEST_F(KeyboardInputTest, EscapeReachesTheSceneAsTheBackKey)
{
    engine::Scene* scene = engine::Scene::create();
    auto* layer = new BackKeyLayer(&log);
    layer->init();
    layer->autorelease();
    scene->addChild(layer);
    director()->runWithScene(scene);
    tick();
    tick();
    layer->setKeyboardEnabled(true);
    input.handle(sdlKey(true, SDLK_ESCAPE));
    input.handle(sdlKey(false, SDLK_ESCAPE));
    // Escape must come through as key code 6, once for the press and once for the release.
    EXPECT_EQ(log, (Log{"pressed 6", "released 6"}));
}

TEST_F(KeyboardInputTest, KeyboardFramesBecomeDesignUnits)
{
    struct Case {
        const char* name;
        float designWidth;
        float designHeight;
        engine::ResolutionPolicy policy;
        const char* begin;
        const char* end;
    };
    // A keyboard 100 points high along the bottom of the 850 x 510 window.
    const std::vector<Case> cases = {
        {"exact fit", 850, 510, engine::ResolutionPolicy::EXACT_FIT, "0,0,850,100", "0,0,850,100"},
        {"half the design size", 425, 255, engine::ResolutionPolicy::EXACT_FIT, "0,0,425,50", "0,0,425,50"},
        // Viewport from y -45: the keyboard reaches down to its edge.
        {"viewport below the window", 850, 600, engine::ResolutionPolicy::NO_BORDER, "0,-45,850,145", "0,0,850,145"},
    };
    // The frames count y downward from the window's top: 410 + 100 = 510 puts the keyboard on the
    // bottom edge, which is y 0 in design units. Halving the design size halves the height to 50.
    // With NO_BORDER the scale is max(850/850, 510/600) = 1 and the viewport starts at (510 - 600)
    // / 2 = -45, so the keyboard's top lies at design height 100 + 45 = 145.
    hostkit::KeyboardHandler::Frames frames;
    frames.begin = {0, 410, 850, 100};
    frames.end = {0, 410, 850, 100};
    frames.duration = 0.25f;
    for (const Case& c : cases) {
        // The conversion depends on the current design resolution, so this has to be set before
        // each call.
        view()->setDesignResolutionSize(c.designWidth, c.designHeight, c.policy);
        const engine::KeyboardNotificationInfo info = view()->getEAGLView()->convertKeyboardFrames(frames);
        EXPECT_EQ(rectText(info.begin), c.begin) << c.name;
        EXPECT_EQ(rectText(info.end), c.end) << c.name;
        EXPECT_FLOAT_EQ(info.duration, 0.25f) << c.name;
    }
}

TEST_F(KeyboardInputTest, AViewThatGoesClosesItsKeyboard)
{
    Receiver receiver(&log);
    view()->setIMEKeyboardState(true);
    log.clear();
    // Ending the view with the keyboard open must send the hide pair and also detach the view from
    // the surface, which would otherwise keep a handler that is gone.
    view()->end();
    EXPECT_EQ(log, (Log{"willHide 0,0,0,0 0,0,0,0", "didHide 0,0,0,0 0,0,0,0"}));
    EXPECT_FALSE(surface()->isTextInputActive());
    EXPECT_EQ(surface()->keyboardHandler(), nullptr);
}

} // namespace
