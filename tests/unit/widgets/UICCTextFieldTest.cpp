/*
 * Checks UTF-8 character counting and cutting, then how a text field treats keyboard input: its
 * length limit, its event flags and its password mask. Input enters through the shared
 * IMEDispatcher, so the fixture attaches the field before each test and detaches it afterwards.
 * Tests compare three views of the same field: the stored input, the text drawn, and the flags
 * raised since they were last cleared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/IMEDispatcher.h"
#include "engine/widgets/UICCTextField.h"
#include "engine/widgets/UTF8Characters.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::IMEDispatcher;
using engine::ui::UICCTextField;
using engine::ui::UTF8Characters;

// A field that is its own delegate (as after entering a scene) and holds the keyboard.
class UICCTextFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        field = UICCTextField::create("name", "Thonburi", 20);
        ASSERT_NE(field, nullptr);
        // Pairs with the release in TearDown. No parent node holds the field, so this reference
        // keeps it alive for the whole test.
        field->retain();
        field->setDelegate(field);
        ASSERT_TRUE(field->attachWithIME());
        // Attaching raises a flag itself; clearing it lets each test start from an empty set.
        clearFlags();
    }
    void TearDown() override
    {
        field->detachWithIME();
        field->release();
    }

    // Sends the length in bytes, so one wide character arrives as three bytes in a single insert.
    static void type(const std::string& text)
    {
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
    }
    static void backspace() { IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward(); }
    // The qualified call goes past the field's own getString() to the drawn text, which may be the
    // mask or the placeholder: "***" while the input is "xyz".
    std::string shown() const { return field->Label::getString(); }
    // The letters come in the fixed order A, D, I, B, so the result tells which flags are up, not
    // which event came first or how often.
    std::string flags() const
    {
        std::string set;
        set += field->getAttachWithIME() ? "A" : "";
        set += field->getDetachWithIME() ? "D" : "";
        set += field->getInsertText() ? "I" : "";
        set += field->getDeleteBackward() ? "B" : "";
        return set;
    }
    void clearFlags()
    {
        field->setAttachWithIME(false);
        field->setDetachWithIME(false);
        field->setInsertText(false);
        field->setDeleteBackward(false);
    }

    UICCTextField* field = nullptr;
};

TEST(UTF8CharactersTest, CountsAndCutsWholeCharacters)
{
    // Two literals, because a hex escape swallows every hex digit after it and would take the b as
    // well. The string has 1 + 3 + 1 + 4 = 9 bytes but four characters.
    const std::string mixed = std::string("a\xE4\xB8\xAD") + "b\xF0\x9F\x98\x80"; // a, 中, b, an emoji
    EXPECT_EQ(UTF8Characters::count(mixed), 4);
    EXPECT_EQ(UTF8Characters::count(""), 0);
    EXPECT_EQ(UTF8Characters::prefix(mixed, 2), "a\xE4\xB8\xAD");
    EXPECT_EQ(UTF8Characters::prefix(mixed, 4), mixed);
    // A count past the end returns the whole string, while zero and negative counts return an
    // empty one.
    EXPECT_EQ(UTF8Characters::prefix(mixed, 9), mixed);
    EXPECT_EQ(UTF8Characters::prefix(mixed, 0), "");
    EXPECT_EQ(UTF8Characters::prefix(mixed, -3), "");
    // A stray continuation byte belongs to the character before it.
    EXPECT_EQ(UTF8Characters::prefix(std::string("a\x80") + "b", 1), "a\x80");
}

// The limit cuts an insert rather than refusing it whole: with a limit of 5, "abc" leaves room for
// two, so "defg" adds just "de".
TEST_F(UICCTextFieldTest, TypingStopsAtTheMaximumLengthInWholeCharacters)
{
    const std::string zhong = "\xE4\xB8\xAD"; // 中
    const struct {
        const char* name;
        bool enabled;
        int maxLength;
        std::vector<std::string> typed;
        std::string expected;
    } cases[] = {
        {"cut to the room left", true, 5, {"abc", "defg"}, "abcde"},
        {"a wide character counts once", true, 2, {zhong, "ab"}, zhong + "a"},
        {"nothing more at the limit", true, 2, {"ab", "c", zhong}, "ab"},
        {"a limit of zero takes nothing", true, 0, {"a"}, ""},
        {"off: no limit", false, 2, {"abc", zhong}, "abc" + zhong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the field first keeps one row's input from using up the next row's room.
        field->setString("");
        field->setMaxLengthEnabled(c.enabled);
        field->setMaxLength(c.maxLength);
        for (const std::string& text : c.typed) {
            type(text);
        }
        EXPECT_EQ(field->getString(), c.expected);
        // Counts characters, not bytes, and gives 0 for the empty row although a placeholder is
        // set.
        EXPECT_EQ(field->getCharCount(), UTF8Characters::count(c.expected));
    }
}

TEST_F(UICCTextFieldTest, HooksOnlyRaiseFlags)
{
    field->setMaxLengthEnabled(true);
    field->setMaxLength(2);
    type("ab");
    EXPECT_EQ(flags(), "I");
    clearFlags();
    // The field is already full with two characters, so no insert flag goes up either.
    type("c"); // dropped at the limit before anything is asked
    EXPECT_EQ(field->getString(), "ab");
    EXPECT_EQ(flags(), "");
    clearFlags();
    backspace();
    EXPECT_EQ(flags(), "B");
    clearFlags();
    type("\n"); // Return alone inserts nothing and gives the keyboard back
    EXPECT_EQ(flags(), "D");
    EXPECT_FALSE(field->isAttachedWithIME());
    // Asks the dispatcher as well as the field, since both keep track of who has the keyboard.
    EXPECT_FALSE(IMEDispatcher::sharedDispatcher()->isAnyDelegateAttachedWithIME());
    clearFlags();
    EXPECT_TRUE(field->attachWithIME());
    EXPECT_EQ(flags(), "A");
    EXPECT_TRUE(field->isAttachedWithIME());
}

TEST_F(UICCTextFieldTest, PasswordShowsTheStyleCharacterPerCharacter)
{
    // Created before anything is typed, so that the search at the end covers every line captured
    // while the password was entered.
    testsupport::LogCapture log;
    field->setPasswordEnabled(true);
    type("xyz");
    EXPECT_EQ(shown(), "***");
    EXPECT_EQ(field->getString(), "xyz");
    // Two characters, a space and an empty string are all turned down, which leaves "*" in place.
    field->setPasswordStyleText("ab");
    field->setPasswordStyleText(" ");
    field->setPasswordStyleText("");
    EXPECT_EQ(field->getPasswordStyleText(), "*");
    field->setPasswordStyleText("#");
    // Three bytes but one character, so the mask grows by one sign; the backspace below takes the
    // character away whole.
    type("\xE4\xB8\xAD");
    EXPECT_EQ(shown(), "####");
    backspace();
    EXPECT_EQ(shown(), "###");
    // Switching the mask off shows the input; on again hides it at once.
    field->setPasswordEnabled(false);
    EXPECT_EQ(shown(), "xyz");
    field->setPasswordEnabled(true);
    EXPECT_EQ(shown(), "###");
    backspace();
    backspace();
    backspace();
    EXPECT_EQ(shown(), "name"); // the placeholder again
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("xyz"), std::string::npos) << line;
    }
}

// The limit comes on with six characters already stored. The input stays at six while the mask
// shrinks to three.
TEST_F(UICCTextFieldTest, MaskIsCutToTheMaximumLength)
{
    field->setPasswordEnabled(true);
    type("abcdef");
    field->setMaxLengthEnabled(true);
    field->setMaxLength(3);
    type("g"); // refused at the limit; the mask is drawn again, no longer than the limit
    EXPECT_EQ(field->getString(), "abcdef");
    EXPECT_EQ(shown(), "***");
    // A negative limit is ignored and the earlier 3 stays.
    field->setMaxLength(-1);
    EXPECT_EQ(field->getMaxLength(), 3);
}

} // namespace
