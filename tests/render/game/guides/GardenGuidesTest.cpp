/*
 * Follows map guide 10002 through the garden in three situations: offline, online with something
 * to collect, and online with nothing grown. Each test calls start first, which sets the player
 * and loads the menu, then openGarden, which brings the guide to sub-step 3. From there the paths
 * differ, and the online ones use two more sub-steps than the offline one before they reach the
 * level image. The request count is compared along the way to show when the server is asked and
 * when it is not.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"
#include "engine/editor-data/Armature.h"
#include "engine/widgets/Widget.h"
#include "game/level/GameLayer.h"
#include "game/level/PauseLayer.h"
#include "game/player/UserData.h"
#include "game/screens/home/ZhuangYuanLayer.h"
#include "game/screens/menu/GameMenu.h"
#include "game/tutorial/GuideLayer.h"
#include "game/tutorial/GuideManage.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::Rect;
using engine::Vec2;
using engine::ui::Widget;

constexpr float kFrame = 1.0f / 60.0f;

// Halves the size from the origin: a box at (0, 100) of 80 x 60 gives (40, 130).
Vec2 mid(const Rect& box) { return Vec2(box.origin.x + box.size.width / 2.0f, box.origin.y + box.size.height / 2.0f); }

// Map guide 10002 over the real main menu and garden for a player whose highest level is
// 2, followed with finger taps through the dispatcher.
class GardenGuidesTest : public roottest::RootLayerTest {
protected:
    void beforeScene() override { offerMapGuides = true; }
    // Called by each test in place of a SetUp, because the connection has to be chosen before the
    // menu loads. Until it has run, guide and player are null.
    void start(bool connected)
    {
        guide = GuideManage::getInstance();
        player = UserData::getInstance();
        // The guide's id follows the highest level: 10000 + 2.
        player->setGuankaTh(2);
        player->setIsLianwang(connected);
        loadToMenu();
        ASSERT_EQ(guide->getGuideId(), 10002);
        ASSERT_EQ(guide->getSubStep(), 1);
    }
    void frames(int n) { advance(kFrame, n); }
    void guideTap(const Vec2& at)
    {
        // 0.6 s, so that the overlay, which ignores touches for half a second after a new target,
        // listens again.
        frames(36);
        tap(at);
    }
    Widget* gardenButton() const { return root->getGameMenu()->getWidgetByName("Button_sc011"); }
    // Gives null when the garden is closed or the name is not found, so callers check the result
    // before they use its box.
    Widget* inGarden(const std::string& name) const
    {
        ZhuangYuanLayer* garden = root->getZhuangYuan();
        return garden != nullptr ? dynamic_cast<Widget*>(GameScene::findNamed(garden, name)) : nullptr;
    }
    // A tap 49 units above the garden button, then on it; the garden opens and pops in.
    void openGarden(bool aboveCounts)
    {
        const Rect box = GuideManage::boxOf(gardenButton());
        guideTap(Vec2(mid(box).x, box.getMaxY() + 49.0f));
        EXPECT_EQ(guide->getSubStep(), aboveCounts ? 2 : 1) << "a tap 49 units above the garden button";
        if (!aboveCounts) {
            guideTap(mid(box));
        }
        ASSERT_EQ(guide->getSubStep(), 2);
        ASSERT_NE(root->getZhuangYuan(), nullptr) << "the guide pressed the garden button";
        // Sub-step 2 ends with the pop-in and not with a tap; 120 frames give it 2 s.
        for (int i = 0; i < 120 && guide->getSubStep() == 2; ++i) {
            frames(1);
        }
        ASSERT_EQ(guide->getSubStep(), 3) << "the garden's pop-in moved the guide on";
    }

    // Singletons, filled in by start and not owned here.
    GuideManage* guide = nullptr;
    UserData* player = nullptr;
};

// Offline the garden has only its notice to show, so the guide goes from the notice straight to
// the close button.
TEST_F(GardenGuidesTest, OfflineTheGardenShowsItsNoticeAndTheGuideWalksIntoLevelTwo)
{
    start(false);
    openGarden(false);
    // Counted once the garden is open; the last check compares with it, so it covers the closing
    // of the garden and the start of the level too.
    const size_t sent = net.count();
    guideTap(Vec2(30.0f, 30.0f));
    ASSERT_EQ(guide->getSubStep(), 4) << "the offline notice moves on at any tap";
    Widget* close = inGarden("Button_guanbi");
    ASSERT_NE(close, nullptr);
    guideTap(mid(GuideManage::boxOf(close)));
    ASSERT_EQ(guide->getSubStep(), 5);
    // An update with no time passing, after which the closed garden must be gone.
    advance(0.0f);
    EXPECT_EQ(root->getZhuangYuan(), nullptr) << "the guide closed the garden";
    EXPECT_FLOAT_EQ(guide->getPointer()->getRotation(), 0.0f) << "the hand turned back for the level image";

    // The images are numbered from 0, so level 2 has the one ending in 1.
    Widget* image = root->getGameMenu()->getWidgetByName("Image_yigk1_1");
    ASSERT_NE(image, nullptr);
    guideTap(mid(GuideManage::centredBoxOf(image)));
    ASSERT_EQ(guide->getSubStep(), 6);
    // A third of a second for the level panel's pop-in, which moves the guide from 6 to 7 without
    // a tap.
    frames(20);
    ASSERT_EQ(guide->getSubStep(), 7) << "the level panel popped in";
    Widget* startButton = root->getPauseLayer()->getShownStartButton();
    ASSERT_NE(startButton, nullptr);
    guideTap(mid(GuideManage::boxOf(startButton)));
    EXPECT_EQ(guide->getGuideId(), -1);
    // The default of 0 makes the check fail if the key was never written.
    EXPECT_EQ(player->getIntForKey("YinDaoNum", 0), 4);
    EXPECT_EQ(player->getDangqianGuanka(), 2);
    EXPECT_TRUE(root->getGameLayer()->isVisible()) << "level 2 started";
    EXPECT_EQ(net.count(), sent) << "offline, nothing was asked of the server";
}

TEST_F(GardenGuidesTest, OnlineTheGuidePointsAtCollectAndCollectsEverything)
{
    start(true);
    // A plot with something in it is what makes the collect button send a request; with every plot
    // at 0 nothing is sent.
    player->zhuangyuanList.at(8).num = 2;
    openGarden(true);
    Widget* collect = inGarden("Button_sjsj02");
    ASSERT_NE(collect, nullptr);
    const Rect box = GuideManage::boxOf(collect);
    // The hand's position is relative to the guide layer, so it is converted to world units before
    // it is compared with the button's lower left corner.
    const Vec2 corner = guide->getGuideLayer()->convertToWorldSpace(guide->getPointer()->getPosition());
    EXPECT_NEAR(corner.x, box.origin.x, 1.0f);
    EXPECT_NEAR(corner.y, box.origin.y, 1.0f);
    drawScene("garden_guide_10002_collect.png");
    // These 40 frames and the 36 in guideTap make 76, about 1.27 s, which outlasts the blocker;
    // either wait alone would be too short.
    frames(40); // the touch blocker of the garden's opening goes after 1 s
    // The count before the tap is also the index of the next request, so it serves for both the
    // path and the answer.
    const size_t sent = net.count();
    guideTap(mid(box));
    ASSERT_EQ(guide->getSubStep(), 4);
    // The hand is hidden while the guide waits for the harvest, as there is nothing to tap.
    EXPECT_FALSE(guide->getPointer()->isVisible());
    ASSERT_EQ(net.count(), sent + 1);
    EXPECT_EQ(net.path(sent), ZhuangYuanLayer::kCollectPath);
    // Reports 2 of material 8 as collected and sets plot 8 back to 0, matching the 2 given at the
    // start.
    net.answer(sent, R"({"result":[{"status":1,"message":"","cailiaonum":{"8":2},)"
                     R"("zhuangyuan":{"zhuanyuan_num_level":1,"zhuanyuan_sudu_level":1,"8":{"num":0,"dtime":400}}}]})");
    // The guide moves on when the harvest has landed and not at the reply, so up to 5 s are
    // allowed.
    for (int i = 0; i < 300 && guide->getSubStep() == 4; ++i) {
        frames(1);
    }
    EXPECT_EQ(guide->getSubStep(), 5) << "the harvest landed and the guide went on";
}

// The garden grows on the wall clock: right after the first win nothing may have grown.
// The guide then says so and goes on, and every later step has its hand and target,
// into level 2.
TEST_F(GardenGuidesTest, OnlineWithNothingGrownTheGuideGoesOnIntoLevelTwo)
{
    start(true);
    // Taken by reference so that the player's own plots are emptied; copies would leave something
    // to collect.
    for (zhuangyuanData& plot : player->zhuangyuanList) {
        plot.num = 0;
    }
    openGarden(true);
    Widget* collect = inGarden("Button_sjsj02");
    ASSERT_NE(collect, nullptr);
    frames(40);
    const size_t sent = net.count();
    guideTap(mid(GuideManage::boxOf(collect)));
    ASSERT_EQ(guide->getSubStep(), 4);
    EXPECT_EQ(net.count(), sent) << "nothing to collect, nothing asked";
    // No reply will come, so sub-step 4 has to end by itself within these 70 frames, about 1.2 s.
    frames(70);
    ASSERT_EQ(guide->getSubStep(), 5) << "the guide did not wait for a harvest";
    // Sub-step 5 only shows a line and accepts a tap anywhere.
    guideTap(Vec2(30.0f, 30.0f));
    ASSERT_EQ(guide->getSubStep(), 6);
    Widget* close = inGarden("Button_guanbi");
    ASSERT_NE(close, nullptr);
    // The hand was hidden during the wait and has to be back for the close button.
    EXPECT_TRUE(guide->getPointer()->isVisible());
    guideTap(mid(GuideManage::boxOf(close)));
    ASSERT_EQ(guide->getSubStep(), 7);
    advance(0.0f);
    EXPECT_EQ(root->getZhuangYuan(), nullptr) << "the guide closed the garden";
    EXPECT_TRUE(guide->getPointer()->isVisible());

    Widget* image = root->getGameMenu()->getWidgetByName("Image_yigk1_1");
    ASSERT_NE(image, nullptr);
    // From here the steps match the offline walk, numbered two higher: image 7, pop-in 8, start
    // button 9.
    guideTap(mid(GuideManage::centredBoxOf(image)));
    ASSERT_EQ(guide->getSubStep(), 8);
    frames(20);
    ASSERT_EQ(guide->getSubStep(), 9) << "the level panel popped in";
    Widget* startButton = root->getPauseLayer()->getShownStartButton();
    ASSERT_NE(startButton, nullptr);
    EXPECT_TRUE(guide->getPointer()->isVisible());
    guideTap(mid(GuideManage::boxOf(startButton)));
    EXPECT_EQ(guide->getGuideId(), -1);
    EXPECT_EQ(player->getDangqianGuanka(), 2);
    EXPECT_TRUE(root->getGameLayer()->isVisible()) << "level 2 started";
}

} // namespace
