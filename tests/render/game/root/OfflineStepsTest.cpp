/*
 * Runs a table of steps through the root scene of one offline player and checks after each that
 * the same prompt came up, no request went out and the purse is as before. The fixture stocks the
 * player once, and all rows share that player and the one root node. So each row hands back the
 * screen it opened, and the loop removes it together with the prompt bubbles before the next row
 * starts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Widget.h"
#include "game/net/NetProblem.h"
#include "game/root/GameScene.h"
#include "game/screens/home/BaoXiang.h"
#include "game/screens/home/ZhuFuShu.h"
#include "game/screens/home/ZhuangYuanLayer.h"
#include "game/screens/shop/ChaoZhiTaoCan.h"
#include "game/screens/shop/ChouZuanShi.h"
#include "game/screens/shop/MeiRiDengLu.h"
#include "game/screens/shop/QianDaoLayer.h"
#include "game/screens/shop/ShenmiLayer.h"
#include "game/screens/social/EmailLayer.h"
#include "game/screens/social/HaoYouLayer.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/render/game/screens/shop/ShopScreenTest.h"

namespace {

using shoptest::ShopScreenTest;

// The main menu of a player at level 10 who plays offline, with diamonds and coins
// enough for every step: each step that needs the server, tapped or opened as a player
// does, says so at once and changes nothing.
class OfflineStepsTest : public ShopScreenTest {
protected:
    void SetUp() override
    {
        ShopScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        player()->setGuankaTh(10);
        player()->serverTime = now;
        player()->setZhufutime(-1); // nothing planted
        loadToMenu();
        // Requests made while the menu loaded are dropped here, so the count of 0 checked later
        // covers the steps alone. The player goes offline after the loading for the same reason:
        // only the steps are meant to meet that state.
        net.clear();
        player()->setIsLianwang(false);
        setDiamonds(5000);
        setCoins(50000);
        setStock(ZhuFuShu::kSeedProp, 20);
        for (auto& page : player()->shenmiGoods) {
            for (int k = 0; k < ShenmiLayer::kSlots; ++k) {
                page[static_cast<size_t>(k)] = marketSlot{k + 1, 0};
            }
        }
    }
    // What a step could spend, in the game and in the store.
    std::vector<int> purse() const
    {
        // The last two values come from the store, with -1 for a key that is absent, so a step
        // that writes only there, or writes a key for the first time, still shows as a change.
        const hostkit::KeyValueDefaults* store = hostkit::KeyValueDefaults::standardDefaults();
        return {player()->getZuanshi(), player()->getJinbi(), player()->getZhuangyuanNumLevel(),
            player()->chouzuanshiNum, player()->getDaoju(ZhuFuShu::kSeedProp), store->integerForKey("zuanshi", -1),
            store->integerForKey("jinbi", -1)};
    }
    template <class Screen>
    Screen* opened()
    {
        advance(0.0f);
        advance(0.3f);
        return only<Screen>();
    }
    // Each name is searched among the visible nodes beneath the one found before, so
    // {"Image_mrc01", "Button_tcgm01"} takes the button inside that image and not a namesake
    // elsewhere. A null start or a missing name ends in the failure below, which names the last
    // entry of the path whichever one was missing.
    void tapIn(engine::Node* under, const std::vector<std::string>& path)
    {
        engine::Node* node = under;
        for (const std::string& name : path) {
            node = node != nullptr ? shownWidget(node, name) : nullptr;
        }
        ASSERT_NE(node, nullptr) << path.back() << " is not on screen";
        tapOn(node);
        advance(0.0f);
    }
};

TEST_F(OfflineStepsTest, EveryStepThatNeedsTheServerSaysSoAtOnceAndSpendsNothing)
{
    struct Case {
        const char* name;
        // The node must be a direct child of the root, since the loop takes it off with
        // root->removeChild().
        std::function<engine::Node*()> act; // the screen it leaves open
    };
    const Case cases[] = {
        {"the ingredient chest",
            [this] {
                root->showBaoXiang();
                engine::Node* chest = root->getChildByName(BaoXiang::kLayerName);
                tapIn(chest, {"Button_bxc01"});
                return chest;
            }},
        {"the ten draws",
            [this] {
                root->showBaoXiang();
                engine::Node* chest = root->getChildByName(BaoXiang::kLayerName);
                tapIn(chest, {"Button_bxc02"});
                // Hidden nodes are passed over, so this button is found only if the tap before has
                // brought it on screen.
                tapIn(chest, {"Button_kaishici"});
                return chest;
            }},
        {"the slot machine",
            [this] {
                root->showChouZuanShi();
                ChouZuanShi* slots = opened<ChouZuanShi>();
                tapIn(slots, {"Button_choujiang"});
                return slots;
            }},
        {"a value pack",
            [this] {
                root->showChaoZhiTaoCan();
                ChaoZhiTaoCan* packs = opened<ChaoZhiTaoCan>();
                tapIn(packs, {"Image_mrc01", "Button_tcgm01"});
                return packs;
            }},
        {"a market purchase",
            [this] {
                root->showShenmi();
                engine::Node* market = root->getShenmi();
                // The market comes from getShenmi() and not by type, so the two opening steps of
                // opened() are repeated here.
                advance(0.0f);
                advance(0.3f);
                tapIn(market, {"Panel_js01", "Image_jsg01", "Button_jsgm01"});
                return market;
            }},
        {"a garden upgrade",
            [this] {
                tapIn(root, {"Button_sc011"});
                advance(0.3f);
                engine::Node* garden = root->getZhuangYuan();
                tapIn(garden, {"Button_sjsj01"});
                tapIn(garden, {"Button_scshengji"});
                return garden;
            }},
        {"planting the blessing tree",
            [this] {
                root->showZhuFuShu();
                ZhuFuShu* tree = opened<ZhuFuShu>();
                tapIn(tree, {"CheckBox_zzan01"});
                // Read with find() after the tap: nothing is planted, so a box left selected would
                // show a tree that does not exist.
                auto* box = dynamic_cast<engine::ui::CheckBox*>(find(tree, "CheckBox_zzan01"));
                EXPECT_TRUE(box != nullptr && !box->getSelectedState()) << "the box stays as the tree is";
                return tree;
            }},
        {"the sign-in",
            [this] {
                // From this row on nothing is tapped: opening the screen is itself the step that
                // must prompt.
                root->showQianDao();
                return opened<QianDaoLayer>();
            }},
        {"the seven-day login",
            [this] {
                root->showMeiRiDengLu(nullptr);
                return opened<MeiRiDengLu>();
            }},
        {"the mail", [this] {
             root->showMail(nullptr);
             return opened<EmailLayer>();
         }},
        {"the friends", [this] {
             root->showFriends(nullptr);
             return opened<HaoYouLayer>();
         }},
    };
    // Written out in full, so that a changed or missing entry in the word table fails instead of
    // matching itself.
    const std::string told = "这一步需要连接服务器，请联网后重新进入游戏";
    EXPECT_EQ(GameTools::word(NetProblem::kOfflineWord), told);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> before = purse();
        engine::Node* screen = c.act();
        EXPECT_EQ(prompted(root), told);
        EXPECT_EQ(net.count(), 0u);
        EXPECT_EQ(purse(), before);
        // The checks above let the row go on and report together; this one ends the test, because
        // the next line needs the node.
        ASSERT_NE(screen, nullptr);
        root->removeChild(screen);
        // A bubble left over would pass for the prompt of the next row, so they are taken off one
        // by one until none has the tag.
        for (engine::Node* bubble = root->getChildByTag(PromptBubble::kTag); bubble != nullptr;
             bubble = root->getChildByTag(PromptBubble::kTag)) {
            root->removeChild(bubble);
        }
        nextPrompt();
    }
}

} // namespace
