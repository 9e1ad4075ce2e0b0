#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level/PauseLayer.h"

namespace {

// The game's own nickname check: case and spaces disguise no banned word, a Latin one
// counts only standing alone, so ordinary names pass.
TEST(PauseLayerNicknameTest, BannedWordsAreFoundWhateverTheirCaseAndSpaces)
{
    const std::vector<std::string> banned = {"管理员", "系统", "GM", "admin", ""};
    const struct {
        const char* name;
        const char* refusal;
    } cases[] = {
        {"大厨阿四", ""},
        {"Egmont", ""},
        {"Big Mama", ""},
        {"badminton", ""},
        {"GMTom", ""},
        {"abc", "nichengxianzhi"},
        {"火锅小掌柜1", "nichengxianzhi"},
        {"ab\ncd", "feifazifu"},
        {"ADMIN", "feifazifu"},
        {"Admin12", "feifazifu"},
        {"大厨gm", "feifazifu"},
        {"GM Tom", "feifazifu"},
        {"G M Tom", "feifazifu"},
        {"Tom g m", "feifazifu"},
        {"xx ad min", "feifazifu"},
        {"大厨\xe3\x80\x80G M", "feifazifu"},
        {"系 统", "feifazifu"},
        {"管\xc2\xa0理员", "feifazifu"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PauseLayer::nicknameRefusal(c.name, banned), c.refusal) << c.name;
    }
}

} // namespace
