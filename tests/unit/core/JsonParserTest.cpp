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
    return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}

std::string deepObjects(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "{\"a\":";
    }
    return text + "1" + std::string(static_cast<size_t>(depth), '}');
}

// Compares two values without recursing: deep documents would exhaust the stack.
bool sameValue(const rapidjson::Value& first, const rapidjson::Value& second)
{
    std::vector<std::pair<const rapidjson::Value*, const rapidjson::Value*>> pending{{&first, &second}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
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
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    return document;
}

// Every text reads as rapidjson's iterative parser reads it: the same values, or the
// same error at the same offset.
TEST(JsonParserTest, ReadsEveryTextAsTheIterativeParserDoes)
{
    const int deep = JsonParser::kMaxRecursiveDepth;
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"object", R"({"a": [1, -2, 3.5, true, null, "x\u00e9"], "b": {"c": {}}, "d": 18446744073709551615})"},
        {"scalar", "42"},
        {"at the depth limit", nested(deep, "7")},
        {"past the depth limit", nested(deep + 1, "7")},
        {"far past the depth limit", nested(200000, "{}")},
        {"deep objects", deepObjects(1000)},
        {"deep objects, cut", std::string(3000, '{')},
        {"cut", R"({"a": [1, 2)"},
        {"trailing text", "{} x"},
        {"bad escape", R"(["\q"])"},
        {"empty", ""},
        {"deep and cut", nested(deep + 10, "1").substr(0, static_cast<size_t>(deep + 5))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document document;
        JsonParser::parse(document, c.text.data(), c.text.size());
        const rapidjson::Document expected = iterative(c.text);
        ASSERT_EQ(document.HasParseError(), expected.HasParseError());
        if (expected.HasParseError()) {
            EXPECT_EQ(document.GetParseError(), expected.GetParseError());
            EXPECT_EQ(document.GetErrorOffset(), expected.GetErrorOffset());
        } else {
            EXPECT_TRUE(sameValue(document, expected));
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
    text.assign(text.size(), 'x');
    ASSERT_TRUE(document.IsObject());
    EXPECT_STREQ(document["name"].GetString(), "pot");
}

TEST(JsonParserTest, OnlyAWholeByteOrderMarkIsSkipped)
{
    const struct {
        std::string text;
        size_t length;
    } cases[] = {{"\xEF\xBB\xBF{}", 3}, {"\xEF\xBB\xBF", 3}, {"{}", 0}, {"\xEF\xBB", 0}, {"", 0}, {"\xEF\xBB\xBE{}", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(JsonParser::byteOrderMarkLength(c.text), c.length) << c.text;
    }
}

} // namespace
