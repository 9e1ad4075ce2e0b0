/*
 * Holds JsonParser to the results of rapidjson's iterative parser. parse first tries
 * parseRecursively, which accepts valid text up to kMaxRecursiveDepth, and falls back to a second
 * reading for everything else; the tests also call that first attempt directly to see which texts
 * it takes. The helpers build deeply nested and heavily spaced texts, and compare documents
 * without recursion. Further tests cover reading bounds, reuse of a document, string ownership and
 * the byte order mark.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/JsonParser.h"

namespace {

using engine::JsonParser;

std::string nested(int depth, const char* inner)
{
    // For example, depth 2 around "7" gives "[[7]]".
    return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}

std::string deepObjects(int depth)
{
    // Depth 2 gives {"a":{"a":1}}.
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "{\"a\":";
    }
    return text + "1" + std::string(static_cast<size_t>(depth), '}');
}

// Compares two values without recursing: deep documents would exhaust the stack.
bool sameValue(const rapidjson::Value& first, const rapidjson::Value& second)
{
    // Pairs still to be compared wait in this vector, so nesting uses heap memory instead of a
    // stack frame per level.
    std::vector<std::pair<const rapidjson::Value*, const rapidjson::Value*>> pending{{&first, &second}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        // Must come first: the array and object calls below are valid only for a value of that
        // type, and only the type of a is tested after this.
        if (a->GetType() != b->GetType()) {
            return false;
        }
        if (a->IsArray()) {
            if (a->Size() != b->Size()) {
                return false;
            }
            for (rapidjson::SizeType i = 0; i < a->Size(); ++i) {
                pending.emplace_back(&(*a)[i], &(*b)[i]);
            }
        } else if (a->IsObject()) {
            if (a->MemberCount() != b->MemberCount()) {
                return false;
            }
            // Members are compared in order, which fits two readings of the same text; equal
            // objects with their members reordered would count as different. The counts match by
            // now, so checking one end is enough.
            for (auto m = a->MemberBegin(), n = b->MemberBegin(); m != a->MemberEnd(); ++m, ++n) {
                if (m->name != n->name) {
                    return false;
                }
                pending.emplace_back(&m->value, &n->value);
            }
        } else if (*a != *b) {
            return false;
        }
    }
    return true;
}

rapidjson::Document iterative(const std::string& text)
{
    rapidjson::Document document;
    // The iterative flag makes rapidjson keep its state on its own heap stack, so 200,000 nested
    // arrays can't exhaust the call stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    return document;
}

// Values in an array, each with runs of 0 to 40 of the four kinds of whitespace around
// every token, so runs start, end and cross every offset of a 16-byte block.
std::string indented()
{
    const char kinds[] = {' ', '\t', '\n', '\r'};
    std::string text = "[";
    for (size_t n = 0; n <= 40; ++n) {
        // For n = 5 this is five tabs; n = 0 leaves the tokens touching.
        const std::string space(n, kinds[n % 4]);
        text += space + "{" + space + R"("key")" + space + ":" + space + "[1," + space + "-2.5]" + space + "}" + space;
        // Entries 0 to 39 are followed by a comma, and the last one by the closing bracket.
        text += n < 40 ? "," : "]";
    }
    return text + std::string(37, ' ');
}

// Every text reads as rapidjson's iterative parser reads it: the same values, or the
// same error at the same offset.
TEST(JsonParserTest, ReadsEveryTextAsTheIterativeParserDoes)
{
    const int deep = JsonParser::kMaxRecursiveDepth;
    // firstAttempt: valid and within the depth limit, so read without the fallback.
    const struct {
        const char* name;
        // A std::string carries its own length, so the text with a NUL inside keeps all 8
        // characters instead of ending at the NUL.
        std::string text;
        bool firstAttempt;
    } cases[] = {
        {"object", R"({"a": [1, -2, 3.5, true, null, "x\u00e9"], "b": {"c": {}}, "d": 18446744073709551615})", true},
        {"scalar", "42", true},
        {"indented", indented(), true},
        {"only whitespace", std::string(40, ' '), false},
        {"a NUL inside", std::string("[1, \0 2]", 8), false},
        {"whitespace before a bad token", "[1," + std::string(33, '\t') + "x]", false},
        {"at the depth limit", nested(deep, "7"), true},
        {"past the depth limit", nested(deep + 1, "7"), false},
        {"far past the depth limit", nested(200000, "{}"), false},
        {"deep objects", deepObjects(1000), false},
        {"deep objects, cut", std::string(3000, '{'), false},
        {"cut", R"({"a": [1, 2)", false},
        {"trailing text", "{} x", false},
        {"bad escape", R"(["\q"])", false},
        {"empty", "", false},
        {"deep and cut", nested(deep + 10, "1").substr(0, static_cast<size_t>(deep + 5)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document document;
        JsonParser::parse(document, c.text.data(), c.text.size());
        // The reference result comes from rapidjson at run time, so the table needs no expected
        // values or error codes.
        const rapidjson::Document expected = iterative(c.text);
        ASSERT_EQ(document.HasParseError(), expected.HasParseError());
        if (expected.HasParseError()) {
            // The error must be the fallback's. A text that is both too deep and cut stops the
            // first attempt at the depth limit, but has to be reported as the iterative parser
            // reports it.
            EXPECT_EQ(document.GetParseError(), expected.GetParseError());
            EXPECT_EQ(document.GetErrorOffset(), expected.GetErrorOffset());
        } else {
            EXPECT_TRUE(sameValue(document, expected));
        }
        // A fresh document, so nothing left by the parse above can affect the first attempt.
        rapidjson::Document first;
        ASSERT_EQ(JsonParser::parseRecursively(first, c.text.data(), c.text.size()), c.firstAttempt);
        if (c.firstAttempt) {
            EXPECT_TRUE(sameValue(first, expected));
        }
    }
}

TEST(JsonParserTest, ReadsNoFurtherThanItsLength)
{
    // Whitespace runs to the length in runs of every size up to two vector widths. Past
    // the length lies a letter that would spoil the document, or, in a block of just the
    // text's size, memory the address checker guards.
    for (size_t spaces = 0; spaces <= 32; ++spaces) {
        // With 2 spaces the text is "[1]  x" and the length passed is 5; reading a sixth character
        // would meet the x and fail.
        const std::string text = "[1]" + std::string(spaces, ' ') + "x";
        // The copy leaves out the x and has no terminator, so its last character is the last one
        // that may be read.
        const std::vector<char> exact(text.begin(), text.end() - 1);
        for (const auto& [data, length] : {std::pair{text.data(), text.size() - 1}, std::pair{exact.data(), exact.size()}}) {
            rapidjson::Document document;
            ASSERT_TRUE(JsonParser::parseRecursively(document, data, length)) << spaces << " spaces";
            EXPECT_TRUE(document.IsArray());
        }
    }
}

TEST(JsonParserTest, AGoodTextClearsTheErrorOfAnEarlierOne)
{
    rapidjson::Document document;
    const std::string bad = "[1,";
    JsonParser::parse(document, bad.data(), bad.size());
    ASSERT_TRUE(document.HasParseError());

    const std::string good = R"({"k": "v"})";
    // Uses the same document on purpose: the error from the cut text must be gone after a
    // successful parse.
    JsonParser::parse(document, good.data(), good.size());
    ASSERT_FALSE(document.HasParseError());
    ASSERT_TRUE(document.IsObject());
    EXPECT_STREQ(document["k"].GetString(), "v");
}

TEST(JsonParserTest, StringsAreCopiedOutOfTheText)
{
    std::string text = R"({"name": "pot"})";
    rapidjson::Document document;
    JsonParser::parse(document, text.data(), text.size());
    // The same size lets the buffer be overwritten in place, so a string still pointing into it
    // would read as x's instead of "pot".
    text.assign(text.size(), 'x');
    ASSERT_TRUE(document.IsObject());
    EXPECT_STREQ(document["name"].GetString(), "pot");
}

TEST(JsonParserTest, OnlyAWholeByteOrderMarkIsSkipped)
{
    // The result is 3 or 0, nothing between: the first two bytes alone, or a different third byte,
    // count as no mark, while a mark with no text after it still counts.
    const struct {
        std::string text;
        size_t length;
    } cases[] = {{"\xEF\xBB\xBF{}", 3}, {"\xEF\xBB\xBF", 3}, {"{}", 0}, {"\xEF\xBB", 0}, {"", 0}, {"\xEF\xBB\xBE{}", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(JsonParser::byteOrderMarkLength(c.text), c.length) << c.text;
    }
}

} // namespace
