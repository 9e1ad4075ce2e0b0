/*
 * Reads one small JSON document through typed getters and checks what each returns for a fitting,
 * absent, null or wrongly typed member. Most lookups take an object, a key and a default, and the
 * default marks a value that could not be read. Many are made twice, once on the parsed value and
 * once on a JsonMembers index built from it, and both must agree. The fixture parses the document
 * before each test; the index is also tested alone on a large object, and the last test checks
 * what is logged.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

#include "engine/editor-data/DictionaryHelper.h"
#include "tests/support/LogCapture.h"

namespace {

using editor::DictionaryHelper;

// The values sit at the edges of the types: "huge" is above the 32-bit limit of 2147483647 but
// fits a float, "big" is beyond float range, and "twice" appears two times to show which one is
// taken.
const char* const kDocument = R"({
    "int": 7, "negative": -3, "float": 2.5, "whole": 3, "big": 1e300, "huge": 3000000000,
    "true": true, "false": false, "one": 1, "text": "hi", "null": null,
    "list": [1.5, null, "two", {"k": 4}], "nested": {"k": 4},
    "twice": 1, "twice": 2
})";

class DictionaryHelperTest : public ::testing::Test {
protected:
    // A parse error is a fatal failure here, so the test body does not run on a broken document.
    void SetUp() override { ASSERT_FALSE(doc.Parse(kDocument).HasParseError()); }

    DictionaryHelper* dic() const { return DictionaryHelper::getInstance(); }

    rapidjson::Document doc;
};

TEST_F(DictionaryHelperTest, IntegersAreReadOnlyFromIntegerMembers)
{
    // The default 99 occurs nowhere in the document, so it proves a fallback. A fraction is not
    // truncated: 2.5 gives 99, not 2. Of the two "twice" members the first, 1, is taken.
    const struct {
        const char* key;
        int expected;
    } cases[] = {
        {"int", 7},
        {"negative", -3},
        {"null", 99},
        {"missing", 99},
        {"float", 99},
        {"huge", 99},
        {"text", 99},
        {"twice", 1},
    };
    const editor::JsonMembers members(doc);
    for (const auto& c : cases) {
        EXPECT_EQ(dic()->getIntValue(doc, c.key, 99), c.expected) << c.key;
        EXPECT_EQ(dic()->getIntValue(members, c.key, 99), c.expected) << c.key;
    }
}

TEST_F(DictionaryHelperTest, FloatsComeFromEveryNumberWithinFloatRange)
{
    // Whole numbers convert, even 3000000000, which the integer getter refuses. True is no number,
    // and 1e300 gives the default rather than infinity.
    const struct {
        const char* key;
        float expected;
    } cases[] = {
        {"float", 2.5f},
        {"whole", 3.0f},
        {"huge", 3e9f},
        {"negative", -3.0f},
        {"null", -1.0f},
        {"missing", -1.0f},
        {"text", -1.0f},
        {"true", -1.0f},
        {"big", -1.0f},
    };
    const editor::JsonMembers members(doc);
    for (const auto& c : cases) {
        EXPECT_EQ(dic()->getFloatValue(doc, c.key, -1.0f), c.expected) << c.key;
        EXPECT_EQ(dic()->getFloatValue(members, c.key, -1.0f), c.expected) << c.key;
    }
}

TEST_F(DictionaryHelperTest, OnlyJsonTrueIsTrueAndOnlyAbsenceGivesTheDefault)
{
    EXPECT_TRUE(dic()->getBooleanValue(doc, "true", false));
    EXPECT_FALSE(dic()->getBooleanValue(doc, "false", true));
    // The default is true here, so false can only mean that the member was present with another
    // type. A number or a text is thus not treated like an absent member; null, further down, is.
    EXPECT_FALSE(dic()->getBooleanValue(doc, "one", true));
    EXPECT_FALSE(dic()->getBooleanValue(doc, "text", true));
    EXPECT_TRUE(dic()->getBooleanValue(doc, "missing", true));
    EXPECT_TRUE(dic()->getBooleanValue(doc, "null", true));

    const editor::JsonMembers members(doc);
    EXPECT_TRUE(dic()->getBooleanValue(members, "true", false));
    EXPECT_FALSE(dic()->getBooleanValue(members, "false", true));
    EXPECT_FALSE(dic()->getBooleanValue(members, "one", true));
    EXPECT_TRUE(dic()->getBooleanValue(members, "missing", true));
    EXPECT_TRUE(dic()->getBooleanValue(members, "null", true));
}

TEST_F(DictionaryHelperTest, StringsAndCountsNeedTheirOwnTypes)
{
    EXPECT_STREQ(dic()->getStringValue(doc, "text", "d"), "hi");
    EXPECT_STREQ(dic()->getStringValue(doc, "int", "d"), "d");
    EXPECT_STREQ(dic()->getStringValue(doc, "missing", "d"), "d");
    // Without a default argument the fallback is a null pointer, so such a caller has to check
    // before using the text.
    EXPECT_EQ(dic()->getStringValue(doc, "null"), nullptr);

    // The count includes the null element: 1.5, null, "two" and the object make four. An object is
    // no list and gives the default.
    EXPECT_EQ(dic()->getArrayCount(doc, "list", -1), 4);
    EXPECT_EQ(dic()->getArrayCount(doc, "nested", -1), -1);
    EXPECT_EQ(dic()->getArrayCount(doc, "missing", -1), -1);
}

// The list mixes types so that each index tests one case: 0 is a number, 1 null, 2 a text, 3 an
// object, and 9 is past the end.
TEST_F(DictionaryHelperTest, ArrayElementsFallBackOnNullWrongTypeOrRange)
{
    EXPECT_EQ(dic()->getFloatValueFromArray(doc, "list", 0, -1.0f), 1.5f);
    EXPECT_EQ(dic()->getFloatValueFromArray(doc, "list", 1, -1.0f), -1.0f);
    EXPECT_EQ(dic()->getFloatValueFromArray(doc, "list", 2, -1.0f), -1.0f);
    EXPECT_EQ(dic()->getFloatValueFromArray(doc, "list", 9, -1.0f), -1.0f);
    EXPECT_EQ(dic()->getFloatValueFromArray(doc, "nested", 0, -1.0f), -1.0f);
    EXPECT_STREQ(dic()->getStringValueFromArray(doc, "list", 2, "d"), "two");
    EXPECT_STREQ(dic()->getStringValueFromArray(doc, "list", 1, "d"), "d");
    EXPECT_STREQ(dic()->getStringValueFromArray(doc, "list", 0, "d"), "d");

    EXPECT_EQ(dic()->getIntValue(dic()->getDictionaryFromArray(doc, "list", 3), "k", 0), 4);
    // Four elements end at index 3, so 4 is the first one out of range. A bad index, or an object
    // in place of a list, gives a JSON null value that can still be passed to the other getters.
    EXPECT_TRUE(dic()->getSubDictionary(doc, "list", 4).IsNull());
    EXPECT_TRUE(dic()->getSubDictionary(doc, "list", -1).IsNull());
    EXPECT_TRUE(dic()->getSubDictionary(doc, "nested", 0).IsNull());
    EXPECT_EQ(dic()->getIntValue(dic()->getSubDictionary(doc, "nested"), "k", 0), 4);
}

TEST_F(DictionaryHelperTest, ExistenceCountsNullMembersButNotOutOfRangeIndexes)
{
    // Existence and value differ for null: the member exists, yet reading it gives the default.
    EXPECT_TRUE(dic()->checkObjectExist(doc, "null"));
    EXPECT_EQ(dic()->getIntValue(doc, "null", 5), 5);
    EXPECT_FALSE(dic()->checkObjectExist(doc, "missing"));
    // The lookup in a missing object is made on the null value returned for it, so chained calls
    // need no check in between.
    EXPECT_FALSE(dic()->checkObjectExist(dic()->getSubDictionary(doc, "missing"), "k"));

    const rapidjson::Value& list = dic()->getSubDictionary(doc, "list");
    EXPECT_TRUE(dic()->checkObjectExist(list, 0));
    EXPECT_TRUE(dic()->checkObjectExist(list, 3));
    EXPECT_FALSE(dic()->checkObjectExist(list, 4));
    EXPECT_FALSE(dic()->checkObjectExist(list, -1));
    // An index is answered for lists only; an object has no element 0, however many members it
    // has.
    EXPECT_FALSE(dic()->checkObjectExist(doc, 0));
}

// A list has no named members and a null key names none, so both reads end in the default.
TEST_F(DictionaryHelperTest, ReadsOnValuesThatAreNotObjectsGiveDefaults)
{
    const rapidjson::Value& list = dic()->getSubDictionary(doc, "list");
    EXPECT_EQ(dic()->getIntValue(list, "k", 8), 8);
    EXPECT_FALSE(dic()->checkObjectExist(list, "k"));
    EXPECT_EQ(dic()->getIntValue(doc, nullptr, 8), 8);
}

TEST_F(DictionaryHelperTest, AnIndexedObjectAnswersAsASearchedOne)
{
    const editor::JsonMembers members(doc);
    EXPECT_STREQ(dic()->getStringValue(members, "text", "d"), "hi");
    EXPECT_STREQ(dic()->getStringValue(members, "int", "d"), "d");
    EXPECT_EQ(dic()->getStringValue(members, "null"), nullptr);
    EXPECT_TRUE(dic()->checkObjectExist(members, "null"));
    EXPECT_FALSE(dic()->checkObjectExist(members, "missing"));
    EXPECT_FALSE(dic()->checkObjectExist(members, nullptr));
    EXPECT_EQ(dic()->getIntValue(dic()->getSubDictionary(members, "nested"), "k", 0), 4);
    EXPECT_TRUE(dic()->getSubDictionary(members, "missing").IsNull());
    // Names that share a prefix or differ in length only are told apart.
    EXPECT_FALSE(dic()->checkObjectExist(members, "tex"));
    EXPECT_FALSE(dic()->checkObjectExist(members, "texts"));

    // An index built from a list or from an empty object is valid and finds nothing.
    const editor::JsonMembers ofAList(dic()->getSubDictionary(doc, "list"));
    EXPECT_EQ(ofAList.find("k"), nullptr);
    const rapidjson::Value empty(rapidjson::kObjectType);
    EXPECT_EQ(editor::JsonMembers(empty).find("k"), nullptr);
}

TEST(JsonMembersTest, EveryMemberOfALargeObjectIsFoundAndTheFirstOfANameWins)
{
    // Enough members to fill many slots, with names that differ in one character.
    std::string text = "{";
    // Writes k0 to k299, each with its own number as value, so a lookup that lands on the wrong
    // member is noticed by its value.
    for (int i = 0; i < 300; ++i) {
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    }
    // A second "k7" with -1 comes last; the loop below still expects 7 for it. The empty name is a
    // key like the others and must be found with its 5.
    text += "\"k7\": -1, \"\": 5}";
    rapidjson::Document big;
    ASSERT_FALSE(big.Parse(text.c_str()).HasParseError());
    const editor::JsonMembers members(big);
    for (int i = 0; i < 300; ++i) {
        const std::string key = "k" + std::to_string(i);
        const rapidjson::Value* found = members.find(key.c_str());
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(found->GetInt(), i) << key;
    }
    // Neither the next number nor the bare prefix is a member, so a near match must not be
    // returned.
    EXPECT_EQ(members.find("k300"), nullptr);
    EXPECT_EQ(members.find("k"), nullptr);
    ASSERT_NE(members.find(""), nullptr);
    EXPECT_EQ(members.find("")->GetInt(), 5);
}

TEST_F(DictionaryHelperTest, AMemberOfTheWrongTypeIsLoggedWithItsKey)
{
    testsupport::LogCapture log;
    EXPECT_EQ(dic()->getIntValue(doc, "text", 0), 0);
    EXPECT_TRUE(log.contains("\"text\" is a string, not a 32-bit integer"));
    EXPECT_EQ(dic()->getIntValue(doc, "missing", 0), 0);
    // The count is still the one line from "text": a missing member is normal and logs nothing.
    EXPECT_EQ(log.lines().size(), 1u);
    // The indexed lookup logs a wrong type just as the search does.
    EXPECT_EQ(dic()->getFloatValue(editor::JsonMembers(doc), "text", 0.0f), 0.0f);
    EXPECT_TRUE(log.contains("\"text\" is a string, not a number within float range"));
}

} // namespace
