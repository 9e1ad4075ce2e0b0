/*
 * Feeds NetReply well-formed and broken reply texts and checks what can be read back from them. A
 * reply is valid once its JSON object has a "result" array, even an empty one; its first element
 * is then read through ReplyObject, whose getters return false for a member that is missing or of
 * the wrong type. The path given to NetReply names the reply in the log, which LogCapture
 * collects.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/core/__String.h"
#include "game/net/NetReply.h"
#include "tests/support/LogCapture.h"

namespace {

TEST(NetReplyTest, MalformedRepliesReadAsEmptyAndAreLogged)
{
    struct Case {
        std::string text;
        bool valid;
        const char* logged;
    };
    // A parser that recursed once for each bracket could run out of stack here; the case wants a
    // plain parse error.
    const std::string deep(100000, '[');
    for (const Case& c : {Case{"", false, "is not JSON"}, Case{"<html>502</html>", false, "is not JSON"},
             Case{"[1,2]", false, "not a JSON object"}, Case{"{}", false, "no \"result\""},
             Case{"{\"result\":{\"status\":1}}", false, "no \"result\""},
             Case{"{\"result\":[{\"status\":1}]} trailing", false, "is not JSON"}, Case{deep, false, "is not JSON"},
             Case{"{\"result\":[]}", true, nullptr}, Case{"{\"result\":[7,\"x\"]}", true, nullptr}}) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // Made before the reply, so that what parsing logs is caught, and anew for each case, so
        // that an earlier case's line can't satisfy this one.
        testsupport::LogCapture log;
        const NetReply reply("user/data.lua", c.text);
        EXPECT_EQ(reply.valid(), c.valid);
        // Holds for the valid cases too: an empty array, or one that starts with 7, has no first
        // object.
        EXPECT_FALSE(reply.first().valid());
        int status = 0;
        EXPECT_FALSE(reply.status(status));
        // A null logged means that the log is not checked, not that it is empty.
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains("reply of user/data.lua")) << c.logged;
            EXPECT_TRUE(log.contains(c.logged));
        }
    }
    EXPECT_FALSE(NetReply("ios/time.lua", static_cast<const engine::__String*>(nullptr)).valid());
}

TEST(NetReplyTest, TheFirstObjectAndItsStatus)
{
    const NetReply reply("user/data.lua", R"({"result":[{"status":1,"message":"ok","gamedata":{"jinbi":5}},2]})");
    int status = 0;
    ASSERT_TRUE(reply.status(status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(reply.size(), 2u);
    EXPECT_EQ(reply.first().getObject("gamedata").intOr("jinbi", 0), 5);
    EXPECT_EQ(reply.at(2), nullptr);
}

TEST(NetReplyTest, MembersAreReadOnlyAsTheirType)
{
    // "below" is one less than INT_MIN and "huge" is far past INT_MAX: both are refused, not cut
    // to fit. 5.0 reads as 5 because it has no fraction.
    const NetReply reply("user/data.lua", R"({"result":[{
        "int":5, "whole":5.0, "half":5.5, "text":"5", "huge":1e20, "below":-2147483649, "top":2147483647,
        "yes":true, "zero":0, "one":1, "nul":null, "word":"a\u0000b", "list":[1], "inner":{"a":1}
    }]})");
    const ReplyObject object = reply.first();
    ASSERT_TRUE(object.valid());

    struct IntCase {
        const char* name;
        bool read;
        int value;
    };
    for (const IntCase& c :
        {IntCase{"int", true, 5}, IntCase{"whole", true, 5}, IntCase{"half", false, 0}, IntCase{"text", false, 0},
            IntCase{"huge", false, 0}, IntCase{"below", false, 0}, IntCase{"top", true, INT_MAX},
            IntCase{"yes", false, 0}, IntCase{"nul", false, 0}, IntCase{"missing", false, 0}}) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        int value = 0;
        EXPECT_EQ(object.getInt(c.name, value), c.read);
        EXPECT_EQ(value, c.value);
        // A member that is there with the wrong type is reported; a missing one is not.
        EXPECT_EQ(log.contains(c.name), !c.read && object.has(c.name));
    }
    bool flag = false;
    EXPECT_TRUE(object.getBool("yes", flag) && flag);
    // flag is still true from the line before, so this also shows that 0 writes false.
    EXPECT_TRUE(object.getBool("zero", flag) && !flag);
    EXPECT_TRUE(object.getBool("one", flag) && flag);
    EXPECT_FALSE(object.getBool("word", flag));
    std::string text;
    EXPECT_TRUE(object.getString("word", text));
    // The length is given because a string made from the bare literal would end at the NUL.
    EXPECT_EQ(text, std::string("a\0b", 3));
    EXPECT_FALSE(object.getString("int", text));
    EXPECT_FALSE(object.getObject("list").valid());
    EXPECT_TRUE(object.getObject("inner").valid());
    // "a" is a number, so getObject gives an invalid object, which can still be asked for members.
    EXPECT_FALSE(object.getObject("inner").getObject("a").has("a"));
    EXPECT_EQ(object.intOr("half", -1), -1);
    double number = 0.0;
    EXPECT_TRUE(object.getNumber("half", number));
    EXPECT_DOUBLE_EQ(number, 5.5);
}

} // namespace
