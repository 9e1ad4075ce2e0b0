/*
 * Checks how the play layer sets itself up: the state of a new layer, the reset, the loading of a
 * level record, the pictures that follow the player's utensils and decorations, and the revive.
 * Most tests run on a small widget tree built by hand, with known positions; one uses the layer's
 * own layout and one an empty root. A level start is resetLevel() followed by setLevelData(), in
 * that order, because the reset puts level 1 in place. No test body lets time run, so the values
 * read back come straight from the calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/editor-data/Armature.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextAtlas.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/level/GameLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/data/LevelManage.h"
#include "game/data/NPCManage.h"
#include "game/player/UserData.h"
#include "tests/render/game/root/RootLayerTest.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::ui::Widget;

// The pattern takes exactly one %d. A name over 63 characters would be cut by snprintf and then
// not be found.
std::string named(const char* pattern, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// The play layer over a small widget tree that holds every name it looks up, placed
// where the level's numbers can be checked.
class FixtureGameLayer : public GameLayer {
public:
    static FixtureGameLayer* create() { return engine::createAutoreleased<FixtureGameLayer>(); }

protected:
    // Takes the place of reading a layout. The kind of each widget matters as well as its name:
    // the tests cast some of them, such as CheckBox_anniu_1 and ProgressBar_djs, and a wrong kind
    // gives a null pointer.
    Widget* loadRootWidget() override
    {
        engine::ui::Layout* root = engine::ui::Layout::create();
        for (const char* name :
            {"Image_beijing", "Image_bjds", "Image_zcm", "Image_bjdd", "Image_diban", "Image_dcl", "Image_dayang",
                "Image_tsgk", "Image_112_huoguodi", "Image_movehuoguo", "Image_jinbi_39", "Image_gkx_01",
                "Image_gkx_02", "Image_gkx_03", "Image_mbdctp_1", "Image_mbdctp_2", "Image_mbdctp_3"}) {
            add(root, engine::ui::ImageView::create(), name);
        }
        // Tests build on these positions: the belt entry takes its height 262 from
        // Image_movehuoguo, tsgkHome is (425, 380), and the coin icon at 22 and the third mark at
        // 320 are the ends between which the other marks are placed.
        find(root, "Image_movehuoguo")->setPosition(engine::Vec2(910.0f, 262.0f));
        find(root, "Image_tsgk")->setPosition(engine::Vec2(425.0f, 380.0f));
        find(root, "Image_jinbi_39")->setPositionX(22.0f);
        find(root, "Image_gkx_01")->setPositionX(60.0f);
        find(root, "Image_gkx_03")->setPositionX(320.0f);
        add(root, engine::ui::Layout::create(), "Panel_9");
        for (int seat = 0; seat < kSeats; ++seat) {
            Widget* chair = add(root, engine::ui::ImageView::create(), named("Image_23_%d", seat));
            add(chair, engine::ui::ImageView::create(), named("Image_23_%d_1", seat));
            add(chair, engine::ui::ImageView::create(), named("Image_23_%d_2", seat));
        }
        for (int strip = 1; strip <= 2; ++strip) {
            Widget* belt =
                add(root, engine::ui::Layout::create(), strip == 1 ? "Panel_chuansongdai" : "Panel_chuansongdai_0");
            // The fraction is there to be cut off: beltStripX is a whole number and must read 5,
            // where rounding would give 6.
            belt->setPositionX(strip == 1 ? 5.7f : 1005.7f);
            for (int piece = 1; piece <= 8; ++piece) {
                // These names carry two numbers, strip and piece, which named() cannot fill in.
                add(belt, engine::ui::ImageView::create(),
                    "Image_csd_" + std::to_string(strip) + "_" + std::to_string(piece));
            }
        }
        Widget* tray = add(root, engine::ui::ImageView::create(), "Image_cbz01");
        for (int slot = 1; slot <= 6; ++slot) {
            add(tray, engine::ui::ImageView::create(), named("Image_cbzs0%d", slot));
        }
        for (int id = 1; id <= kShiCaiIds; ++id) {
            Widget* button = add(root, engine::ui::Button::create(), named("Button_shicai_%d", id));
            // The 0 is a fixed part of the pattern and no padding, so id 10 would give
            // Image_shicaizd_010.
            add(button, engine::ui::ImageView::create(), named("Image_shicaizd_0%d", id));
            add(button, engine::ui::TextAtlas::create(), named("AtlasLabel_220_%d", id));
        }
        for (const int n : {2, 4, 5, 6, 7, 8}) {
            add(root, engine::ui::Button::create(), named("Button_anniu_%d", n));
        }
        for (int prop = 1; prop <= kPropButtons; ++prop) {
            Widget* button = add(root, engine::ui::Button::create(), named("Button_daoju0%d", prop));
            // add() returns the child, so the outer call hangs the count below Image_djs01. The
            // same names recur under every prop button, so a lookup has to start from the button
            // to reach a certain prop.
            add(add(button, engine::ui::ImageView::create(), "Image_djs01"), engine::ui::TextAtlas::create(),
                "AtlasLabel_djs02");
            add(button, engine::ui::ImageView::create(), "Image_82");
        }
        add(root, engine::ui::Button::create(), "Button_pause");
        for (const char* name : {"CheckBox_anniu_1", "CheckBox_zhiliang_1", "CheckBox_zhiliang_2", "CheckBox_guaji"}) {
            add(root, engine::ui::CheckBox::create(), name);
        }
        for (const char* name : {"ProgressBar_zhizuo", "ProgressBar_djs", "ProgressBar_"}) {
            add(root, engine::ui::LoadingBar::create(), name);
        }
        // The steam is expected 68 to the right of the bar: 30 + 68 = 98, at the same height 40.
        find(root, "ProgressBar_zhizuo")->setPosition(engine::Vec2(30.0f, 40.0f));
        for (const char* name :
            {"AtlasLabel_daojishi", "AtlasLabel_jinbi_", "AtlasLabel_manyi", "AtlasLabel_bumanyi"}) {
            add(root, engine::ui::TextAtlas::create(), name);
        }
        add(root, engine::ui::Text::create(), "Label_guankashu");
        Widget* clockPanel = add(root, engine::ui::Layout::create(), "Panel_hud_shijian");
        add(clockPanel, engine::ui::ImageView::create(), "Image_shijian_kuang");
        return root;
    }

private:
    // Returns the child, so that calls can be nested and a widget kept as the parent of the next
    // ones.
    static Widget* add(Widget* parent, Widget* child, const std::string& name)
    {
        child->setName(name);
        parent->addChild(child);
        return child;
    }
    // Gives null for an unknown name, and the callers use the result unchecked, so a widget has to
    // be added to the tree before it is looked up.
    static Widget* find(Widget* root, const std::string& name)
    {
        return engine::ui::WidgetSeek::findByName(root, name);
    }
};

// The play layer when its layout could not be read.
class BareGameLayer : public GameLayer {
public:
    static BareGameLayer* create() { return engine::createAutoreleased<BareGameLayer>(); }

protected:
    // The root itself exists but is empty, so every lookup by name below it fails while the layer
    // still has a root to work with.
    Widget* loadRootWidget() override { return engine::ui::Layout::create(); }
};

class GameLayerTest : public roottest::RootLayerTest {
protected:
    void SetUp() override
    {
        RootLayerTest::SetUp();
        // A fatal failure in the base SetUp() ends just that function. Without this return the
        // scene would be used although it may not have been set up.
        if (HasFatalFailure()) {
            return;
        }
        level = FixtureGameLayer::create();
        ASSERT_NE(level, nullptr);
        scene->addChild(level);
    }

    Widget* widget(const std::string& name) const
    {
        Widget* found = level->getWidgetByName(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool shown(const std::string& name) const
    {
        // A missing widget counts as hidden, yet EXPECT_FALSE(shown(...)) cannot pass unnoticed
        // for it, because widget() has already recorded the failure.
        const Widget* found = widget(name);
        return found != nullptr && found->isVisible();
    }
    std::string text(const std::string& name) const
    {
        const auto* label = dynamic_cast<const engine::LabelProtocol*>(widget(name));
        return label != nullptr ? label->getString() : std::string("<no label>");
    }
    // Whether the image view or button shows that picture file.
    bool showsPicture(const std::string& name, const std::string& file) const
    {
        Widget* found = widget(name);
        const auto* sprite = found != nullptr ? dynamic_cast<engine::Sprite*>(found->getVirtualRenderer()) : nullptr;
        // The check compares texture pointers. It relies on the texture cache handing out one
        // object per file, so that the picture the widget loaded and the one asked for here are
        // the same texture. A file that gives no texture counts as not shown.
        engine::Texture2D* picture = engine::TextureCache::getInstance()->addImage(file);
        return sprite != nullptr && picture != nullptr && sprite->getTexture() == picture;
    }
    // Keeps the order of the dishes, so comparing the ids checks the order as well as the content.
    static std::vector<int> dishIds(const std::vector<caipuData>& dishes)
    {
        std::vector<int> ids;
        for (const caipuData& dish : dishes) {
            ids.push_back(dish.id);
        }
        return ids;
    }

    FixtureGameLayer* level = nullptr;
};

TEST_F(GameLayerTest, ANewLayerIsPausedWithItsPartsInPlace)
{
    EXPECT_TRUE(level->getIsPause());
    EXPECT_FALSE(level->isTouchEnabled());
    EXPECT_TRUE(level->isKeyboardEnabled());
    EXPECT_EQ(level->getName(), "gamemenu");
    ASSERT_EQ(level->npcArmatures.size(), 6u);
    for (const editor::Armature* figure : level->npcArmatures) {
        EXPECT_EQ(figure->getName(), "rwdongzuo");
        EXPECT_EQ(figure->getParent(), nullptr) << "figures wait for their guests";
    }
    ASSERT_NE(level->hintPointer, nullptr);
    EXPECT_EQ(level->hintPointer->getParent(), level);
    EXPECT_EQ(level->hintPointer->getLocalZOrder(), 1000);
    EXPECT_FALSE(level->hintPointer->isVisible());
    EXPECT_EQ(level->potBase, widget("Image_112_huoguodi"));
    EXPECT_EQ(level->beltStrip, widget("Panel_chuansongdai"));
    EXPECT_EQ(level->beltStrip2, widget("Panel_chuansongdai_0"));
    EXPECT_EQ(level->beltStripX, 5);
    // One plate step beyond the right edge (the fixture has no window, so its width is 0).
    EXPECT_FLOAT_EQ(level->beltEntry.x, level->getVisibleSize().width / 13.0f * 14.0f);
    EXPECT_FLOAT_EQ(level->beltEntry.y, 262.0f);
    ASSERT_EQ(level->cookBar, widget("ProgressBar_zhizuo"));
    engine::Node* steam = level->cookBar->getChildByTag(GameLayer::kCookParticleTag);
    ASSERT_NE(steam, nullptr);
    EXPECT_EQ(steam->getPosition(), engine::Vec2(98.0f, 40.0f));
    EXPECT_FALSE(level->cookBar->isVisible());
    EXPECT_EQ(level->tsgkHome, engine::Vec2(425.0f, 380.0f));
    EXPECT_EQ(GuideManage::getInstance()->getGameLayer(), level);
    EXPECT_TRUE(level->isScheduled(static_cast<engine::SEL_SCHEDULE>(&GameLayer::updateGame)));
    EXPECT_EQ(level->plateSeatOrder, (std::array<int, 6>{5, 3, 1, 0, 2, 4}));
}

// The fields are first given values that the reset has to change, so a field it forgets is caught.
TEST_F(GameLayerTest, ResettingClearsTheBoardAndKeepsThePause)
{
    // A new layer is paused, so false is the value that shows whether the reset touches the pause.
    level->setIsPause(false);
    level->seatBusy.fill(1);
    level->seatState[2] = 4;
    level->seatWaited[5] = 3.5f;
    level->seatReservedDish[1] = 103;
    level->coins = 250;
    level->lastAngrySeat = 2;
    level->drinkSeat = 1;
    level->pinzhi = 7;
    level->elapsed = 40.0f;
    level->yiboState = -1;
    level->scriptedDish = 103;
    level->selectedShiCai = {101, 108};
    level->lastPotShiCai = {102};
    // The guest list is no member of the layer but shared with other code, and the reset has to
    // empty it too.
    activeGuests.push_back(NPCData{});
    engine::Sprite* queued = engine::Sprite::create();
    engine::Sprite* riding = engine::Sprite::create();
    level->addChild(queued);
    level->addChild(riding);
    // A plate is in two places, the scene tree and one of the layer's lists, and the reset has to
    // take it out of both.
    level->queuedPlates.pushBack(queued);
    level->beltPlates.pushBack(riding);
    Widget* coins = widget("Panel_9");
    // The number is the seat. Seat 3 has two coins of the same name, so removing the first match
    // is not enough.
    for (const char* flying : {"FeiDaJinBi_3", "FeiXiaoJinBi_0", "FeiDaJinBi_3"}) {
        engine::Node* coin = engine::Node::create();
        coin->setName(flying);
        coins->addChild(coin);
    }
    engine::Node* keep = engine::Node::create();
    // Seats run from 0 to 5, so 6 belongs to no seat and this coin must stay.
    keep->setName("FeiDaJinBi_6");
    coins->addChild(keep);
    engine::Node* guest = engine::Node::create();
    guest->setTag(2);
    widget("Image_23_2")->addChild(guest);
    engine::Node* potItem = engine::Node::create();
    potItem->setTag(8);
    widget("Image_dcl")->addChild(potItem);
    auto* cook = dynamic_cast<engine::ui::CheckBox*>(widget("CheckBox_anniu_1"));
    cook->setSelectedState(true);
    cook->setTouchEnabled(false);

    level->resetLevel();

    EXPECT_FALSE(level->getIsPause()) << "the pause survives a reset";
    EXPECT_EQ(level->seatBusy, (std::array<int, 6>{}));
    EXPECT_EQ(level->seatState, (std::array<int, 6>{}));
    EXPECT_EQ(level->seatWaited, (std::array<float, 6>{}));
    EXPECT_EQ(level->seatReservedDish, (std::array<int, 6>{}));
    EXPECT_EQ(level->coins, 0);
    EXPECT_EQ(level->lastAngrySeat, -1);
    EXPECT_EQ(level->drinkSeat, -1);
    EXPECT_EQ(level->pinzhi, 100);
    EXPECT_EQ(level->elapsed, 0.0f);
    EXPECT_EQ(level->yiboState, 0);
    EXPECT_EQ(level->scriptedDish, 0);
    EXPECT_TRUE(level->selectedShiCai.empty());
    EXPECT_TRUE(level->lastPotShiCai.empty());
    EXPECT_TRUE(activeGuests.empty());
    EXPECT_TRUE(level->queuedPlates.empty());
    EXPECT_TRUE(level->beltPlates.empty());
    EXPECT_EQ(queued->getParent(), nullptr);
    EXPECT_EQ(riding->getParent(), nullptr);
    EXPECT_EQ(coins->getChildrenCount(), 1u) << "no coin of a seat remains in flight";
    EXPECT_EQ(keep->getParent(), coins);
    EXPECT_EQ(guest->getParent(), nullptr);
    EXPECT_EQ(potItem->getParent(), nullptr);
    EXPECT_FALSE(cook->getSelectedState());
    EXPECT_TRUE(cook->isTouchEnabled());
    EXPECT_EQ(level->levelData.guanka_id, 1) << "level 1 stands in until a level is loaded";
    EXPECT_NEAR(level->beltSpeed, 60.235f, 0.001f) << "belt utensil at level 0";
    EXPECT_EQ(dishIds(allCaipu).size(), caipuData::loadAll().size());
    EXPECT_EQ(levelShiCai, (std::vector<int>{1, 2}));
}

TEST_F(GameLayerTest, TheBeltRunsFasterWithItsUtensilUpgraded)
{
    // The upgrade comes before the reset, because the speed is read after the reset with no other
    // call between. At level 6 the divisor falls from 17 to 12: 1024 / 12 = 85.33 against 60.24 at
    // level 0.
    UserData::getInstance()->addChuju(2, 6);
    level->resetLevel();
    EXPECT_FLOAT_EQ(level->beltSpeed, 1024.0f / (17.0f - 3.0f - 2.0f));
}

TEST_F(GameLayerTest, DrinksComeWithLevelThree)
{
    UserData* player = UserData::getInstance();
    player->setGuankaTh(2);
    // The two calls run in this order here and in the reverse order below; the drinks must come
    // out right both ways.
    level->updateZhuangShi();
    level->resetLevel();
    for (int drink = 5; drink <= 7; ++drink) {
        EXPECT_FALSE(shown(named("Button_anniu_%d", drink))) << drink;
    }
    player->addChuju(6, 6);
    level->updateZhuangShi();
    EXPECT_FALSE(shown("Button_anniu_5")) << "a drinks machine with a stage shows nothing before level 3";

    player->setGuankaTh(3);
    level->resetLevel();
    level->updateZhuangShi();
    for (int drink = 5; drink <= 7; ++drink) {
        EXPECT_TRUE(shown(named("Button_anniu_%d", drink))) << drink;
        EXPECT_TRUE(showsPicture(named("Button_anniu_%d", drink), "daojushengji/yinliao03_b.png")) << drink;
    }
}

TEST_F(GameLayerTest, ALevelRecordSetsTheBoardUp)
{
    LevelData record = LevelManage::getInstance()->getLevelData(1);
    record.guanka_id = 1;
    record.shijian = 60;
    record.huoguoList = {101, 103};
    record.pingjia1 = 100;
    record.pingjia2 = 200;
    record.pingjia3 = 300;
    record.goalKind = 3;
    record.daweiwang = 15;
    record.npcList = {2, 4};
    level->coins = 7;
    level->resetLevel();
    // Has to follow the reset, which puts level 1's own record in place and would replace this
    // one.
    level->setLevelData(record);

    EXPECT_EQ(level->levelData.guanka_id, 1);
    EXPECT_EQ(level->timeLimit, 60.0f);
    EXPECT_EQ(level->starMark, (std::array<int, 3>{100, 200, 300}));
    EXPECT_EQ(UserData::getInstance()->getDaweiwangGailv(), 15);
    ASSERT_EQ(NPCManage::getInstance()->getLevelPool().size(), 2u);
    EXPECT_EQ(NPCManage::getInstance()->getLevelPool()[1].id, 4);
    // The listed dishes come first, in their order, followed by each one's id plus 1: 101 and 103
    // bring in 102 and 104.
    EXPECT_EQ(dishIds(levelCaipu), (std::vector<int>{101, 103, 102, 104}));
    EXPECT_EQ(levelShiCai.front(), 1);
    EXPECT_EQ(levelShiCai[1], 2);
    const int kaiqi = LevelManage::getInstance()->getLevelData(1).kaiqileixing;
    EXPECT_EQ(dishIds(knownCaipu), (std::vector<int>{kaiqi, kaiqi + 1}));

    EXPECT_EQ(text("AtlasLabel_daojishi"), "60");
    EXPECT_FLOAT_EQ(dynamic_cast<engine::ui::LoadingBar*>(widget("ProgressBar_djs"))->getPercent(), 100.0f);
    EXPECT_EQ(text("Label_guankashu"), "关卡1");
    for (int mark = 1; mark <= 3; ++mark) {
        EXPECT_TRUE(shown(named("Image_mbdctp_%d", mark))) << "a limit on unhappy guests shows its marks";
    }
    // Marks at a third and two thirds of the way from the coin icon (22) to the third (320).
    EXPECT_FLOAT_EQ(widget("Image_gkx_01")->getPositionX(), 22.0f + 98.0f);
    // The first two marks end at 22 + 98 = 120 and 22 + 196 = 218, while the third stays where the
    // layout put it.
    EXPECT_FLOAT_EQ(widget("Image_gkx_02")->getPositionX(), 22.0f + 196.0f);
    EXPECT_FLOAT_EQ(widget("Image_gkx_03")->getPositionX(), 320.0f);

    // Runs over all ids, so the button of a food the level does not use must be hidden, not just
    // the others shown.
    for (int id = 1; id <= GameLayer::kShiCaiIds; ++id) {
        const bool ofLevel = std::find(levelShiCai.begin(), levelShiCai.end(), id) != levelShiCai.end();
        EXPECT_EQ(shown(named("Button_shicai_%d", id)), ofLevel) << "ingredient " << id;
        EXPECT_EQ(widget(named("Button_shicai_%d", id))->getTag(), id);
    }
    for (int seat = 0; seat < GameLayer::kSeats; ++seat) {
        EXPECT_TRUE(shown(named("Image_23_%d", seat)));
        EXPECT_FALSE(shown(named("Image_23_%d_2", seat))) << "no order bubble before a guest";
    }
    EXPECT_FALSE(shown("CheckBox_guaji"));
    EXPECT_EQ(text("AtlasLabel_jinbi_"), "0");
    EXPECT_EQ(widget("CheckBox_anniu_1")->getTag(), 301);
    EXPECT_EQ(widget("Button_daoju03")->getTag(), 403);

    // Another kind of goal hides the marks again.
    record.goalKind = 1;
    level->resetLevel();
    level->setLevelData(record);
    EXPECT_FALSE(shown("Image_mbdctp_3"));
}

TEST_F(GameLayerTest, AReviveGivesTwentySecondsFromACleanClosingState)
{
    level->resetLevel();
    level->setLevelData(LevelManage::getInstance()->getLevelData(1));
    // The state of a level that has run out, set by hand. No field is left at the value expected
    // after the revive unless it is meant to survive, as the happy guests and the coins are.
    level->elapsed = 95.5f;
    level->timeUp = 1.0f;
    level->countdownShown = 1.0f;
    level->idleTicks = 900;
    level->unsatisfied = 4;
    level->satisfied = 6;
    level->coins = 130;
    engine::Node* warning = engine::Node::create();
    warning->setName("shijiandaoshu");
    widget("Panel_hud_shijian")->addChild(warning);

    level->fuhuo();
    // The limit itself becomes 20 and the clock starts again at 0, instead of time being added to
    // the old limit.
    EXPECT_EQ(level->timeLimit, 20.0f);
    EXPECT_EQ(level->elapsed, 0.0f);
    EXPECT_EQ(level->timeUp, 0.0f);
    EXPECT_EQ(level->countdownShown, 0.0f);
    EXPECT_EQ(level->idleTicks, 0);
    EXPECT_EQ(level->unsatisfied, 0);
    EXPECT_EQ(level->satisfied, 6);
    EXPECT_EQ(level->coins, 130);
    EXPECT_EQ(text("AtlasLabel_daojishi"), "20");
    EXPECT_EQ(text("AtlasLabel_bumanyi"), "0");
    EXPECT_EQ(warning->getParent(), nullptr);
}

TEST_F(GameLayerTest, FurnishingsFollowThePlayersUtensilsAndDecorations)
{
    // A new player has utensils at level 0 and no decorations, which gives the 01 pictures checked
    // here.
    level->updateZhuangShi();
    EXPECT_TRUE(showsPicture("Image_beijing", "daojushengji/zhuangxiu01_b.jpg"));
    for (const char* decoration : {"Image_bjds", "Image_zcm", "Image_bjdd"}) {
        EXPECT_FALSE(shown(decoration)) << decoration;
    }
    EXPECT_TRUE(showsPicture("Image_csd_2_8", "daojushengji/csd01_b.png"));
    EXPECT_TRUE(showsPicture("Image_diban", "daojushengji/sch01_b.png"));

    UserData* player = UserData::getInstance();
    // The first argument is the place, the second the decoration: place 1 is the background, 2
    // Image_bjds, 3 Image_bjdd and 5 Image_zcm. The picture file is named after the decoration's
    // number.
    player->setZhuangshiZhuangtai(1, 2001);
    player->setZhuangshiZhuangtai(2, 2009);
    player->setZhuangshiZhuangtai(3, 2017);
    player->setZhuangshiZhuangtai(5, 2025);
    // Levels turn into picture numbers by steps that differ between utensils: utensil 2 at level 5
    // gives csd03, while utensil 8 at level 6 gives sch02. Utensil 11 at level 12 gives chair 2
    // the picture yizi04 and leaves chair 3 at yizi01.
    player->addChuju(2, 5);
    player->addChuju(3, 1);
    player->addChuju(8, 6);
    player->addChuju(11, 12);
    level->updateZhuangShi();
    EXPECT_TRUE(showsPicture("Image_beijing", "zhuangshi/zs2001.png"));
    EXPECT_TRUE(shown("Image_bjds"));
    EXPECT_TRUE(showsPicture("Image_bjds", "zhuangshi/zs2009.png"));
    EXPECT_TRUE(showsPicture("Image_bjdd", "zhuangshi/zs2017.png"));
    EXPECT_TRUE(showsPicture("Image_zcm", "zhuangshi/zs2025.png"));
    EXPECT_TRUE(showsPicture("Image_csd_1_1", "daojushengji/csd03_b.png")) << "level 5 is stage 2";
    EXPECT_TRUE(showsPicture("Image_csd_2_8", "daojushengji/csd03_b.png"));
    EXPECT_TRUE(showsPicture("Image_dcl", "daojushengji/dcl02_b.png"));
    EXPECT_TRUE(showsPicture("Image_diban", "daojushengji/sch02_b.png")) << "level 6 is the second band";
    EXPECT_TRUE(showsPicture("Image_23_2", "daojushengji/yizi04_b.png"));
    EXPECT_TRUE(showsPicture("Image_23_3", "daojushengji/yizi01_b.png"));

    player->setZhuangshiZhuangtai(5, 0);
    level->updateZhuangShi();
    EXPECT_FALSE(shown("Image_zcm")) << "a decoration taken away is hidden again";
}

TEST_F(GameLayerTest, TheLevelsLayoutHoldsEveryWidgetOfTheSetUpWithItsKind)
{
    UserData* player = UserData::getInstance();
    // Level 3 and four decorations, so that the set-up also goes through the drinks and the
    // decoration widgets.
    player->setGuankaTh(3);
    player->setZhuangshiZhuangtai(1, 2001);
    player->setZhuangshiZhuangtai(2, 2009);
    player->setZhuangshiZhuangtai(3, 2017);
    player->setZhuangshiZhuangtai(5, 2025);
    // Starts before create(), because the layer already looks up widgets while it is made.
    testsupport::LogCapture log;
    GameLayer* real = GameLayer::create();
    ASSERT_NE(real, nullptr);
    scene->addChild(real);
    real->resetLevel();
    real->setLevelData(LevelManage::getInstance()->getLevelData(3));
    real->updateZhuangShi();
    real->fuhuo();
    // Holds as long as the layer starts its messages with this prefix; with another one the check
    // would pass even if widgets were missing.
    EXPECT_FALSE(log.contains("GameLayer:")) << "every widget is there and of the kind the level expects";
    EXPECT_EQ(real->rootWidget->getParent(), real);
    EXPECT_EQ(real->beltStripX, static_cast<int>(real->beltStrip->getPositionX()));
}

// Runs the steps of a level start without a single named widget. What does not depend on the
// layout, such as the guests' figures, the level record and the dish list, must still be there,
// and the missing names must be logged.
TEST_F(GameLayerTest, ALayoutWithoutItsWidgetsLogsAndStillSetsTheLevelUp)
{
    testsupport::LogCapture log;
    GameLayer* bare = BareGameLayer::create();
    ASSERT_NE(bare, nullptr);
    scene->addChild(bare);
    bare->resetLevel();
    bare->setLevelData(LevelManage::getInstance()->getLevelData(2));
    bare->updateZhuangShi();
    bare->refresh();
    EXPECT_EQ(bare->npcArmatures.size(), 6u);
    EXPECT_EQ(bare->cookBar, nullptr);
    EXPECT_EQ(bare->levelData.guanka_id, 2);
    EXPECT_FALSE(levelCaipu.empty());
    EXPECT_TRUE(log.contains("the layout has no widget \"Image_gkx_01\""));
    EXPECT_TRUE(log.contains("the layout has no widget \"Panel_9\""));
}

} // namespace
