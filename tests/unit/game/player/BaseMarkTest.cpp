// A base rebuilt from candidates is taken group by group, each group only as one that
// bears its part of the stored base's mark.
#include <gtest/gtest.h>

#include <string>

#include "game/player/BaseMark.h"

namespace {

TEST(BaseMarkTest, EachGroupIsTheCandidateThatBearsItsMark)
{
    const std::string base = R"({"guanka_xing":{"1":3,"2":0},"shop":{"djgmsxid_1":2080400}})";
    const std::string mark = BaseMark::of(base);
    // One candidate's stars are the base's, the other's purchases.
    const std::string blank = R"({"guanka_xing":{"1":3,"2":0},"shop":{"djgmsxid_1":0}})";
    const std::string device = R"({"guanka_xing":{"1":3,"2":1},"shop":{"djgmsxid_1":2080400}})";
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

} // namespace
