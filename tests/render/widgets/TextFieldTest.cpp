/*
 * Drives text fields as a player would, with taps, typed text and backspaces sent through the
 * shared input dispatcher, and checks the resulting text, mask, cursor, events and pixels. The
 * fixture puts a field at (200, 200) in the running scene and gives it a listener that appends
 * event names to one vector, which the cases compare whole. Input changes the field, the keyboard
 * and the cursor at once, but its events wait for the next scheduler update. A case therefore
 * calls nextFrame() before it reads the log, and clears the log before a new phase.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/IMEDispatcher.h"
#include "engine/core/ObjectFactory.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/TextField.h"
#include "engine/widgets/UICCTextField.h"
#include "tests/render/widgets/WidgetRenderTest.h"

namespace {

using engine::IMEDispatcher;
using engine::Ref;
using engine::Size;
using engine::Vec2;
using engine::ui::TextField;
using EventType = TextField::EventType;
using widgetrender::rgbNear;

const char* eventName(EventType type)
{
    // There is no default label, so a compiler that checks enum switches can point out a new
    // enumerator. A value outside the four falls through to "?".
    switch (type) {
    case EventType::ATTACH_WITH_IME:
        return "ATTACH";
    case EventType::DETACH_WITH_IME:
        return "DETACH";
    case EventType::INSERT_TEXT:
        return "INSERT";
    case EventType::DELETE_BACKWARD:
        return "DELETE";
    }
    return "?";
}

// Logs the events it receives through the old-style selector.
class SelectorTarget : public Ref {
public:
    // The log is borrowed and must outlive this object. Sharing the fixture's vector puts both
    // kinds of listener in one sequence, so their relative order can be compared.
    explicit SelectorTarget(std::vector<std::string>* log)
        : _log(log)
    {
    }
    // The prefix tells these entries from the bare names that the lambda listener writes.
    void onEvent(Ref* /*sender*/, EventType type) { _log->push_back(std::string("selector:") + eventName(type)); }

private:
    std::vector<std::string>* _log;
};

// A field centred at (200, 200) in the running scene, its events logged by name.
class TextFieldTest : public widgetrender::WidgetRenderTest {
protected:
    // Returns its argument so that creation and placing fit in one expression. The listener
    // captures the fixture, and a later addEventListener() on the same field replaces it.
    TextField* place(TextField* field)
    {
        field->setPosition(Vec2(200, 200));
        field->addEventListener([this](Ref*, EventType type) { events.push_back(eventName(type)); });
        scene->addChild(field);
        return field;
    }

    // Advances scheduled work by a sixtieth of a second without drawing anything. Pixels change
    // only after another renderScene().
    void nextFrame() { director->getScheduler()->update(1.0f / 60.0f); }
    static void type(const std::string& text)
    {
        // The length is passed in bytes, so multi-byte UTF-8 text goes through whole.
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
    }
    static void backspace() { IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward(); }
    // The qualified call skips the renderer's own getString() and reads what the label displays:
    // the placeholder or the mask, where getStringValue() gives the real text.
    static std::string shown(TextField* field) { return field->getTextFieldRenderer()->Label::getString(); }
    // True when any field holds the keyboard. It can't say which one, so the case with two fields
    // also looks at their cursors.
    static bool keyboardOpen() { return IMEDispatcher::sharedDispatcher()->isAnyDelegateAttachedWithIME(); }

    std::vector<std::string> events;
};

