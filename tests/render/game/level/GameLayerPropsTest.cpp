/*
 * Exercises the props, the drinks and the back key of the play layer in a running scene. The tests
 * set the player's stock and the level's seat and timer fields by hand, call the press handler,
 * and read back the fields, the widgets and the prop's bubble text, which has to match the table
 * column for that outcome. play() lets time pass where an effect needs it, such as a flying drink
 * or a paying guest.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/EventKeyboard.h"
#include "engine/director/EventDispatcher.h"
#include "engine/platform/UserDefault.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/level/PauseLayer.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/screens/shop/ShangDian.h"
#include "game/player/UserData.h"
#include "tests/render/game/level/LevelPlayTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RefusingStore.h"

namespace {

using engine::ui::Widget;
using leveltest::LevelPlayTest;

class GameLayerPropsTest : public LevelPlayTest {
protected:
    Widget* prop(int n) const { return widget(engine::formatString("Button_daoju0%d", n)); }
    Widget* drink(int n) const { return widget(engine::formatString("Button_anniu_%d", n)); }
    std::string bubbleText(int n) const
    {
        const auto* text = dynamic_cast<const engine::LabelProtocol*>(
            engine::ui::WidgetSeek::findByName(prop(n), "Label_83"));
        return text != nullptr ? text->getString() : std::string("<no text>");
    }
    static std::string propText(int n, const char* column)
    {
        // A missing table gives an empty string while bubbleText() gives a marker for a missing
        // label, so two absences cannot pass as equal texts.
        const SXml* table = SXmlManage::getInstance()->getXml("xml/daojubiao.xml");
        return table != nullptr ? table->getCString(n, column, "") : "";
    }
    int stock(int n) const { return UserData::getInstance()->getDaoju(n); }
};

TEST_F(GameLayerPropsTest, MoreTimeNeedsTwentySecondsPlayedAndAnOpenRestaurant)
{
    struct Case {
        float elapsed;
        float timeUp;
        const char* text;
        float after;
        int used;
    };
    // The limit is strict: exactly 20 s played is refused, while 20.5 s leaves 20.5 - 20 = 0.5 and
    // costs one prop. With timeUp at 1 even 95 s gives nothing back.
    const Case cases[] = {
        {20.0f, 0.0f, "tishi3", 20.0f, 0},
        {20.5f, 0.0f, "tishi1", 0.5f, 1},
        {95.0f, 1.0f, "tishi2", 95.0f, 0},
    };
    UserData::getInstance()->addDaoju(3, 5);
    for (const Case& c : cases) {
        const int before = stock(3);
        level->elapsed = c.elapsed;
        level->timeUp = c.timeUp;
        level->pressDaoju(3, prop(3));
        EXPECT_FLOAT_EQ(level->elapsed, c.after) << c.elapsed;
        EXPECT_EQ(before - stock(3), c.used) << c.elapsed;
        EXPECT_EQ(bubbleText(3), propText(3, c.text)) << c.elapsed;
        EXPECT_EQ(level->getWidgetByName("Button_daoju03")->getChildByName("Image_82")->isVisible(), true);
    }
    EXPECT_EQ(label("AtlasLabel_djs02"), std::to_string(stock(1))) << "the first prop's count";
    play(2.1f);
    EXPECT_FALSE(engine::ui::WidgetSeek::findByName(prop(3), "Image_82")->isVisible()) << "bubbles go after 2 s";
}

TEST_F(GameLayerPropsTest, APropOutOfStockOpensItsShopRowButMoreTimeDoesNothing)
{
    // Indexed by prop number: props 1, 2 and 4 are at shop rows 2, 3 and 4. The entries for 0 and
    // 3 are fillers the loop never reads.
    const int rows[] = {0, 2, 3, 0, 4};
    for (const int n : {1, 2, 4}) {
        UserData::getInstance()->addDaoju(n, -stock(n));
        // The pass before left the level paused; without resuming it the pause check below would
        // prove nothing.
        level->setIsPause(false);
        level->pressDaoju(n, prop(n));
        EXPECT_TRUE(level->getIsPause()) << n;
        ShangDian* shop = dynamic_cast<ShangDian*>(level->getChildren().back());
        ASSERT_NE(shop, nullptr) << n;
        EXPECT_TRUE(shop->isDirect()) << n;
        const propData& row = shop->getProps().at(static_cast<size_t>(rows[n]));
        EXPECT_EQ(row.id, n) << "the shop row of that prop";
        const auto* name = dynamic_cast<const engine::LabelProtocol*>(
            engine::ui::WidgetSeek::findByName(shop->getLayoutRoot(), "Label_gmmz02"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getString(), row.name) << n;
        shop->removeFromParent();
        EXPECT_EQ(stock(n), 0);
    }
    UserData::getInstance()->addDaoju(3, -stock(3));
    const size_t children = level->getChildrenCount();
    level->setIsPause(false);
    level->elapsed = 50.0f;
    level->pressDaoju(3, prop(3));
    EXPECT_EQ(level->getChildrenCount(), children);
    EXPECT_FALSE(level->getIsPause());
    EXPECT_EQ(level->elapsed, 50.0f);
}

TEST_F(GameLayerPropsTest, ServeAllPaysEveryWaitingGuestAndLeavesTheEatingOne)
{
    UserData::getInstance()->addDaoju(1, 2);
    const int before = stock(1);
    // Each guest has 40 s of patience. The expected coins equal the price plus half the seconds
    // left, rounded down: seat 0 has 12.5 s left, so 40 + 6 = 46; seat 3 has 30 s, so 12 + 15 =
    // 27; seat 5 has none, so 20.
    seatGuest(0, 1, 40000, 40, 27.5f);
    seatGuest(3, 2, 12003, 40, 10.0f);
    seatGuest(4, 3, 30000, 40, 0.0f);
    // State 3 is an eating guest. Serving it again would give 30 + 20 = 50 coins, so the 99 in its
    // pay tag shows whether the tag was overwritten.
    level->seatState[4] = 3;
    level->seatPayTag[4] = 4 * 1000000 + 99 * 1000;
    seatGuest(5, 4, 20000, 40, 40.0f)->removeFromParent(); // a guest whose figure is gone
    level->pressDaoju(1, prop(1));
    // A pay tag is seat * 1000000 + coins * 1000 + the remainder of the number given to
    // seatGuest(): 12003 at seat 3 becomes 3027003.
    EXPECT_EQ(level->seatPayTag[0], 46000);
    EXPECT_EQ(level->seatPayTag[3], 3000000 + 27 * 1000 + 3);
    EXPECT_EQ(level->seatPayTag[4], 4099000) << "an eating guest pays what its plate said";
    EXPECT_EQ(level->seatState[0], 3);
    EXPECT_EQ(stock(1), before - 1);
    EXPECT_EQ(bubbleText(1), propText(1, "tishi1"));
    play(9.0f);
    EXPECT_EQ(level->satisfied, 3);
    EXPECT_EQ(level->coins, 93) << "46 + 27 + 20";
    EXPECT_EQ(level->seatBusy[5], 0) << "a guest without a figure still pays and frees the seat";
    EXPECT_EQ(level->seatBusy[4], 1);
    ASSERT_EQ(activeGuests.size(), 1u);
    EXPECT_EQ(activeGuests.front().seat, 4);

    level->pressDaoju(1, prop(1));
    EXPECT_EQ(stock(1), before - 2) << "with every guest eating the prop is still used";
    play(9.0f);
    EXPECT_EQ(level->satisfied, 3);

    activeGuests.clear();
    level->pressDaoju(1, prop(1));
    EXPECT_EQ(stock(1), before - 2) << "no guest: nothing to do";
    EXPECT_EQ(bubbleText(1), propText(1, "tishi3"));
}

TEST_F(GameLayerPropsTest, DrinksBackAndFiveMoreOfEachFoodMaterial)
{
    UserData* player = UserData::getInstance();
    player->addDaoju(2, 1);
    player->addDaoju(4, 1);
    level->pressDaoju(2, prop(2));
    EXPECT_EQ(bubbleText(2), propText(2, "tishi3")) << "every drink is there";
    // One missing drink is enough to make the prop work. The refill fields get values other than 0
    // so that their clearing can be seen.
    drink(6)->setVisible(false);
    level->drinkRefill = 1.0f;
    level->drinkRefillTime = 12.0f;
    level->pressDaoju(2, prop(2));
    EXPECT_TRUE(drink(6)->isVisible());
    EXPECT_EQ(level->drinkRefill, 0.0f);
    EXPECT_EQ(level->drinkRefillTime, 0.0f);

    // One number serves three lookups: the index in the player's food list, the end of the count
    // label's name and the tag of the rising +5.
    const int side = levelShiCai.at(2);
    const int had = player->getCailiaoList().at(static_cast<size_t>(side)).num;
    level->pressDaoju(4, prop(4));
    EXPECT_EQ(player->getCailiaoList().at(static_cast<size_t>(side)).num, had + 5);
    const std::string count = engine::formatString("AtlasLabel_220_%d", side);
    EXPECT_NE(widget(count)->getParent()->getChildByTag(side), nullptr) << "a +5 rises over the count";
    play(2.0f);
    EXPECT_EQ(label(count), std::to_string(had + 5));
    EXPECT_EQ(widget(count)->getParent()->getChildByTag(side), nullptr);
}

// The food prop the store drops shows no "+5" and no bubble: its count and the prop's
// show what the store holds, and the player is told.
TEST_F(GameLayerPropsTest, AFoodPropTheStoreDropsShowsNoMoreFood)
{
    UserData* player = UserData::getInstance();
    player->addDaoju(4, 2);
    const int side = levelShiCai.at(2);
    const int had = player->getCailiaoList().at(static_cast<size_t>(side)).num;
    const int props = stock(4);
    const std::string count = engine::formatString("AtlasLabel_220_%d", side);
    // Outlives the refusing store, so the messages of the press can still be read after the block.
    testsupport::LogCapture log;
    {
        // Writes are refused inside this block alone. If the store were not ready to refuse, the
        // press could succeed and the checks below would fail for the wrong reason.
        testsupport::RefusingStore refusing(1);
        ASSERT_TRUE(refusing.ready());
        level->pressDaoju(4, prop(4));
    }
    EXPECT_EQ(player->getCailiaoList().at(static_cast<size_t>(side)).num, had);
    EXPECT_EQ(stock(4), props);
    EXPECT_EQ(widget(count)->getParent()->getChildByTag(side), nullptr) << "no +5 rises";
    EXPECT_NE(bubbleText(4), propText(4, "tishi1"));
    const auto* held = dynamic_cast<const engine::LabelProtocol*>(
        engine::ui::WidgetSeek::findByName(prop(4), "AtlasLabel_djs02"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->getString(), std::to_string(props));
    EXPECT_TRUE(log.contains("PlayerBatch: the player is told: 存档文件不能写入，本次进度不保存"));
    play(2.0f);
    EXPECT_EQ(label(count), std::to_string(had));
}

TEST_F(GameLayerPropsTest, ADrinkCalmsTheGuestWithTheLeastPatienceLeft)
{
    // Set to 0 so that one drink gives exactly 1, in memory and in the stored value.
    UserData::getInstance()->setYinliaoShiyongNum(0);
    seatGuest(0, 1, 40000, 60, 50.0f); // 10 s left
    seatGuest(2, 2, 40000, 40, 30.0f); // 10 s left: the lower seat stays
    seatGuest(5, 3, 40000, 40, 5.0f);
    level->drinkPulse = 1;
    level->pressYinliao(drink(5));
    EXPECT_EQ(level->drinkSeat, 0);
    EXPECT_FALSE(drink(5)->isVisible());
    EXPECT_EQ(level->drinkPulse, 0);
    EXPECT_EQ(UserData::getInstance()->getYinliaoShiyongNum(), 1);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("yinliaoshiyong_num", 0), 1) << "written through";

    level->pressYinliao(drink(6));
    EXPECT_TRUE(drink(6)->isVisible()) << "one drink flies at a time";
    play(0.6f);
    EXPECT_FLOAT_EQ(level->seatWaited[0], 30.0f) << "20 s of waiting taken back";
    EXPECT_EQ(level->drinkSeat, -1);
    EXPECT_EQ(level->drinkRefill, 1.0f);

    // Set back by hand before each later press, so that nothing the previous one left in the field
    // holds this one up.
    level->drinkFlight = 0.0f;
    level->pressYinliao(drink(6));
    EXPECT_EQ(level->drinkSeat, 2) << "seat 0 has 30 s left now, seat 2 still 10";
    play(0.6f);
    EXPECT_EQ(level->seatWaited[2], 10.0f);
    level->drinkFlight = 0.0f;
    // Seat 0 has 60 - 30 = 30 s left and seat 2 has 40 - 10 = 30, while seat 5 started with 35, so
    // the tie is between the first two.
    level->pressYinliao(drink(7));
    EXPECT_EQ(level->drinkSeat, 0) << "seats 0 and 2 both have 30 s left: the lower seat";
}

TEST_F(GameLayerPropsTest, ADrinkWithNobodyToCalmGoesNowhere)
{
    level->pressYinliao(drink(5));
    EXPECT_TRUE(drink(5)->isVisible());
    EXPECT_FALSE(root->isPromptReady()) << "the no-guest prompt showed";
    EXPECT_EQ(level->drinkSeat, -1);

    seatGuest(1, 1, 40000, 150, 10.0f); // 140 s left
    level->drinkFlight = 0.0f;
    level->pressYinliao(drink(5));
    EXPECT_TRUE(drink(5)->isVisible()) << "a guest with more than 100 s left is never chosen";
    EXPECT_EQ(level->drinkSeat, -1);

    // Seat 1 is still occupied but out of reach, so seat 4 is chosen. Taking 20 s from its wait of
    // 5 s would give -15, which is held at 0.
    seatGuest(4, 2, 40000, 40, 5.0f);
    level->drinkFlight = 0.0f;
    level->pressYinliao(drink(5));
    EXPECT_EQ(level->drinkSeat, 4);
    play(0.6f);
    EXPECT_EQ(level->seatWaited[4], 0.0f) << "a drink never leaves a negative wait";
}

// Each blocking condition is tried alone and undone before the next, so none can hide the failure
// of another. One check after all four is enough, because a press that got through would leave the
// pause layer at 1.
TEST_F(GameLayerPropsTest, TheBackKeyPausesARunningLevelOnly)
{
    const auto back = engine::EventKeyboard::KeyCode::KEY_BACK;
    PauseLayer* pause = root->getPauseLayer();
    ASSERT_NE(pause, nullptr);
    pause->setCurLayer(0);
    level->onKeyReleased(engine::EventKeyboard::KeyCode::KEY_PAUSE, nullptr);
    UserData::getInstance()->setIsYinDao(true);
    level->onKeyReleased(back, nullptr);
    UserData::getInstance()->setIsYinDao(false);
    level->setVisible(false);
    level->onKeyReleased(back, nullptr);
    level->setVisible(true);
    level->setIsPause(true);
    level->onKeyReleased(back, nullptr);
    EXPECT_EQ(pause->getCurLayer(), 0) << "another key, a guide, a hidden or covered level: nothing";
    EXPECT_FALSE(pause->isVisible());

    level->setIsPause(false);
    // Escape arrives as the back key through the layer's keyboard listener.
    engine::EventKeyboard released(back, false);
    // Sent through the dispatcher rather than by a direct call, so the test also covers that the
    // layer listens for keys. The event is a release, as its second argument is false.
    director->getEventDispatcher()->dispatchEvent(&released);
    EXPECT_TRUE(level->getIsPause());
    EXPECT_EQ(pause->getCurLayer(), 1);
    EXPECT_TRUE(pause->isVisible());
}

} // namespace
