/*
 * Pins down the clock and day texts, stored integers and calendar of GameTools, along with text
 * splitting, random ranges and the device clock. Many tests run a table of inputs and exact
 * results, or list the raw draws through ScriptedRandom so that a range can be computed by hand.
 * The fixture provides the store, tables and player that the tests change, and a LogCapture shows
 * that bad input is reported as well as survived.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/__Array.h"
#include "engine/core/__String.h"
#include "game/core/GameTools.h"
#include "game/data/SXml.h"
#include "tests/unit/game/player/UserDataTestSupport.h"
#include "game/base/GameClock.h"
#include "game/base/TextPieces.h"
#include "game/base/GameRandom.h"

namespace {

using gamedatatest::ScriptedRandom;
using Pieces = std::vector<std::string>;

class GameToolsTest : public userdatatest::UserDataTest {};

// Copies the strings out in order so that a split can be compared as a plain vector. The cast is
// unchecked: each element has to be an engine::__String.
Pieces pieces(engine::__Array* array)
{
    Pieces out;
    for (int64_t i = 0; i < array->count(); ++i) {
        out.push_back(static_cast<engine::__String*>(array->getObjectAtIndex(i))->getString());
    }
    return out;
}

TEST_F(GameToolsTest, ClockTextsCountMinutesAndSecondsThenHours)
{
    // 3725 is 3600 + 2 * 60 + 5, hence 1:02:05. Hours appear from 3600 on, without padding, and do
    // not turn into days: 360000 gives 100 hours. A negative time shows as zero.
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{0, "00:00"}, {59, "00:59"}, {600, "10:00"}, {3599, "59:59"}, {3600, "1:00:00"}, {3725, "1:02:05"},
        {86399, "23:59:59"}, {360000, "100:00:00"}, {-5, "00:00"}};
    for (const auto& item : cases) {
        EXPECT_STREQ(GameTools::getTimeString(item.seconds), item.text) << item.seconds;
    }
    EXPECT_STREQ(GameTools::getTimeString(125, "'"), "02'05");
    EXPECT_STREQ(GameTools::getTimeString(3725, " - "), "1 - 02 - 05");
    // Outside text is never a format.
    EXPECT_STREQ(GameTools::getTimeString(61, "%s%n"), "01%s%n01");
}

TEST_F(GameToolsTest, DayTextsNameTheDaysWithTheWordForDay)
{
    // Taken from the table instead of being spelled out, so the test holds whatever the word is.
    const std::string day =
        SXmlManage::getInstance()->getXml("xml/words.xml")->getCString("shangdiandanweitian", "name", "?");
    ASSERT_FALSE(day.empty());
    EXPECT_STREQ(GameTools::getDayTimeString(59), "00:59");
    EXPECT_STREQ(GameTools::getDayTimeString(86399), "23:59:59");
    EXPECT_EQ(std::string(GameTools::getDayTimeString(86400)), "1" + day + "0:00:00");
    // One of each unit, so a unit dropped or counted twice would show.
    EXPECT_EQ(std::string(GameTools::getDayTimeString(86400 + 3600 + 60 + 1)), "1" + day + "1:01:01");
    EXPECT_EQ(std::string(GameTools::getDayTimeString(3 * 86400 + 23 * 3600 + 59 * 60 + 59)), "3" + day + "23:59:59");
}

TEST_F(GameToolsTest, ADayTextWithoutTheWordIsLoggedAndStillCounts)
{
    // The table now holds only another id, so the lookup of the word fails.
    tables.write("words", "<RECORD id=\"other\" name=\"x\"/>");
    settingstest::LogCapture log;
    // Two days and 5 s: without the word, "2" and "0:00:05" stand directly together.
    EXPECT_STREQ(GameTools::getDayTimeString(2 * 86400 + 5), "20:00:05");
    EXPECT_TRUE(log.contains("no text \"shangdiandanweitian\""));
}

TEST_F(GameToolsTest, SplittingDropsEmptyRuns)
{
    const struct {
        const char* text;
        char separator;
        Pieces expected;
    } cases[] = {
        {"a,,b,", ',', {"a", "b"}},
        {",,", ',', {}},
        {"", ',', {}},
        {"whole", ',', {"whole"}},
        {",lead", ',', {"lead"}},
        {"one|two|three", '|', {"one", "two", "three"}},
        {"a,b", '|', {"a,b"}},
        {"找不到,连接超时", ',', {"找不到", "连接超时"}},
    };
    for (const auto& item : cases) {
        engine::__Array* result = TextPieces::split(item.text, item.separator);
        ASSERT_NE(result, nullptr) << item.text;
        EXPECT_EQ(pieces(result), item.expected) << item.text;
        // Both forms of the split have to agree on every row.
        EXPECT_EQ(TextPieces::pieces(item.text, item.separator), item.expected) << item.text;
    }
    // No text gives no array, unlike an empty text, which gives an empty one.
    EXPECT_EQ(TextPieces::split(nullptr, ','), nullptr);
}

TEST_F(GameToolsTest, RandomRangesAreHalfOpenOverTheGameDraws)
{
    ScriptedRandom random({0, 9, 10, 25, RAND_MAX});
    std::vector<int> drawn;
    for (int i = 0; i < 5; ++i) {
        drawn.push_back(gameRandBetween(3, 13));
    }
    // The range is 10 wide, so each draw counts modulo 10 from 3: 9 gives 12, 10 wraps to 3 and 25
    // gives 8. The upper end, 13, is not reached.
    EXPECT_EQ(drawn, (std::vector<int>{3, 12, 3, 8, 3 + RAND_MAX % 10}));
    EXPECT_EQ(gameRandBetween(1, 2), 1);
    // The script starts over after its five numbers: the line above used the 0, so this draw is
    // the 9 and the result is 4.
    EXPECT_EQ(gameRandBetween(-5, 5), -5 + 9 % 10);
}

TEST_F(GameToolsTest, RandomRangeEdges)
{
    ScriptedRandom random({7});
    // An empty range draws nothing and gives 0.
    EXPECT_EQ(gameRandBetween(5, 5), 0);
    // The width here, 4294967295, does not fit in an int, so it has to be computed in a wider or
    // unsigned type.
    EXPECT_EQ(gameRandBetween(INT_MIN, INT_MAX), INT_MIN + 7);
    settingstest::LogCapture log;
    // Reversed ends are swapped and logged: the range becomes 3 to 13, and the draw of 7 gives 10.
    EXPECT_EQ(gameRandBetween(13, 3), 3 + 7);
    EXPECT_TRUE(log.contains("random range 13 to 3 is reversed"));
}

TEST_F(GameToolsTest, IntegerSettingsAreKeptAcrossARestart)
{
    EXPECT_EQ(GameTools::getIntForKey("shicaibuzu_first", 0), 0);
    GameTools::setIntForKey("shicaibuzu_first", 3);
    GameTools::setIntForKey("shicaibuzu_two", -2);
    // From here on the values have to come from what was saved, negative ones included.
    settingstest::FreshFolders::restart();
    EXPECT_EQ(GameTools::getIntForKey("shicaibuzu_first", 0), 3);
    EXPECT_EQ(GameTools::getIntForKey("shicaibuzu_two", 0), -2);
    EXPECT_EQ(GameTools::getIntForKey("absent", 41), 41);

    settingstest::LogCapture log;
    GameTools::setIntForKey(nullptr, 5);
    GameTools::setIntForKey("", 5);
    EXPECT_EQ(GameTools::getIntForKey(nullptr, 9), 9);
    EXPECT_TRUE(log.contains("setting of 5 refused: no key"));
    EXPECT_TRUE(log.contains("setting read without a key; 9 is used"));
    // The refused write must not leave a value behind under the empty key.
    EXPECT_FALSE(stored(""));
}

TEST_F(GameToolsTest, TheCalendarFollowsTheGameClock)
{
    UserData* user = load();
    // 2024-03-01 12:00:00 UTC: day 60 of a leap year.
    user->serverTime = 1709294400;
    std::tm local = GameTools::getLocalTime();
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024.
    EXPECT_EQ(local.tm_year, 124);
    EXPECT_EQ(local.tm_mon, 2);
    EXPECT_EQ(local.tm_mday, 1);
    EXPECT_EQ(local.tm_hour, 12);
    // Days count from 0: January and February 2024 have 31 + 29 = 60 days, so 1 March is 60 and 31
    // December is 365.
    EXPECT_EQ(GameTools::getDayOfYear(), 60);
    user->serverTime = 1735646400; // 2024-12-31 12:00:00
    EXPECT_EQ(GameTools::getDayOfYear(), 365);
}

TEST_F(GameToolsTest, TheCurrentTimeIsTheDeviceClock)
{
    const long before = static_cast<long>(std::time(nullptr));
    const long now = GameClock::now();
    EXPECT_GE(now, before);
    // Two seconds of slack, as the clock may tick between the two readings.
    EXPECT_LE(now, before + 2);
}

} // namespace