TEST_F(TextFieldTest, NewFieldShowsThePlaceHolderAndIsMadeByName)
{
    // The cast gives null both for an unknown name and for an object of another type, and the
    // assertion stops the case before the pointer is used.
    auto* field = dynamic_cast<TextField*>(engine::ObjectFactory::getInstance()->createObject("TextField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getDescription(), "TextField");
    EXPECT_FALSE(engine::ObjectFactory::getInstance()->isRegistered("RichText"));
    EXPECT_EQ(shown(field), "input words here");
    EXPECT_EQ(field->getStringValue(), "");
    EXPECT_EQ(field->getTextFieldRenderer()->getSystemFontName(), "Thonburi");
    EXPECT_EQ(field->getTextFieldRenderer()->getSystemFontSize(), 20.0f);
    EXPECT_TRUE(field->isTouchEnabled());
    // The widget adapts to the placeholder's size; the cursor is a 2 x 20 hidden bar.
    EXPECT_TRUE(field->getContentSize().equals(field->getTextFieldRenderer()->getContentSize()));
    // The exact width depends on the system font that the platform supplies, so only a lower bound
    // is checked.
    EXPECT_GT(field->getContentSize().width, 60.0f);
    EXPECT_TRUE(field->getCursor()->getContentSize().equals(Size(2, 20)));
    EXPECT_FALSE(field->getCursor()->isVisible());
}

TEST_F(TextFieldTest, FontNameOfAFileMakesATrueTypeField)
{
    TextField* field = place(TextField::create());
    // The pointer is taken once and used through every font change below: the same label switches
    // between font kinds and is not replaced.
    engine::Label* label = field->getTextFieldRenderer();
    field->setFontName(gameFontPath()); // at the stored size, 10
    EXPECT_EQ(label->getLabelType(), engine::Label::LabelType::TTF);
    EXPECT_EQ(label->getTTFConfig().fontSize, 10);
    field->setFontSize(24); // stays TrueType
    EXPECT_EQ(label->getLabelType(), engine::Label::LabelType::TTF);
    EXPECT_EQ(label->getTTFConfig().fontSize, 24);
    EXPECT_TRUE(field->getContentSize().equals(label->getContentSize()));
    field->setFontName("Marker Felt"); // no such file: a system font at the stored size
    EXPECT_EQ(label->getLabelType(), engine::Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getSystemFontName(), "Marker Felt");
    EXPECT_EQ(label->getSystemFontSize(), 24.0f);
    field->setFontSize(16);
    EXPECT_EQ(label->getSystemFontSize(), 16.0f);
    EXPECT_EQ(field->getFontName(), "Marker Felt");
    EXPECT_EQ(field->getFontSize(), 16);
}

TEST_F(TextFieldTest, EventsArriveOneFrameLaterSelectorFirst)
{
    TextField* field = place(TextField::create());
    SelectorTarget target(&events);
    // Registered after the listener from place(), yet its entries come first below, so the order
    // of delivery doesn't follow the order of registration.
    field->addEventListenerTextField(&target, engine::ui::textFieldEventSelector(&SelectorTarget::onEvent));
    field->setMaxLengthEnabled(true);
    field->setMaxLength(5);
    field->setText("abc");

    tap(200, 200);
    EXPECT_TRUE(keyboardOpen());
    EXPECT_TRUE(field->getCursor()->isVisible());
    // Keyboard and cursor have already reacted, while the event is still waiting for the update.
    EXPECT_TRUE(events.empty());
    nextFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"selector:ATTACH", "ATTACH"}));

    events.clear();
    type("d");
    // "abcd" has room for one more character under the limit of 5, so only "e" of "efg" is taken.
    type("efg"); // two inserts in one frame: one event
    EXPECT_EQ(field->getStringValue(), "abcde");
    EXPECT_TRUE(events.empty());
    nextFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"selector:INSERT", "INSERT"}));
    // A second update without input must add nothing, which shows that a pending event is cleared
    // once it is delivered.
    nextFrame();
    EXPECT_EQ(events.size(), 2u);

    events.clear();
    backspace();
    nextFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"selector:DELETE", "DELETE"}));
    EXPECT_EQ(field->getStringValue(), "abcd");

    // Return closes the keyboard; the newline alone inserts nothing.
    events.clear();
    type("\n");
    EXPECT_FALSE(keyboardOpen());
    nextFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"selector:DETACH", "DETACH"}));
    EXPECT_EQ(field->getStringValue(), "abcd");
    EXPECT_FALSE(field->getCursor()->isVisible());
}

// A panel may close itself when its field reports: the field goes in its own update.
TEST_F(TextFieldTest, ListenerMayRemoveTheField)
{
    TextField* field = place(TextField::create());
    // Takes the place of the logging listener from place(), so each event is still logged once. It
    // removes the field on the first event it gets.
    field->addEventListener([this](Ref* sender, EventType type) {
        events.push_back(eventName(type));
        static_cast<TextField*>(sender)->removeFromParent();
    });
    field->attachWithIME();
    // Attach, insert and delete are now all pending for the same update. The removal during the
    // first of them must stop the other two.
    type("a");
    backspace();
    // Gives up the pool's reference and leaves the scene as the field's owner. The removal in the
    // listener then destroys the field in the middle of its own update, and `field` must not be
    // used after that.
    drainPool();
    nextFrame(); // the last reference goes during the update, with no event after
    EXPECT_EQ(events, (std::vector<std::string>{"ATTACH"}));
    // These checks ask the scene and the dispatcher because the field itself no longer exists.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_FALSE(keyboardOpen());
    nextFrame();
    EXPECT_EQ(events.size(), 1u);

    // Kept alive and added again, it delivers the rest.
    events.clear();
    TextField* kept = place(TextField::create());
    // This reference carries the field through the time it spends outside the scene.
    kept->retain();
    kept->addEventListener([this](Ref* sender, EventType type) {
        events.push_back(eventName(type));
        // Removes the field on the attach event only. Without the condition, the events delivered
        // after it is added again would remove it once more.
        if (type == EventType::ATTACH_WITH_IME) {
            static_cast<TextField*>(sender)->removeFromParent();
        }
    });
    kept->attachWithIME();
    type("a");
    nextFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"ATTACH"}));
    scene->addChild(kept);
    // The scene owns the field again at this point, so the extra reference can go. Releasing
    // before addChild() could destroy it.
    kept->release();
    nextFrame();
    // Leaving the scene closed the keyboard and added a detach. It is delivered before the insert
    // although "a" was typed earlier: pending events go out in an order set by their kind, not by
    // when they happened.
    EXPECT_EQ(events, (std::vector<std::string>{"ATTACH", "DETACH", "INSERT"}));
}

TEST_F(TextFieldTest, TouchOutsideClosesTheKeyboardAndHidesTheCursor)
{
    TextField* field = place(TextField::create());
    field->attachWithIME();
    EXPECT_TRUE(keyboardOpen());
    EXPECT_TRUE(field->getCursor()->isVisible());
    tap(600, 400);
    EXPECT_FALSE(keyboardOpen());
    EXPECT_FALSE(field->getCursor()->isVisible());
    nextFrame();
    // Opening and closing within one frame don't cancel out; both events are reported.
    EXPECT_EQ(events, (std::vector<std::string>{"ATTACH", "DETACH"}));

    // Leaving the scene gives the keyboard back too.
    field->attachWithIME();
    EXPECT_TRUE(keyboardOpen());
    // No update is needed here: the keyboard is free as soon as the field has left the scene.
    field->removeFromParent();
    EXPECT_FALSE(keyboardOpen());
}

// Account and password fields: tapping the second moves the keyboard and the cursor.
TEST_F(TextFieldTest, TappingAnotherFieldMovesTheKeyboard)
{
    TextField* account = place(TextField::create());
    TextField* password = TextField::create();
    password->setPosition(Vec2(200, 100));
    // The prefix separates this field's events from those of the account field in the shared log.
    password->addEventListener(
        [this](Ref*, EventType type) { events.push_back(std::string("pw:") + eventName(type)); });
    scene->addChild(password);

    tap(200, 200);
    nextFrame();
    // Drops the account field's own attach, so the log holds only what the second tap and the
    // typing cause.
    events.clear();
    tap(200, 100);
    type("k");
    nextFrame();
    EXPECT_EQ(account->getStringValue(), "");
    EXPECT_EQ(password->getStringValue(), "k");
    EXPECT_FALSE(account->getCursor()->isVisible());
    EXPECT_TRUE(password->getCursor()->isVisible());
    EXPECT_TRUE(keyboardOpen());
    // The order in which two fields update isn't under test, so the log is sorted. Capitals sort
    // before small letters, which puts "DETACH" ahead of the "pw:" entries.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"DETACH", "pw:ATTACH", "pw:INSERT"}));
}

