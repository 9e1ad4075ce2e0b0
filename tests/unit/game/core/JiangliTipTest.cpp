/*
 * Checks how a reward tip puts a number into its text, and how a reward list splits into items at
 * ';' and into id and count at ','.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/JiangliTip.h"

namespace {

TEST(JiangliTipTest, ATextTakesItsOneNumberAndNothingElse)
{
    struct Case {
        const char* format;
        double value;
        const char* shown;
    };
    // The value is a double for whole and fractional texts alike: 6 shows as "6" through %d, and
    // 1.5 as "1.5" through %.1f.
    const Case cases[] = {
        {"当日充值满%d元", 6, "当日充值满6元"},
        {"结算金币%.1f倍", 1.5, "结算金币1.5倍"},
        {"升级时间缩短%d%%", 20, "升级时间缩短20%"},
        {"%d", -3, "-3"},
        {"开启神秘集市第二页", 1, "开启神秘集市第二页"},
        // Anything but one number conversion stays as it is.
        {"%s%n", 1, "%s%n"},
        {"%d and %d", 1, "%d and %d"},
        {"%5d", 1, "%5d"},
        {"%.123f", 1, "%.123f"},
        {"100%", 1, "100%"},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JiangliTip::fillNumber(c.format, c.value), c.shown) << c.format;
    }
}

TEST(JiangliTipTest, RewardListsSkipEmptyPieces)
{
    // The empty piece in "10,,20" is dropped before the fields are read, so 20 is still the count.
    const std::vector<JiangliTip::Item> items = JiangliTip::items(";1,3;;10,,20;2004,7;");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, 1);
    EXPECT_EQ(items[0].count, 3);
    EXPECT_EQ(items[1].id, 10);
    EXPECT_EQ(items[1].count, 20);
    EXPECT_EQ(items[2].id, 2004);
    EXPECT_EQ(items[2].count, 7);
    EXPECT_TRUE(JiangliTip::items("").empty());
    EXPECT_EQ(JiangliTip::items("5")[0].count, 0) << "an item without its count";
    EXPECT_EQ(JiangliTip::numbers("1,5,,2,"), (std::vector<int>{1, 5, 2}));
}

} // namespace
