#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "game/data/SXml.h"
#include "game/player/ProgressMerge.h"
#include "game/player/UpgradePrices.h"
#include "tests/unit/game/data/GameDataTestSupport.h"

namespace {

using Kind = ProgressMerge::Kind;

// The same table the test server's merge is checked against: rows of one member's kind,
// and rows of whole copies (each side's members that differ from the base).
rapidjson::Document sharedCases()
{
    std::ifstream file(TEST_FIXTURES_DIR "/progress_merge_cases.json");
    std::stringstream text;
    text << file.rdbuf();
    rapidjson::Document cases;
    cases.Parse(text.str().c_str());
    return cases;
}

// The snapshot's value of an upload document's member; null for one the table's rows
// have no use for.
int* member(UploadSnapshot& copy, const std::string& group, const std::string& name)
{
    const auto numbered = [&name](const char* prefix) {
        const std::string head(prefix);
        return name.compare(0, head.size(), head) == 0 ? std::atoi(name.c_str() + head.size()) : -1;
    };
    if (group == "gamedata") {
        if (name == "jinbi" || name == "zuanshi") {
            return name == "jinbi" ? &copy.jinbi : &copy.zuanshi;
        }
        const int chest = numbered("baoxiang");
        return chest >= 1 && static_cast<size_t>(chest) <= copy.baoxiang.size() ? &copy.baoxiang[chest - 1] : nullptr;
    }
    if (group == "zhuangshi") {
        const bool timer = numbered("sj") >= 0;
        const auto i = static_cast<size_t>(timer ? numbered("sj") : numbered(""));
        return i < copy.zhuangshiSecs.size() ? (timer ? &copy.zhuangshiStart[i] : &copy.zhuangshiSecs[i]) : nullptr;
    }
    if (group == "chuju") {
        const auto id = static_cast<size_t>(numbered(""));
        return id < copy.chuju.size() ? &copy.chuju[id] : nullptr;
    }
    if (group == "shengji") {
        for (auto [prefix, values] : {std::pair{"index_", &copy.upgrading}, std::pair{"kaishi_", &copy.upgradeStart},
                 std::pair{"time_", &copy.upgradeTime}}) {
            const auto id = static_cast<size_t>(numbered(prefix));
            if (id < values->size()) {
                return &(*values)[id];
            }
        }
    }
    return nullptr;
}

// Sets the members of a document of groups in copy.
void apply(const rapidjson::Value& document, UploadSnapshot& copy)
{
    for (const auto& group : document.GetObject()) {
        for (const auto& value : group.value.GetObject()) {
            int* kept = member(copy, group.name.GetString(), value.name.GetString());
            ASSERT_NE(kept, nullptr) << group.name.GetString() << "." << value.name.GetString();
            *kept = value.value.GetInt();
        }
    }
}

TEST(ProgressMergeTest, EachKindMergesAsTheServerDoes)
{
    const rapidjson::Document cases = sharedCases();
    ASSERT_TRUE(cases.IsArray()) << "progress_merge_cases.json is a JSON array";
    ASSERT_FALSE(cases.Empty());
    const auto kindOf = [](const std::string& name) {
        return name == "count" ? Kind::Count
            : name == "max"    ? Kind::Max
            : name == "set"    ? Kind::Set
            : name == "daily"  ? Kind::Daily
            : name == "chest"  ? Kind::Chest
                               : Kind::Stamina;
    };
    for (const auto& c : cases.GetArray()) {
        if (!c.HasMember("kind")) {
            continue;
        }
        SCOPED_TRACE(c["case"].GetString());
        EXPECT_EQ(ProgressMerge::merge(kindOf(c["kind"].GetString()), c["base"].GetInt(), c["device"].GetInt(),
                      c["server"].GetInt(), 0, INT_MAX),
            c["merged"].GetInt());
    }
}

TEST(ProgressMergeTest, WholeCopiesMergeAsTheServerDoes)
{
    const rapidjson::Document cases = sharedCases();
    ASSERT_TRUE(cases.IsArray());
    int copies = 0;
    for (const auto& c : cases.GetArray()) {
        if (c.HasMember("kind")) {
            continue;
        }
        SCOPED_TRACE(c["case"].GetString());
        ++copies;
        UploadSnapshot base;
        base.baoxiang.assign(10, 0);
        apply(c["base"], base);
        UploadSnapshot device = base;
        apply(c["device"], device);
        UploadSnapshot server = base;
        apply(c["server"], server);
        ProgressMerge::ChestRewards rewards(base.baoxiang.size());
        if (c.HasMember("rewards")) {
            for (const auto& chest : c["rewards"].GetObject()) {
                for (const auto& grant : chest.value.GetArray()) {
                    rewards.at(std::stoul(chest.name.GetString()) - 1).push_back(
                        {grant[0].GetString(), grant[1].GetString(), grant[2].GetInt()});
                }
            }
        }
        // The row's upgrade prices ("prices": utensil to level to coins); none beside them.
        const rapidjson::Value* prices = c.HasMember("prices") ? &c["prices"] : nullptr;
        const auto price = [prices](int utensil, int level) {
            const std::string id = std::to_string(utensil);
            const std::string from = std::to_string(level);
            if (prices == nullptr || !prices->HasMember(id.c_str()) || !(*prices)[id.c_str()].HasMember(from.c_str())) {
                return -1;
            }
            return (*prices)[id.c_str()][from.c_str()].GetInt();
        };
        UploadSnapshot merged = ProgressMerge::merged(base, device, server, rewards, price);
        for (const auto& group : c["merged"].GetObject()) {
            for (const auto& value : group.value.GetObject()) {
                const int* held = member(merged, group.name.GetString(), value.name.GetString());
                ASSERT_NE(held, nullptr);
                EXPECT_EQ(*held, value.value.GetInt()) << group.name.GetString() << "." << value.name.GetString();
            }
        }
    }
    EXPECT_GT(copies, 0) << "the table has rows of whole copies";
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
    server.allowances[9] = 2033401;
    device.allowances[9] = 2033402;
    server.allowances[5] = 2033401;
    device.allowances[5] = 2033502;

    const UploadSnapshot kept = ProgressMerge::keptLarger(device, server);
    EXPECT_EQ(kept.jinbi, 4278);
    EXPECT_EQ(kept.zuanshi, 40);
    EXPECT_EQ(kept.guankaTh, 6);
    EXPECT_EQ(kept.guankaXing[4], 3);
    EXPECT_EQ(kept.guankaXing[5], 1);
    EXPECT_EQ(kept.cailiao[3], 9);
    EXPECT_EQ(kept.name, "Mei") << "a device without a name keeps the server's";
    EXPECT_EQ(kept.allowances[9], 2033401) << "a purchase on either side today counts";
    EXPECT_EQ(kept.allowances[5], 2033502) << "a new day's allowance replaces yesterday's";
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

// The other device finished the upgrade this one started from the same base (this
// device uploads no level it did not change, so the server cannot tell; the device's
// merge can): the upgrade is paid once and is over here, at the level both bought.
TEST(ProgressMergeTest, AnUpgradeTheOtherSideFinishedIsPaidOnceAndOverHere)
{
    UploadSnapshot base;
    base.jinbi = 5000;
    base.chuju[6] = 1;
    UploadSnapshot device = base;
    device.jinbi = 4968;
    device.upgrading[6] = 1;
    device.upgradeStart[6] = 1709294400;
    device.upgradeTime[6] = 120;
    UploadSnapshot server = base;
    server.jinbi = 4968;
    server.chuju[6] = 2;
    server.upgradeStart[6] = 1709290000;
    server.upgradeTime[6] = 120;
    std::vector<std::pair<int, int>> asked;
    const auto price = [&asked](int utensil, int level) {
        asked.emplace_back(utensil, level);
        return utensil == 6 && level == 1 ? 32 : -1;
    };

    const UploadSnapshot merged = ProgressMerge::merged(base, device, server, {}, price);
    EXPECT_EQ(merged.jinbi, 4968);
    EXPECT_EQ(merged.chuju[6], 2);
    EXPECT_EQ(merged.upgrading[6], 0);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{6, 1}})) << "only the upgrade bought twice is priced";
}

