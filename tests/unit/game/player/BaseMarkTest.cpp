// A base rebuilt from candidates is taken group by group, each group only as one that
// bears its part of the stored base's mark; the shop's purchases are kept whole.
#include <gtest/gtest.h>

#include <string>

#include "game/player/BaseMark.h"

namespace {

TEST(BaseMarkTest, EachGroupIsTheCandidateThatBearsItsMark)
{
    const std::string base = R"({"guanka_xing":{"1":3,"2":0},"shengji":{"index_1":1,"kaishi_1":500}})";
    const std::string mark = BaseMark::of(base);
    // One candidate's stars are the base's, the other's upgrades.
    const std::string blank = R"({"guanka_xing":{"1":3,"2":0},"shengji":{"index_1":0,"kaishi_1":0}})";
    const std::string device = R"({"guanka_xing":{"1":3,"2":1},"shengji":{"index_1":1,"kaishi_1":500}})";
    EXPECT_EQ(BaseMark::assemble(mark, {device, blank}), base);
    EXPECT_EQ(BaseMark::assemble(mark, {base}), base);
    // A group none bears, no mark, or no candidates: nothing is rebuilt.
    EXPECT_EQ(BaseMark::assemble(mark, {device}), "");
    EXPECT_EQ(BaseMark::assemble(mark, {blank}), "");
    EXPECT_EQ(BaseMark::assemble("", {base}), "");
    EXPECT_EQ(BaseMark::assemble(mark, {}), "");
    EXPECT_EQ(BaseMark::assemble(mark, {"{broken"}), "");
    EXPECT_NE(BaseMark::of(device), mark);
}

// The purchases left of the base's day stand whatever day the candidates count.
TEST(BaseMarkTest, TheShopsPurchasesAreTheBasesOwn)
{
    const std::string base = R"({"gamedata":{"jinbi":100},"shop":{"djgmsxid_1":2080500,"lingquVIP_1":0}})";
    const std::string nextDay = R"({"gamedata":{"jinbi":100},"shop":{"djgmsxid_1":2080600,"lingquVIP_1":0}})";
    EXPECT_EQ(BaseMark::assemble(BaseMark::of(base), {nextDay}), base);
}

} // namespace