TEST_F(TextFieldTest, CursorFollowsTheEndOfTheText)
{
    TextField* field = place(TextField::create());
    field->setText("");
    tap(200, 200);
    // The empty step stands for a backspace. The text runs "ab", "abcdef", "abcde", "abcdexyz", so
    // the cursor has to move both ways.
    for (const char* step : {"ab", "cdef", "", "xyz"}) {
        SCOPED_TRACE(step);
        if (*step == '\0') {
            backspace();
        } else {
            type(step);
        }
        nextFrame();
        // Just after the last letter, with a gap of 2.
        EXPECT_EQ(field->getCursor()->getPositionX(), field->getTextFieldRenderer()->getContentSize().width + 2.0f);
        EXPECT_EQ(field->getCursor()->getPositionY(), field->getContentSize().height / 2.0f);
        EXPECT_TRUE(field->getContentSize().equals(field->getTextFieldRenderer()->getContentSize()));
    }
    EXPECT_EQ(field->getStringValue(), "abcdexyz");
}

TEST_F(TextFieldTest, SetTextKeepsToTheMaximumLength)
{
    // Limits count characters, not bytes. The last row holds three characters of three bytes each,
    // and a limit of 2 must keep six whole bytes; counting bytes would cut inside the first
    // character.
    const struct {
        const char* name;
        bool enabled;
        int maxLength;
        std::string text;
        std::string expected;
    } cases[] = {
        {"seven characters, limit five", true, 5, "abcdefg", "abcde"},
        {"limit off", false, 5, "abcdefg", "abcdefg"},
        {"whole wide characters", true, 2, "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", "\xE4\xB8\xAD\xE6\x96\x87"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextField* field = place(TextField::create());
        field->setMaxLengthEnabled(c.enabled);
        field->setMaxLength(c.maxLength);
        field->setText(c.text);
        EXPECT_EQ(field->getStringValue(), c.expected);
        EXPECT_EQ(shown(field), c.expected);
    }
    // A new limit cuts the text already there.
    TextField* field = place(TextField::create());
    field->setText("abcdefg");
    field->setMaxLengthEnabled(true);
    field->setMaxLength(3);
    EXPECT_EQ(field->getStringValue(), "abc");
}

TEST_F(TextFieldTest, PasswordIsMaskedAndNeverLogged)
{
    TextField* field = place(TextField::create());
    field->setPasswordEnabled(true);
    field->setPasswordStyleText("*");
    field->setText("xyz");
    EXPECT_EQ(shown(field), "***");
    EXPECT_EQ(field->getStringValue(), "xyz");
    field->setPasswordStyleText("ab"); // refused by the field; kept by the widget
    EXPECT_EQ(field->getPasswordStyleText(), "ab");
    // The widget's getter and the renderer's getter disagree from here until a one-character mask
    // is set. The renderer's value is the one that shapes the display.
    EXPECT_EQ(field->getTextFieldRenderer()->getPasswordStyleText(), "*");
    EXPECT_EQ(shown(field), "***");
    field->setPasswordStyleText("#");
    EXPECT_EQ(shown(field), "###");
    // Text set before the mask is hidden as soon as the mask is on.
    TextField* late = place(TextField::create());
    late->setText("secret");
    late->setPasswordEnabled(true);
    EXPECT_EQ(shown(late), "******");
    // Drawing comes before the search so that lines logged while drawing are covered as well.
    renderScene();
    for (const std::string& line : logLines()) {
        EXPECT_EQ(line.find("xyz"), std::string::npos) << line;
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
}

TEST_F(TextFieldTest, CloneCopiesTextLimitsMaskAndListeners)
{
    TextField* model = place(TextField::create());
    model->setPlaceHolder("who?");
    model->setFontSize(30);
    model->setMaxLengthEnabled(true);
    // The limit is set before the text, so "abcdef" is stored as "abcd" and the copy shows four
    // mask characters.
    model->setMaxLength(4);
    model->setPasswordEnabled(true);
    model->setPasswordStyleText("#");
    model->setText("abcdef");
    // A size other than zero, so that the check on the copy can show that the touch size is not
    // carried over.
    model->setTouchSize(Size(10, 10));
    // Text set in password mode goes through typing, so the model reports an insert.
    nextFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"INSERT"}));
    events.clear();

    auto* copy = dynamic_cast<TextField*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getStringValue(), "abcd");
    EXPECT_EQ(shown(copy), "####");
    EXPECT_EQ(copy->getPlaceHolder(), "who?");
    EXPECT_EQ(copy->getFontSize(), 30);
    EXPECT_EQ(copy->getTextFieldRenderer()->getSystemFontSize(), 30.0f);
    EXPECT_TRUE(copy->isMaxLengthEnabled());
    EXPECT_EQ(copy->getMaxLength(), 4);
    EXPECT_TRUE(copy->isPasswordEnabled());
    EXPECT_TRUE(copy->getTouchSize().equals(Size::ZERO));
    scene->addChild(copy);
    copy->attachWithIME();
    nextFrame();
    // The copied listener captures the same fixture and writes to the same log. A lone attach also
    // shows that giving the copy its text left no insert pending in it.
    EXPECT_EQ(events, (std::vector<std::string>{"ATTACH"}));

    // A plain field clones quietly.
    auto* plain = dynamic_cast<TextField*>(TextField::create()->clone());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTextFieldRenderer()->getPasswordStyleText(), "*");
    EXPECT_FALSE(logged("password style"));
}