// The prices are the upgrade screen's: the utensil table's row names the kind whose next
// level's row holds the coins; the chairs share a row, and past the last level or
// without a price there is nothing to buy.
TEST(ProgressMergeTest, UpgradePricesComeFromTheTables)
{
    const gamedatatest::ScratchTables tables;
    tables.write("daoju", R"(<RECORD id="1006" image="yinliao"/><RECORD id="1009" image="yizi"/>)");
    tables.write("yinliao", R"(<RECORD id="1" jinbi="0"/><RECORD id="2" jinbi="32"/><RECORD id="3" jinbi="x"/>)");
    tables.write("yizi", R"(<RECORD id="1" jinbi="0"/><RECORD id="2" jinbi="45"/>)");
    const struct {
        int utensil, level, coins;
    } cases[] = {{6, 0, 0}, {6, 1, 32}, {6, 2, SXml::kNoPrice}, {6, 3, SXml::kNoPrice}, {9, 1, 45}, {14, 1, 45},
        {5, 1, SXml::kNoPrice}, {15, 1, SXml::kNoPrice}, {6, -1, SXml::kNoPrice}};
    for (const auto& c : cases) {
        EXPECT_EQ(UpgradePrices::coins(c.utensil, c.level), c.coins) << c.utensil << " from " << c.level;
    }
}
