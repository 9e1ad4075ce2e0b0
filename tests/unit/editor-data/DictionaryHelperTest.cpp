#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

#include "engine/editor-data/DictionaryHelper.h"
#include "tests/support/LogCapture.h"

namespace {

using editor::DictionaryHelper;

const char* const kDocument = R"({
    "int": 7, "negative": -3, "float": 2.5, "whole": 3, "big": 1e300, "huge": 3000000000,
    "true": true, "false": false, "one": 1, "text": "hi", "null": null,
    "list": [1.5, null, "two", {"k": 4}], "nested": {"k": 4},
    "twice": 1, "twice": 2
})";

class DictionaryHelperTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(doc.Parse(kDocument).HasParseError()); }

    DictionaryHelper* dic() const { return DictionaryHelper::getInstance(); }

    rapidjson::Document doc;
};

TEST_F(DictionaryHelperTest, IntegersAreReadOnlyFromIntegerMembers)
{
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
    for (const auto& c : cases) {
        EXPECT_EQ(dic()->getIntValue(doc, c.key, 99), c.expected) << c.key;
    }
}

TEST_F(DictionaryHelperTest, FloatsComeFromEveryNumberWithinFloatRange)
{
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
    for (const auto& c : cases) {
        EXPECT_EQ(dic()->getFloatValue(doc, c.key, -1.0f), c.expected) << c.key;
    }
}

TEST_F(DictionaryHelperTest, OnlyJsonTrueIsTrueAndOnlyAbsenceGivesTheDefault)
{
    EXPECT_TRUE(dic()->getBooleanValue(doc, "true", false));
    EXPECT_FALSE(dic()->getBooleanValue(doc, "false", true));
    EXPECT_FALSE(dic()->getBooleanValue(doc, "one", true));
    EXPECT_FALSE(dic()->getBooleanValue(doc, "text", true));
    EXPECT_TRUE(dic()->getBooleanValue(doc, "missing", true));
    EXPECT_TRUE(dic()->getBooleanValue(doc, "null", true));
}

TEST_F(DictionaryHelperTest, StringsAndCountsNeedTheirOwnTypes)
{
    EXPECT_STREQ(dic()->getStringValue(doc, "text", "d"), "hi");
    EXPECT_STREQ(dic()->getStringValue(doc, "int", "d"), "d");
    EXPECT_STREQ(dic()->getStringValue(doc, "missing", "d"), "d");
    EXPECT_EQ(dic()->getStringValue(doc, "null"), nullptr);

    EXPECT_EQ(dic()->getArrayCount(doc, "list", -1), 4);
    EXPECT_EQ(dic()->getArrayCount(doc, "nested", -1), -1);
    EXPECT_EQ(dic()->getArrayCount(doc, "missing", -1), -1);
}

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
    EXPECT_TRUE(dic()->getSubDictionary(doc, "list", 4).IsNull());
    EXPECT_TRUE(dic()->getSubDictionary(doc, "list", -1).IsNull());
    EXPECT_TRUE(dic()->getSubDictionary(doc, "nested", 0).IsNull());
    EXPECT_EQ(dic()->getIntValue(dic()->getSubDictionary(doc, "nested"), "k", 0), 4);
}

TEST_F(DictionaryHelperTest, ExistenceCountsNullMembersButNotOutOfRangeIndexes)
{
    EXPECT_TRUE(dic()->checkObjectExist(doc, "null"));
    EXPECT_EQ(dic()->getIntValue(doc, "null", 5), 5);
    EXPECT_FALSE(dic()->checkObjectExist(doc, "missing"));
    EXPECT_FALSE(dic()->checkObjectExist(dic()->getSubDictionary(doc, "missing"), "k"));

    const rapidjson::Value& list = dic()->getSubDictionary(doc, "list");
    EXPECT_TRUE(dic()->checkObjectExist(list, 0));
    EXPECT_TRUE(dic()->checkObjectExist(list, 3));
    EXPECT_FALSE(dic()->checkObjectExist(list, 4));
    EXPECT_FALSE(dic()->checkObjectExist(list, -1));
    EXPECT_FALSE(dic()->checkObjectExist(doc, 0));
}

TEST_F(DictionaryHelperTest, ReadsOnValuesThatAreNotObjectsGiveDefaults)
{
    const rapidjson::Value& list = dic()->getSubDictionary(doc, "list");
    EXPECT_EQ(dic()->getIntValue(list, "k", 8), 8);
    EXPECT_FALSE(dic()->checkObjectExist(list, "k"));
    EXPECT_EQ(dic()->getIntValue(doc, nullptr, 8), 8);
}

TEST_F(DictionaryHelperTest, AMemberOfTheWrongTypeIsLoggedWithItsKey)
{
    testsupport::LogCapture log;
    EXPECT_EQ(dic()->getIntValue(doc, "text", 0), 0);
    EXPECT_TRUE(log.contains("\"text\" is a string, not a 32-bit integer"));
    EXPECT_EQ(dic()->getIntValue(doc, "missing", 0), 0);
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace
