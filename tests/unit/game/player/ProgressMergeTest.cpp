#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>

#include <rapidjson/document.h>

#include "game/player/ProgressMerge.h"

namespace {

using Kind = ProgressMerge::Kind;

// The same table the test server's merge is checked against.
TEST(ProgressMergeTest, EachKindMergesAsTheServerDoes)
{
    std::ifstream file(TEST_FIXTURES_DIR "/progress_merge_cases.json");
    std::stringstream text;
    text << file.rdbuf();
    rapidjson::Document cases;
    cases.Parse(text.str().c_str());
    ASSERT_TRUE(cases.IsArray()) << "progress_merge_cases.json is a JSON array";
    ASSERT_FALSE(cases.Empty());
    const auto kindOf = [](const std::string& name) {
        return name == "count" ? Kind::Count
            : name == "max"    ? Kind::Max
            : name == "set"    ? Kind::Set
            : name == "daily"  ? Kind::Daily
                               : Kind::Stamina;
    };
    for (const auto& c : cases.GetArray()) {
        SCOPED_TRACE(c["case"].GetString());
        EXPECT_EQ(ProgressMerge::merge(kindOf(c["kind"].GetString()), c["base"].GetInt(), c["device"].GetInt(),
                      c["server"].GetInt(), 0, INT_MAX),
            c["merged"].GetInt());
    }
}

// Two devices took turns from one base: every win of both is kept.
TEST(ProgressMergeTest, TwoDevicesFromOneBaseKeepEveryWin)
{
    UploadSnapshot base;
    base.jinbi = 120;
    base.guankaTh = 2;
    base.guankaXing[1] = 2;
    base.daoju[2] = 3;
    base.tili = 30;
    base.zuanshi = 10;
    base.name = "Mei";
    base.touxiang = 3;
    base.zhuangshiSecs[4] = 0;

    UploadSnapshot server = base; // the other device won level 2 and drew a decoration
    server.jinbi = 370;
    server.guankaTh = 3;
    server.guankaXing[2] = 3;
    server.zuanshi = 10 - 8;
    server.zhuangshiSecs[4] = 86400;
    server.zhuangshiStart[4] = 1;

    UploadSnapshot device = base; // this one replayed level 1 offline and used a prop
    device.jinbi = 240;
    device.guankaXing[1] = 3;
    device.daoju[2] = 2;
    device.name = "Meimei";

    const UploadSnapshot merged = ProgressMerge::merged(base, device, server);
    EXPECT_EQ(merged.jinbi, 490);
    EXPECT_EQ(merged.zuanshi, 2);
    EXPECT_EQ(merged.guankaTh, 3);
    EXPECT_EQ(merged.guankaXing[1], 3);
    EXPECT_EQ(merged.guankaXing[2], 3);
    EXPECT_EQ(merged.daoju[2], 2);
    EXPECT_EQ(merged.zhuangshiSecs[4], 86400);
    EXPECT_EQ(merged.zhuangshiStart[4], 1);
    EXPECT_EQ(merged.name, "Meimei");
    EXPECT_EQ(merged.touxiang, 3);
    EXPECT_EQ(merged.lastWonLevel, 2);
    EXPECT_EQ(merged.allStars, 6);
}

TEST(ProgressMergeTest, WithoutABaseTheLargerOfEachIsKept)
{
    UploadSnapshot server;
    server.jinbi = 2890;
    server.zuanshi = 40;
    server.guankaTh = 6;
    server.guankaXing[5] = 1;
    server.cailiao[3] = 9;
    server.name = "Mei";
    UploadSnapshot device;
    device.jinbi = 4278;
    device.zuanshi = 12;
    device.guankaTh = 5;
    device.guankaXing[5] = 0;
    device.guankaXing[4] = 3;
    device.cailiao[3] = 2;

    const UploadSnapshot kept = ProgressMerge::keptLarger(device, server);
    EXPECT_EQ(kept.jinbi, 4278);
    EXPECT_EQ(kept.zuanshi, 40);
    EXPECT_EQ(kept.guankaTh, 6);
    EXPECT_EQ(kept.guankaXing[4], 3);
    EXPECT_EQ(kept.guankaXing[5], 1);
    EXPECT_EQ(kept.cailiao[3], 9);
    EXPECT_EQ(kept.name, "Mei") << "a device without a name keeps the server's";
}

// Time the other side added to a decoration this side saw expire is not lost with it.
TEST(ProgressMergeTest, AddedTimeRevivesAnExpiredDecoration)
{
    UploadSnapshot base;
    base.zhuangshiSecs[0] = 500;
    base.zhuangshiStart[0] = 1709000000;
    UploadSnapshot device = base;
    device.zhuangshiSecs[0] = 0;
    device.zhuangshiStart[0] = 2;
    UploadSnapshot server = base;
    server.zhuangshiSecs[0] = 500 + 604800;
    const UploadSnapshot merged = ProgressMerge::merged(base, device, server);
    EXPECT_EQ(merged.zhuangshiSecs[0], 604800);
    EXPECT_EQ(merged.zhuangshiStart[0], 1);
}

} // namespace