TEST_F(TextFieldTest, TouchAreaReplacesTheContentRectangle)
{
    TextField* field = place(TextField::create());
    const float halfWidth = field->getContentSize().width / 2.0f;
    // The touch area below reaches 20 from the centre. With a half width above 30, the second tap
    // lands more than 25 from the centre: still on the text but outside the area.
    ASSERT_GT(halfWidth, 30.0f);
    field->setTouchSize(Size(40, 120));
    field->setTouchAreaEnabled(true);
    // 50 above the centre, within the 60 that half of the area's height allows.
    tap(200, 250); // above the text, inside the area
    EXPECT_TRUE(keyboardOpen());
    tap(200 + halfWidth - 5, 200); // on the text, outside the area
    EXPECT_FALSE(keyboardOpen());
}

// What a player sees: the typed Chinese text in the game font, then the cursor's bar
// after it while the keyboard is open.
TEST_F(TextFieldTest, TypedTextAndCursorAreDrawn)
{
    TextField* field = place(TextField::create());
    field->setFontSize(32);
    field->setFontName(gameFontPath());
    field->setText("\xE4\xBD\xA0\xE5\xA5\xBD abc"); // 你好 abc
    field->setColor(engine::Color3B(255, 220, 120));
    field->attachWithIME();
    nextFrame();
    renderScene(40, 40, 90);
    screenshot("textfield-typed.png");

    const Size size = field->getContentSize();
    EXPECT_GT(size.width, 80.0f);
    // The field is centred on x = 200, so its edges lie half a width to each side. For a width of
    // 100 the text spans 150 to 250.
    const int left = static_cast<int>(200 - size.width / 2);
    const int right = static_cast<int>(200 + size.width / 2);
    int inked = 0;
    for (int y = 190; y < 210; ++y) {
        for (int x = left; x < right; ++x) {
            // The tolerance accepts slightly blended pixels but not the dark blue background. Only
            // the 20 middle rows are scanned, and a modest count is enough because letters leave
            // gaps.
            inked += rgbNear(pixelAtGL(x, y), 255, 220, 120, 60) ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 30);
    // The cursor: a bright bar just right of the text, centred vertically, fully shown at
    // first, apart from the last letter.
    EXPECT_TRUE(rgbNear(pixelAtGL(right + 3, 200), 255, 220, 120, 40));
    // The bar starts 2 right of the text and is 2 wide, so right + 3 falls on it and right + 1 in
    // the gap. It is 20 high and reaches 10 from the middle, so 12 above is background.
    EXPECT_TRUE(rgbNear(pixelAtGL(right + 3, 200 + 12), 40, 40, 90, 10));
    EXPECT_TRUE(rgbNear(pixelAtGL(right + 1, 200 - 9), 40, 40, 90, 10));
    // It fades out over a quarter of a second.
    for (int frame = 0; frame < 15; ++frame) {
        // 15 updates of 1/60 second make the quarter second.
        nextFrame();
    }
    renderScene(40, 40, 90);
    EXPECT_TRUE(rgbNear(pixelAtGL(right + 3, 200), 40, 40, 90, 10));
}

} // namespace
