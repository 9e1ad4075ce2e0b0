/*
 * Checks the rules for a new account: which characters a name may have, and which prompt a
 * registration gets when several rules are broken at once. Both functions are static and work on
 * their arguments alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/net/AccountLogin.h"

namespace {

TEST(AccountLoginTest, TheNameTakesAsciiLettersAndDigitsOnly)
{
    EXPECT_TRUE(AccountLogin::isPlainName(""));
    EXPECT_TRUE(AccountLogin::isPlainName("AZaz09"));
    // The characters @, [ and ` lie right next to the letter ranges in ASCII, which catches a
    // border off by one. The explicit length 4 keeps the zero byte inside the string.
    for (const std::string& name : std::vector<std::string>{"abc_123", "a b", "abc-1", "名字12", std::string("ab\0c", 4), "a@b", "[z]", "`"}) {
        EXPECT_FALSE(AccountLogin::isPlainName(name)) << name;
    }
}

TEST(AccountLoginTest, RegistrationTellsTheFirstBrokenRule)
{
    struct Case {
        const char* name;
        const char* password;
        const char* repeated;
        const char* prompt; // null: accepted
    };
    // The order is name characters, differing passwords, name length, password length. The name
    // "abc" with unlike passwords breaks the last three and gets the mismatch prompt. Names of 6
    // and 12 characters pass, 5 and 13 do not.
    const Case cases[] = {
        {"abc12", "123456", "123456", "zhanghaochangdu"},
        {"abc_123", "1", "2", "yinwenhuoshuzi"},
        {"abc123", "1234567890123", "1234567890123", "mimachangdu"},
        {"abc", "1234567890123", "123", "mimabuxiangdeng"},
        {"abc123", "12345", "12345", "mimachangdu"},
        {"abcdefghijklm", "123456", "123456", "zhanghaochangdu"},
        {"abcdef", "123456", "123456", nullptr},
        {"abcdefghijkl", "12345&=%ab!", "12345&=%ab!", nullptr},
        {"", "", "", "zhanghaochangdu"},
    };
    for (const Case& c : cases) {
        const char* prompt = AccountLogin::registrationError(c.name, c.password, c.repeated);
        // Compares the text, and takes two null pointers as equal, which the accepted cases rely
        // on.
        EXPECT_STREQ(prompt, c.prompt) << c.name << " / " << c.password << " / " << c.repeated;
    }
}

} // namespace
