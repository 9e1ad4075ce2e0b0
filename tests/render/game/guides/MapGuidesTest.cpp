/*
 * Plays map guide 10001 over a new player's first menu and checks what the taps on the way to
 * level 1 change. The fixture sets the player's stamina before it loads the menu, and the guide is
 * already running when a test body begins. Taps go in as screen touches, while the checks read the
 * GuideManage and UserData singletons and the root layer's panels. followToTheStart expects the
 * guide still at sub-step 1, so a test that uses it must not tap first.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"
#include "engine/editor-data/Armature.h"
#include "engine/widgets/Widget.h"
#include "game/core/ButtonArmature.h"
#include "game/level/GameLayer.h"
#include "game/level/PauseLayer.h"
#include "game/player/UserData.h"
#include "game/screens/menu/GameMenu.h"
#include "game/tutorial/GuideLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/tutorial/YinDaoLayer.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::Rect;
using engine::Vec2;
using engine::ui::Widget;

constexpr float kFrame = 1.0f / 60.0f;

Vec2 mid(const Rect& box) { return Vec2(box.origin.x + box.size.width / 2.0f, box.origin.y + box.size.height / 2.0f); }

// A new player's first main menu: the map guide of level 1 runs over the real menu and
// level panel, driven by finger taps through the dispatcher.
class MapGuidesTest : public roottest::RootLayerTest {
protected:
    void beforeScene() override { offerMapGuides = true; }
    void SetUp() override
    {
        RootLayerTest::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it has to be
        // asked for here before the menu is loaded on top of a broken scene.
        if (HasFatalFailure()) {
            return;
        }
        guide = GuideManage::getInstance();
        player = UserData::getInstance();
        // addTili takes a difference, so what the player already holds is subtracted: for a wanted
        // 20 it adds 20 minus the present amount.
        player->addTili(stamina - player->getTili());
        loadToMenu();
    }
    void frames(int n) { advance(kFrame, n); }
    // A tap once the overlay listens again (it ignores touches for a moment after each
    // new target, so a double tap cannot skip a step).
    void guideTap(const Vec2& at)
    {
        // 36 frames at 1/60 s are 0.6 s, which outlasts the overlay's deaf moment.
        frames(36);
        tap(at);
    }
    Widget* menuWidget(const std::string& name) const
    {
        Widget* found = root->getGameMenu()->getWidgetByName(name);
        // EXPECT notes the miss but does not stop, so null can come back and callers assert on it
        // before use.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Through level 1's panel to its start, checking each step on the way.
    void followToTheStart()
    {
        ASSERT_EQ(guide->getGuideId(), 10001);
        ASSERT_EQ(guide->getSubStep(), 1);
        guideTap(Vec2(30.0f, 30.0f));
        ASSERT_EQ(guide->getSubStep(), 2) << "step 1 moves on at any tap";
        Widget* image = menuWidget("Image_yigk1_0");
        ASSERT_NE(image, nullptr);
        const Rect target = GuideManage::centredBoxOf(image);
        // 20 units outside the box's corner on both axes, a near miss that must leave the guide at
        // 2.
        guideTap(Vec2(target.getMinX() - 20.0f, target.getMinY() - 20.0f));
        EXPECT_EQ(guide->getSubStep(), 2) << "a tap beside the level image";
        guideTap(mid(target));
        ASSERT_EQ(guide->getSubStep(), 3);
        EXPECT_EQ(player->getDangqianGuanka(), 1);
        PauseLayer* pause = root->getPauseLayer();
        EXPECT_TRUE(pause->isVisible());
        EXPECT_EQ(pause->getCurLayer(), 14);
        // A plain tap without the 0.6 s wait, because the wait would outlast the pop-in and the
        // guide would move on by itself.
        tap(Vec2(425.0f, 255.0f));
        EXPECT_EQ(guide->getSubStep(), 3) << "the panel's opening is not moved on by a touch";
        // 20 frames are 0.33 s, just past the end of the pop-in.
        frames(20);
        ASSERT_EQ(guide->getSubStep(), 4) << "the end of the 0.3 s pop-in moves on";
        drawScene("map_guide_10001_start.png");
        Widget* start = pause->getShownStartButton();
        ASSERT_NE(start, nullptr);
        guideTap(mid(GuideManage::boxOf(start)));
    }

    // Read during SetUp, so a derived fixture has to change it in its constructor.
    int stamina = UserData::kMaxTili;
    GuideManage* guide = nullptr;
    UserData* player = nullptr;
};

TEST_F(MapGuidesTest, TheFirstMenuLeadsThroughTheLevelImageAndPanelIntoLevelOne)
{
    EXPECT_EQ(player->getIntForKey("mapGuide_1", 0), 1) << "offered once, marked as soon as it starts";
    EXPECT_TRUE(root->getYinDaoLayer()->isVisible());
    ASSERT_NE(guide->getGuideLayer(), nullptr);
    guideTap(Vec2(30.0f, 30.0f));
    ASSERT_EQ(guide->getSubStep(), 2);

    // The level image stands above the mask where it is on screen, with the hand on it.
    Widget* image = menuWidget("Image_yigk1_0");
    ASSERT_NE(image, nullptr);
    // The cast gives null both for a missing child and for one that is no widget, so one assertion
    // covers the two.
    auto* copy = dynamic_cast<Widget*>(guide->getGuideLayer()->getChildByTag(GuideManage::kHighlightTag));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLocalZOrder(), 13);
    EXPECT_TRUE(copy->isVisible());
    EXPECT_FALSE(copy->isTouchEnabled());
    const Rect onScreen = GuideManage::boxOf(image);
    const Rect copied = GuideManage::boxOf(copy);
    EXPECT_NEAR(mid(copied).x, mid(onScreen).x, 1.0f);
    EXPECT_NEAR(mid(copied).y, mid(onScreen).y, 1.0f);
    EXPECT_NEAR(copied.size.width, onScreen.size.width, 1.0f);
    ButtonArmature* current = root->getGameMenu()->getCurrentButton();
    ASSERT_NE(current, nullptr);
    EXPECT_FALSE(current->isVisible()) << "the current-level button gives way to the copy";
    EXPECT_TRUE(guide->getPointer()->isVisible());
    drawScene("map_guide_10001_level_image.png");
}

TEST_F(MapGuidesTest, TheStartTapBeginsLevelOneWithTheGuideDone)
{
    followToTheStart();
    EXPECT_EQ(guide->getGuideId(), -1) << "the guide ended";
    EXPECT_FALSE(player->getIsYinDao());
    EXPECT_EQ(player->getIntForKey("YinDaoNum", 0), 1);
    EXPECT_FALSE(root->getYinDaoLayer()->isVisible());
    GameLayer* level = root->getGameLayer();
    EXPECT_TRUE(level->isVisible());
    EXPECT_EQ(player->getTili(), UserData::kMaxTili - PauseLayer::kLevelTili)
        << "a full player gets no stamina on top, then pays the start";
    EXPECT_EQ(player->getDangqianGuanka(), 1);

    // Level 1's own guide still greets the first guest.
    for (int i = 0; i < 900 && guide->getGuideId() != 1; ++i) {
        // Single frames, at most 900 or 15 s of play; the check after the loop tells a timeout
        // from a start.
        frames(1);
    }
    EXPECT_EQ(guide->getGuideId(), 1);
}

// gtest constructs the fixture before it calls SetUp, so the 20 is in place when the inherited
// SetUp adjusts the player's stamina.
class MapGuidesTiredTest : public MapGuidesTest {
protected:
    MapGuidesTiredTest() { stamina = 20; }
};

TEST_F(MapGuidesTiredTest, TheGuideAddsFiveStaminaBeforeTheStartPays)
{
    followToTheStart();
    EXPECT_EQ(player->getTili(), 20 + 5 - PauseLayer::kLevelTili);
    EXPECT_TRUE(root->getGameLayer()->isVisible());
}

TEST_F(MapGuidesTest, TheGuideIsOfferedOnceEvenWhenLeftHalfway)
{
    guideTap(Vec2(30.0f, 30.0f));
    ASSERT_EQ(guide->getSubStep(), 2);
    guide->resetGuide(); // the player left in the middle
    // The mark mapGuide_1 was set when the guide started, so leaving at sub-step 2 has already
    // used up the offer.
    root->startMapGuide();
    EXPECT_EQ(guide->getGuideId(), -1) << "not offered again";
    EXPECT_EQ(guide->getGuideLayer(), nullptr);
}

} // namespace
