/*
 * Checks how a form body is built: which bytes of a value are percent-encoded, and how fields and
 * ready-made pieces are joined.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/net/FormBody.h"

namespace {

TEST(FormBodyTest, ValuesArePercentEncoded)
{
    struct Case {
        std::string value;
        std::string encoded;
    };
    // The length 3 keeps the zero byte inside the string; a plain literal would end at "a".
    for (const Case& c :
        {Case{"a&b=c", "a%26b%3Dc"}, Case{"plain-Text_1.2~", "plain-Text_1.2~"}, Case{"two words+", "two%20words%2B"},
            Case{"\xE5\xB0\x8F", "%E5%B0%8F"}, Case{std::string("a\0b", 3), "a%00b"}, Case{"100%", "100%25"},
            Case{"", ""}, Case{"{\"name\":\"x\"}", "%7B%22name%22%3A%22x%22%7D"}}) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(FormBody::encode(c.value), c.encoded);
    }
}

TEST(FormBodyTest, PartsJoinInOrder)
{
    // add() encodes its value, append() takes its text as it stands.
    EXPECT_EQ(FormBody().add("userID", 7).add("name", "a&b=c").append("qiandao_id=1").str(),
        "userID=7&name=a%26b%3Dc&qiandao_id=1");
    // Empty pieces bring no '&' of their own.
    EXPECT_EQ(FormBody().append("").add("uuid", -3).append("").str(), "uuid=-3");
    EXPECT_EQ(FormBody().str(), "");
}

} // namespace
