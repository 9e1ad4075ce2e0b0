/*
 * Drives a TextFieldTTF as a keyboard would and compares the input it holds with what its label
 * shows. type() and backspace() go through the shared IMEDispatcher, so the field has to be
 * attached before they can reach it. Veto, the delegate, answers from flags that a test flips
 * between steps. shown() names Label explicitly because the field's own getString returns the
 * input, while the label may show the placeholder or bullets. The dispatcher is shared between
 * tests, so those that attach the field also detach it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/IMEDispatcher.h"
#include "engine/text/TextFieldDelegate.h"
#include "engine/text/TextFieldTTF.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Color4B;
using engine::IMEDispatcher;
using engine::TextFieldTTF;

const std::string kBullet = "\xE2\x80\xA2";
const Color4B kPlaceHolderGray{127, 127, 127, 255};

// Answers as told and records what it was asked.
class Veto : public engine::TextFieldDelegate {
public:
    // As in the other callbacks, true means refuse: attachWithIME then returns false.
    bool onTextFieldAttachWithIME(TextFieldTTF*) override { return refuseAttach; }
    bool onTextFieldDetachWithIME(TextFieldTTF*) override { return refuseDetach; }
    bool onTextFieldInsertText(TextFieldTTF*, const char* text, size_t length) override
    {
        // The text comes with a length, so the string is built from both and does not rely on a
        // terminating zero.
        const std::string inserted(text, length);
        asked.push_back("insert " + inserted);
        // Return arrives through the same callback as ordinary text, so it gets its own flag;
        // refuseInsert has no effect on it.
        return inserted == "\n" ? keepKeyboard : refuseInsert;
    }
    bool onTextFieldDeleteBackward(TextFieldTTF*, const char* text, size_t length) override
    {
        asked.push_back("delete " + std::string(text, length));
        return refuseDelete;
    }

    bool refuseAttach = false;
    bool refuseDetach = false;
    bool refuseInsert = false;
    bool refuseDelete = false;
    bool keepKeyboard = false;
    std::vector<std::string> asked;
};

class TextFieldTTFTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        field = TextFieldTTF::create("name", "Thonburi", 20);
        // The fixture holds its own reference from here until TearDown releases it, so the field
        // stays valid for the whole test.
        field->retain();
    }
    void TearDown() override { field->release(); }

    // What the label shows, and in which colour.
    std::string shown() const { return field->Label::getString(); }
    Color4B shownColor() const { return field->getTextColor(); }
    bool holdsKeyboard() const { return IMEDispatcher::sharedDispatcher()->isAnyDelegateAttachedWithIME(); }
    void type(const std::string& text)
    {
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
    }
    void backspace() { IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward(); }

    TextFieldTTF* field = nullptr;
};

TEST_F(TextFieldTTFTest, ShowsThePlaceHolderWhileTheInputIsEmpty)
{
    EXPECT_EQ(shown(), "name");
    EXPECT_EQ(shownColor(), kPlaceHolderGray);
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(field->getSystemFontName(), "Thonburi");
    EXPECT_EQ(field->getSystemFontSize(), 20.0f);

    field->setTextColor(Color4B::RED); // at once, even over the placeholder
    EXPECT_EQ(shownColor(), Color4B::RED);
    field->setColorSpaceHolder(engine::Color3B(0, 0, 255)); // used from the next showing
    EXPECT_EQ(field->getColorSpaceHolder(), Color4B::BLUE);
    EXPECT_EQ(shownColor(), Color4B::RED);
    // Setting an empty string shows the placeholder again, and that is when the new placeholder
    // colour is picked up. The red set above stays the text colour and returns with "Ann".
    field->setString("");
    EXPECT_EQ(shownColor(), Color4B::BLUE);
    field->setPlaceHolder("who?");
    EXPECT_EQ(shown(), "who?");

    field->setString("Ann");
    EXPECT_EQ(shown(), "Ann");
    EXPECT_EQ(shownColor(), Color4B::RED);
    field->setPlaceHolder("ignored while there is input");
    EXPECT_EQ(shown(), "Ann");
    EXPECT_EQ(field->getContentText(), "Ann");
}

TEST_F(TextFieldTTFTest, ReturnEndsEditingUnlessTheDelegateKeepsTheKeyboard)
{
    struct Case {
        const char* name;
        std::string typed;
        bool keepKeyboard;
        bool refuseInsert;
        std::string input;
        bool stillHolds;
    };
    // Typed text is split at the first Return: "ab\ncd" inserts "ab", ends editing and drops "cd".
    // With "x\n" refused, the Return behind the text is not acted on either, so the keyboard stays
    // although keepKeyboard is false.
    const std::vector<Case> cases = {
        {"text, Return, more text", "ab\ncd", false, false, "ab", false},
        {"Return alone", "\n", false, false, "", false},
        {"delegate keeps the keyboard", "ab\n", true, false, "ab", true},
        {"delegate refuses the text", "x\n", false, true, "", true},
        {"no Return", "xyz", false, false, "xyz", true},
    };
    for (const Case& c : cases) {
        Veto veto;
        veto.keepKeyboard = c.keepKeyboard;
        veto.refuseInsert = c.refuseInsert;
        field->setString("");
        field->setDelegate(&veto);
        ASSERT_TRUE(field->attachWithIME()) << c.name;
        type(c.typed);
        EXPECT_EQ(field->getString(), c.input) << c.name;
        EXPECT_EQ(holdsKeyboard(), c.stillHolds) << c.name;
        field->detachWithIME();
        // veto lives for one pass only, so the field must let go of it before the next case.
        field->setDelegate(nullptr);
    }
}

TEST_F(TextFieldTTFTest, BackspaceRemovesWholeCharacters)
{
    Veto veto;
    field->setDelegate(&veto);
    ASSERT_TRUE(field->attachWithIME());
    type("a");
    type("\xC3\xA9"); // é, two bytes
    EXPECT_EQ(field->getCharCount(), 2);
    backspace();
    EXPECT_EQ(field->getString(), "a");
    EXPECT_EQ(field->getCharCount(), 1);

    veto.refuseDelete = true;
    // A refused deletion was still asked for, which is why "delete a" appears twice in the list
    // below.
    backspace();
    EXPECT_EQ(field->getString(), "a");
    veto.refuseDelete = false;
    backspace();
    EXPECT_EQ(field->getCharCount(), 0);
    EXPECT_EQ(shown(), "name");
    EXPECT_EQ(shownColor(), kPlaceHolderGray);
    backspace(); // nothing left: the delegate is not asked
    EXPECT_EQ(veto.asked,
        (std::vector<std::string>{"insert a", "insert \xC3\xA9", "delete \xC3\xA9", "delete a", "delete a"}));
    field->detachWithIME();
}

TEST_F(TextFieldTTFTest, CharactersAreCountedInUtf8)
{
    // The byte counts differ from the results: six bytes make two characters in the fourth case,
    // and in the last one four bytes make one character, followed by a space, 'o' and 'k', so 4.
    const std::vector<std::pair<std::string, int>> cases = {{"", 0}, {"abc", 3}, {"\xC3\xA9", 1},
        {"\xE8\xAE\xA2\xE5\x8D\x95", 2}, {"\xF0\x9F\x8D\xA3 ok", 4}};
    for (const auto& [text, count] : cases) {
        field->setString(text);
        EXPECT_EQ(field->getCharCount(), count) << text;
    }
}

TEST_F(TextFieldTTFTest, SecureEntryShowsOneBulletPerCharacter)
{
    field->setString("abc");
    // Only the label changes; getString keeps returning the real input, and switching the mode off
    // shows it again.
    field->setSecureTextEntry(true);
    EXPECT_EQ(shown(), kBullet + kBullet + kBullet); // at once
    EXPECT_EQ(field->getString(), "abc");
    field->setString("\xC3\xA9");
    EXPECT_EQ(shown(), kBullet);
    field->setString("");
    EXPECT_EQ(shown(), "name"); // the placeholder is not hidden
    field->setString("xy");
    field->setSecureTextEntry(false);
    EXPECT_EQ(shown(), "xy");
}

TEST_F(TextFieldTTFTest, TypedSecretsAreNeverLogged)
{
    testsupport::LogCapture log;
    field->setSecureTextEntry(true);
    ASSERT_TRUE(field->attachWithIME());
    type("hunter2");
    type("\xFF\xFE"); // not UTF-8: refused
    // \xC3 opens a two-byte sequence that never ends, so the whole string is refused and the
    // earlier seven characters stay, shown as seven bullets.
    field->setString("hunter2\xC3");
    EXPECT_EQ(field->getString(), "hunter2");
    EXPECT_EQ(shown(), std::string() + kBullet + kBullet + kBullet + kBullet + kBullet + kBullet + kBullet);
    EXPECT_TRUE(log.contains("not valid UTF-8"));
    // Searching for a part of the secret also catches a message that quotes it cut short.
    EXPECT_FALSE(log.contains("hunter"));
    EXPECT_EQ(field->getDescription().find("hunter"), std::string::npos);
    field->detachWithIME();
}

TEST_F(TextFieldTTFTest, TheDelegateMayRefuseTheKeyboard)
{
    Veto veto;
    field->setDelegate(&veto);
    veto.refuseAttach = true;
    EXPECT_FALSE(field->attachWithIME());
    veto.refuseAttach = false;
    ASSERT_TRUE(field->attachWithIME());
    veto.refuseDetach = true;
    EXPECT_FALSE(field->detachWithIME());
    type("\n"); // Return cannot end editing either
    EXPECT_TRUE(holdsKeyboard());
    // The refusal has to be lifted before the last detach, or the field would still hold the
    // keyboard when the test ends.
    veto.refuseDetach = false;
    EXPECT_TRUE(field->detachWithIME());
    EXPECT_FALSE(holdsKeyboard());
}

} // namespace
