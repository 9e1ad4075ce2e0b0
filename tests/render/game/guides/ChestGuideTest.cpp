/*
 * Plays map guide 10010 from its first tap to its end and checks after the taps which sub-step the
 * guide has reached. The fixture puts the player's level, a wall decoration and a due free draw in
 * place before the menu loads, so the guide is already running when the test body starts. From
 * there the screens depend on one another: chest, draw, claim, upgrade screen, storehouse. The
 * draw's request is answered by the test itself, and between that request and the tap on the prize
 * the chest, not the guide layer, receives the touches.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/player/UserData.h"
#include "game/screens/home/BaoXiang.h"
#include "game/screens/home/ShengJi.h"
#include "game/screens/home/ZhuangShiLayer.h"
#include "game/screens/menu/GameMenu.h"
#include "game/tutorial/GuideLayer.h"
#include "game/tutorial/GuideManage.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::Rect;
using engine::Vec2;
using engine::ui::Widget;

// Time is counted in frames of this length, so 36 frames are 0.6 s and 600 frames are 10 s.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kDay = 86400;
constexpr int kRareWeek = 4; // prize_zs.xml: decoration 2004, 7 days, quality 4
constexpr int kWall = 2001;  // a renovation decoration

// A box at (10, 20) of 100 x 40 gives (60, 40).
Vec2 mid(const Rect& box) { return Vec2(box.origin.x + box.size.width / 2.0f, box.origin.y + box.size.height / 2.0f); }

// Map guide 10010 over the real main menu, chest, upgrade screen and decoration
// storehouse, followed with finger taps; the draw's reply is the test's.
class ChestGuideTest : public roottest::RootLayerTest {
protected:
    void beforeScene() override { offerMapGuides = true; }
    // The player's state is written before loadToMenu, because the guide is chosen by the time
    // that call returns; highest level 10 gives guide 10010.
    void SetUp() override
    {
        RootLayerTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would run on a half-built scene.
        if (HasFatalFailure()) {
            return;
        }
        guide = GuideManage::getInstance();
        player = UserData::getInstance();
        player->setGuankaTh(10);
        // Durations are in seconds: 7 days are 604800, which a float still holds exactly.
        player->addZhuangshiShijian(kWall, 7.0f * kDay);
        player->zscjtime = static_cast<int>(now); // the day's free decoration draw is due
        loadToMenu();
        ASSERT_EQ(guide->getGuideId(), 10010);
    }
    void frames(int n) { advance(kFrame, n); }
    // A tap once the overlay listens again (it ignores touches for a moment after each
    // new target, so a double tap cannot skip a step).
    void guideTap(const Vec2& at)
    {
        // 36 frames are 0.6 s, just past the half second in which the overlay ignores touches.
        frames(36);
        tap(at);
    }
    // A null widget, such as one looked up on a closed screen, is reported here under the name in
    // `what` before its box is read.
    void guideTapOn(Widget* widget, int next, const char* what)
    {
        ASSERT_NE(widget, nullptr) << what;
        guideTap(mid(GuideManage::boxOf(widget)));
        ASSERT_EQ(guide->getSubStep(), next) << what;
    }
    // Looked up afresh on each call, so it turns null once the chest has left the root; the test
    // relies on that to see it closed.
    BaoXiang* chest() const { return dynamic_cast<BaoXiang*>(root->getChildByName(BaoXiang::kLayerName)); }
    Widget* chestWidget(const char* name) const
    {
        return chest() != nullptr ? engine::ui::WidgetSeek::findByName(chest()->getRootWidget(), name) : nullptr;
    }
    // Narrows the search from the renovation card to one of its parts and then to the name, so a
    // widget of the same name on another card is not picked. A missing level gives null.
    Widget* upgradeWidget(const char* part, const char* name) const
    {
        ShengJi* screen = root->getShengJi();
        Widget* card = screen != nullptr ? engine::ui::WidgetSeek::findByName(screen->getLayoutRoot(), "Panel_zhuangxiu")
                                         : nullptr;
        Widget* scope = card != nullptr ? engine::ui::WidgetSeek::findByName(card, part) : nullptr;
        return scope != nullptr ? engine::ui::WidgetSeek::findByName(scope, name) : nullptr;
    }
    std::string drawReply() const
    {
        // The times are built from the test's own `now`, with the next free decoration draw a day
        // later. The booked seconds, 7 * 86400 = 604800, are the amount the test expects the
        // player to gain.
        return "{\"result\":[{\"message\":\"免费开启装饰宝箱成功\",\"time\":" + std::to_string(now + 5) +
               ",\"status\":1,\"caozuo\":2,\"sccjcs\":4,\"sccjtime\":" + std::to_string(now + 605) +
               ",\"zscjtime\":" + std::to_string(now + kDay) + ",\"zscjcs\":1,\"lengthID\":1,\"prizeID_table\":[" +
               std::to_string(kRareWeek) + "],\"booked\":{\"zhuangshi\":{\"3\":" + std::to_string(7 * kDay) + "}}}]}";
    }

    // Both point at singletons the fixture does not own; SetUp fills them in.
    GuideManage* guide = nullptr;
    UserData* player = nullptr;
};

// One continuous run through sub-steps 1 to 13: a tap works only on the screen the earlier taps
// opened, so the order cannot be changed.
TEST_F(ChestGuideTest, ADrawThenTheFirstRenovationDecorationEquippedFromTheStorehouse)
{
    guideTapOn(root->getGameMenu()->getWidgetByName("Button_cdbx01"), 2, "the chest button");
    ASSERT_NE(chest(), nullptr) << "the guide opened the chest";
    frames(60);
    guideTapOn(chestWidget("Button_bxc02"), 3, "the decoration chest's tab");
    guideTapOn(chestWidget("Button_kaiyici"), 4, "one draw");

    // Step 4 hands the touches to the chest: the draw runs, the player taps its prize.
    ASSERT_EQ(net.count() > 0, true);
    // The newest request is the draw. The count is checked first because 0 - 1 would wrap round in
    // size_t.
    const size_t drawRequest = net.count() - 1;
    EXPECT_EQ(net.path(drawRequest), BaoXiang::kDrawPath);
    EXPECT_FALSE(guide->getGuideLayer()->isTouchEnabled()) << "the chest takes the player's touches";
    // Taken before the reply, so the checks measure what the draw adds and not what the player
    // already had.
    const int before = static_cast<int>(player->getZhuangshi(2004).secs);
    net.answer(drawRequest, drawReply());
    EXPECT_EQ(static_cast<int>(player->getZhuangshi(2004).secs), before + 7 * kDay) << "granted with the draw";
    // Waits at most 10 s and stops at the first frame in which the prize can be tapped.
    for (int i = 0; i < 600 && !chest()->isZhanshiReady(); ++i) {
        frames(1);
    }
    ASSERT_TRUE(chest()->isZhanshiReady());
    // A plain tap, without guideTap's wait, since the guide layer is not listening here and the
    // chest handles the touch.
    tap(mid(GuideManage::boxOf(chestWidget("Panel_xyprize"))));
    ASSERT_EQ(guide->getSubStep(), 5) << "the chest moved the guide on at the prize's tap";
    EXPECT_TRUE(guide->getGuideLayer()->isTouchEnabled()) << "the guide layer takes the touches again";

    guideTapOn(chestWidget("Button_dclingqu"), 6, "claim");
    // Sub-step 6 needs no tap: it ends with the claim's animation, which gets up to 5 s.
    for (int i = 0; i < 300 && guide->getSubStep() == 6; ++i) {
        frames(1);
    }
    ASSERT_EQ(guide->getSubStep(), 7) << "the claim's end moved the guide on";
    // Unchanged since the reply; a second grant at the claim would show as 14 days.
    EXPECT_EQ(static_cast<int>(player->getZhuangshi(2004).secs), before + 7 * kDay) << "the claim only shows it";
    // A point near the window's corner, for a step that accepts a tap anywhere.
    guideTap(Vec2(30.0f, 30.0f));
    ASSERT_EQ(guide->getSubStep(), 8);
    guideTapOn(chestWidget("Button_guanbi"), 9, "the chest's close");
    frames(60); // its pop-out
    EXPECT_EQ(chest(), nullptr) << "the guide closed the chest";

    guideTapOn(root->getGameMenu()->getWidgetByName("Button_menu_1"), 10, "the upgrade button");
    ASSERT_NE(root->getShengJi(), nullptr);
    frames(60);
    Widget* picture = upgradeWidget("Panel_xiaodj", "Image_301");
    ASSERT_NE(picture, nullptr);
    guideTap(mid(GuideManage::boxOf(picture)) - Vec2(0.0f, 10.0f)); // the target is lowered by 20
    ASSERT_EQ(guide->getSubStep(), 11);
    Widget* decorate = upgradeWidget("Panel_dadj", "Button_hz01");
    ASSERT_NE(decorate, nullptr);
    // This step's target is the widget's box centred on its anchor, so the tap is aimed with
    // centredBoxOf and not boxOf.
    guideTap(mid(GuideManage::centredBoxOf(decorate)));
    ASSERT_EQ(guide->getSubStep(), 12);
    auto* picker = dynamic_cast<ZhuangShiLayer*>(root->getShengJi()->getChildByName(ZhuangShiLayer::kName));
    ASSERT_NE(picker, nullptr) << "the storehouse opened on the renovation slot";
    frames(30); // its pop-in, then the guide aims at its first entry
    drawScene("chest_guide_10010_storehouse.png");

    // The entry itself takes the tap.
    Widget* list = engine::ui::WidgetSeek::findByName(picker->getLayoutRoot(), "ScrollView_ckzsg01");
    ASSERT_NE(list, nullptr);
    // Entries carry their decoration's id as tag, so 2001 finds the wall decoration given in
    // SetUp.
    auto* entry = dynamic_cast<Widget*>(list->getChildByTag(kWall));
    ASSERT_NE(entry, nullptr);
    const Rect box = GuideManage::boxOf(entry);
    // 5 units past the right edge must leave the guide at 12; only then does the tap inside show
    // that the target is the entry itself and not a wider area.
    guideTap(Vec2(box.getMaxX() + 5.0f, mid(box).y));
    ASSERT_EQ(guide->getSubStep(), 12) << "right of the entry is outside";
    guideTap(mid(box));
    ASSERT_EQ(guide->getSubStep(), 13);
    // Runs an update with no time passing, after which the closed storehouse must be gone from the
    // upgrade screen.
    advance(0.0f);
    EXPECT_EQ(root->getShengJi()->getChildByName(ZhuangShiLayer::kName), nullptr) << "the storehouse went";
    EXPECT_EQ(player->getZhuangshi(kWall).placed != 0, true) << "the wall is equipped";
    guideTap(Vec2(30.0f, 30.0f));
    // An id of -1 means that no guide is running.
    EXPECT_EQ(guide->getGuideId(), -1) << "the guide ended";
    EXPECT_NE(root->getShengJi(), nullptr) << "on the upgrade screen";
}

} // namespace
