/*
 * Drives the kitchen of a level through its buttons, from the ingredients over tray, pot and
 * cooking bar to the queue of plates, along with stock, restocking, hints and pausing. A tapped
 * ingredient joins selectedShiCai as 100 plus its id. The cook button moves the tray to potShiCai,
 * takes the sides from stock, and either starts a 7 s cook or queues an empty plate at once. Tests
 * move time themselves with updateCooking or advance, so the states in between can be checked at
 * rest.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Touch.h"
#include "engine/core/EventTouch.h"
#include "engine/editor-data/Armature.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/LoadingBar.h"
#include "game/screens/start/BeginLayer.h"
#include "game/level/GameLayer.h"
#include "game/core/GameTools.h"
#include "game/tutorial/GuideManage.h"
#include "game/data/LevelManage.h"
#include "game/level/PauseLayer.h"
#include "game/data/SXmlManage.h"
#include "game/screens/social/ShiPuLayer.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::formatString;
using engine::ui::Widget;
using Touch = engine::ui::Widget::TouchEventType;

// A level in play on the root layer's own play layer (real layout), with its pause menu.
class GameLayerCookingTest : public roottest::RootLayerTest {
protected:
    void SetUp() override
    {
        RootLayerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The play layer is fetched after these two load steps, and the assertion stops the set-up
        // if they did not provide it.
        root->loadStep(1);
        root->loadStep(2);
        level = root->getGameLayer();
        ASSERT_NE(level, nullptr);
        player = UserData::getInstance();
        // Level 2 keeps out the rules special to level 1, such as the counts of right and wrong
        // pots. Tests of those rules set the player's level to 1 afterwards, while the level data
        // loaded here stays that of level 2.
        player->setDangqianGuanka(2);
        level->resetLevel();
        level->setLevelData(LevelManage::getInstance()->getLevelData(2));
        level->setVisible(true);
        level->setIsPause(false);
        ASSERT_FALSE(knownCaipu.empty());
        // The first recipe the player knows serves the tests, which read the expected ids, sides
        // and price from it.
        dish = knownCaipu.front();
        // Ids start at 1. A stock of 20 is well above the amounts that change a button's picture
        // (5 and less) or start a restock guide (2 and 1), so those cases arise only where a test
        // lowers the stock.
        for (int id = 1; id <= GameLayer::kShiCaiIds; ++id) {
            setStock(id, 20);
        }
        sound.calls.clear();
    }

    Widget* widget(const std::string& name) const
    {
        Widget* found = level->getWidgetByName(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Calls the handler directly, so it acts even while the button is covered or not touchable. It
    // also hides the base fixture's tap at a point; a test that needs a real touch has to dispatch
    // one.
    void tap(const std::string& name, Touch type = Touch::ENDED) { level->buttonCallBack(widget(name), type); }
    void tapShiCai(int id) { tap(formatString("Button_shicai_%d", id)); }
    // The dish's soup base and sides, tapped in order.
    void tapRecipe(const caipuData& recipe)
    {
        tapShiCai(recipe.guodi);
        for (const int side : recipe.sideIngredients) {
            tapShiCai(side);
        }
    }
    // addShicai takes a difference, so going from 20 to 2 adds -18.
    void setStock(int id, int n) const { player->addShicai(id, n - stock(id)); }
    // The list is indexed by the ingredient id itself, without an offset.
    int stock(int id) const { return player->getCailiaoList()[static_cast<size_t>(id)].num; }
    // What tray and pot hold after tapRecipe, in the same order: soup base 2 with sides 3 and 4
    // gives 102, 103, 104. Comparisons are sensitive to order, so the two helpers must change
    // together.
    static std::vector<int> entries(const caipuData& recipe)
    {
        std::vector<int> pot{100 + recipe.guodi};
        for (const int side : recipe.sideIngredients) {
            pot.push_back(100 + side);
        }
        return pot;
    }
    // Slot names count from 1, so element 0 of the result is Image_cbzs01.
    std::vector<bool> traySlots() const
    {
        std::vector<bool> shown;
        for (int slot = 1; slot <= GameLayer::kTraySlots; ++slot) {
            shown.push_back(widget(formatString("Image_cbzs0%d", slot))->isVisible());
        }
        return shown;
    }
    bool cookButtonTouchable() const { return widget("CheckBox_anniu_1")->isTouchEnabled(); }
    // The pause layer shows several panels, 1 after the pause button and 19 for restocking, so
    // being visible is not enough.
    bool restockOpen() const
    {
        const PauseLayer* pause = root->getPauseLayer();
        return pause != nullptr && pause->isVisible() && pause->getCurLayer() == 19;
    }
    bool promptShown() const { return level->getChildByTag(GameScene::kPromptTag) != nullptr; }
    // A second later the root layer takes prompts again; the level's frame stands still
    // meanwhile, so the belt keeps its plates.
    void clearPrompt()
    {
        // The old state is put back afterwards, so a test that had paused the level finds it still
        // paused.
        const bool paused = level->getIsPause();
        level->setIsPause(true);
        advance(0.0f);
        advance(1.1f);
        level->setIsPause(paused);
        // getChildByTag gives one child at a time, so the loop goes on until no bubble with the
        // tag is left.
        while (engine::Node* bubble = level->getChildByTag(GameScene::kPromptTag)) {
            bubble->removeFromParentAndCleanup(true);
        }
    }

    GameLayer* level = nullptr;
    UserData* player = nullptr;
    caipuData dish;
};

TEST_F(GameLayerCookingTest, TheButtonsCarryTheirTagsAndAnswerTouches)
{
    // An ingredient button's tag is the ingredient id itself, as with 1 and 12 here, and no two
    // buttons in this list share a tag.
    const struct {
        const char* name;
        int tag;
    } buttons[] = {{"Button_pause", 38}, {"CheckBox_zhiliang_1", 101}, {"CheckBox_zhiliang_2", 102},
        {"CheckBox_anniu_1", 301}, {"Button_anniu_2", 302}, {"Button_anniu_4", 304}, {"Button_anniu_5", 305},
        {"Button_anniu_7", 307}, {"Button_anniu_8", 308}, {"Button_daoju01", 401}, {"Button_daoju04", 404},
        {"Button_shicai_1", 1}, {"Button_shicai_12", 12}};
    for (const auto& button : buttons) {
        EXPECT_EQ(widget(button.name)->getTag(), button.tag) << button.name;
    }
    // A finger on the screen reaches the handler through the button itself, once the
    // start screen and the waiting overlay of its request no longer cover the level.
    if (BeginLayer* start = root->getBeginLayer()) {
        start->removeFromParent();
    }
    root->clearBeginLayer();
    root->hideDengDai();
    const engine::Vec2 at = widget("Button_shicai_1")->convertToWorldSpaceAR(engine::Vec2::ZERO);
    // Created with new, so this test holds a reference and gives it back with release after the
    // last event that uses the finger.
    engine::Touch* finger = new engine::Touch();
    const auto press = [&](engine::EventTouch::Phase phase) {
        // Touch points count y from the top of the screen while world points count it from the
        // bottom, hence the height minus y.
        finger->setTouchPoint(0, at.x, director->getWinSize().height - at.y);
        engine::EventTouch event;
        event.setPhase(phase);
        event.setTouches({finger});
        director->getEventDispatcher()->dispatchEvent(&event);
    };
    drawScene("game_layer_before_touch.png"); // touches reach what was drawn
    // Any value but 0 would do; it lets the check after the press show that the touch reset the
    // idle time.
    level->idleTime = 12.0f;
    press(engine::EventTouch::Phase::BEGAN);
    EXPECT_EQ(level->idleTime, 0.0f) << "any touch counts as input";
    EXPECT_TRUE(level->selectedShiCai.empty()) << "only a touch that ends acts";
    press(engine::EventTouch::Phase::ENDED);
    finger->release();
    EXPECT_EQ(level->selectedShiCai, (std::vector<int>{101}));
}

TEST_F(GameLayerCookingTest, TheTrayTakesOneSoupBaseAndFiveDifferentSides)
{
    // Ids 1 and 2 count as soup bases in this test, and those from 3 on as sides.
    tapShiCai(2);
    tapShiCai(3);
    EXPECT_EQ(level->selectedShiCai, (std::vector<int>{102, 103}));
    EXPECT_EQ(traySlots(), (std::vector<bool>{true, true, false, false, false, false}));
    EXPECT_EQ(widget("Image_cbzs02")->getVirtualRenderer() != nullptr, true);

    tapShiCai(3);
    EXPECT_TRUE(promptShown()) << "a side twice";
    EXPECT_EQ(level->selectedShiCai, (std::vector<int>{102, 103}));
    // Without this, the bubble of the refused side would still be there and the next promptShown
    // would pass by itself.
    clearPrompt();
    tapShiCai(1);
    EXPECT_TRUE(promptShown()) << "a second soup base";
    EXPECT_EQ(level->selectedShiCai.size(), 2u);
    clearPrompt();

    // Together with 2 and 3 these fill the tray: one soup base and five sides in six slots.
    for (const int side : {4, 5, 6, 7}) {
        tapShiCai(side);
    }
    EXPECT_FALSE(promptShown());
    tapShiCai(8);
    EXPECT_TRUE(promptShown()) << "a sixth side";
    EXPECT_EQ(level->selectedShiCai, (std::vector<int>{102, 103, 104, 105, 106, 107}));
    EXPECT_EQ(traySlots(), std::vector<bool>(6, true)) << "the tray shows all it holds";
    EXPECT_EQ(stock(3), 20) << "the tray takes nothing from stock";

    // This button empties the tray.
    tap("Button_anniu_2");
    EXPECT_TRUE(level->selectedShiCai.empty());
    EXPECT_EQ(traySlots(), std::vector<bool>(6, false));
}

TEST_F(GameLayerCookingTest, AKnownRecipeCooksForSevenSecondsAndQueuesItsPlate)
{
    player->setDangqianGuanka(1);
    tapRecipe(dish);
    tap("CheckBox_anniu_1");

    EXPECT_EQ(level->potShiCai, entries(dish));
    EXPECT_EQ(level->lastPotShiCai, entries(dish));
    EXPECT_TRUE(level->selectedShiCai.empty());
    EXPECT_EQ(level->cooking, 1);
    EXPECT_EQ(level->cookingDish, dish.id);
    EXPECT_EQ(level->level1Made, 1) << "a right pot on level 1 outside a guide";
    EXPECT_FALSE(cookButtonTouchable());
    EXPECT_TRUE(level->cookBar->isVisible());
    for (const int side : dish.sideIngredients) {
        EXPECT_EQ(stock(side), 19) << side;
        EXPECT_EQ(text(level, formatString("AtlasLabel_220_%d", side)), "19");
    }
    EXPECT_EQ(stock(dish.guodi), 20) << "soup bases are not taken from stock";
    Widget* cooker = widget("Image_dcl");
    ASSERT_NE(cooker->getChildByTag(dish.guodi), nullptr);
    EXPECT_EQ(cooker->getChildByTag(dish.guodi)->getLocalZOrder(), 0);
    EXPECT_EQ(dynamic_cast<editor::Armature*>(cooker->getChildByTag(dish.guodi))->getName(), "dhuoguo_02");

    ASSERT_EQ(level->cookingPlate.size(), 1u);
    // Kept to show later that this very sprite, and not a new one, moves from cooking into the
    // queue.
    engine::Sprite* plate = level->cookingPlate.front();
    // The tag packs the dish id in the millions and the retail price in the thousands, above the
    // lowest three digits. A dish 2 at price 40 with 3 in the low digits would be 2040003, and the
    // next check takes the price out again.
    EXPECT_EQ(plate->getTag(), dish.id * 1000000 + level->getPotPrice());
    EXPECT_EQ(plate->getTag() % 1000000 / 1000, dish.price) << "the plate carries the dish's retail price";
    EXPECT_EQ(plate->getParent(), widget("Panel_huoguo"));
    EXPECT_EQ(plate->getPosition(), level->beltEntry);
    EXPECT_FLOAT_EQ(plate->getScale(), 0.9f);

    tap("CheckBox_anniu_1");
    EXPECT_TRUE(promptShown()) << "no second pot while one cooks";
    EXPECT_EQ(level->cookingPlate.size(), 1u);

    // 13 half seconds are 6.5 s; the single call further down completes the 7.
    for (int half = 1; half <= 13; ++half) {
        level->updateCooking(0.5f);
    }
    EXPECT_EQ(level->cooking, 1) << "6.5 s is not yet done";
    // 8 % left: the steam rides the bar's tip.
    const engine::Node* steam = level->cookBar->getChildByTag(GameLayer::kCookParticleTag);
    ASSERT_NE(steam, nullptr);
    // 0.5 s of 7 is 7.14 %, taken as 8. In whole numbers (1096 - 6850) / 100 is -57, so the steam
    // stands 57 units left of the bar's position; at 100 % the same sum gives 68 to the right.
    EXPECT_FLOAT_EQ(steam->getPositionX(), level->cookBar->getPositionX() + (137 * 8 - 6850) / 100);
    level->updateCooking(0.5f);
    EXPECT_EQ(level->cooking, 0);
    EXPECT_EQ(level->cookTime, 0);
    EXPECT_FALSE(level->cookBar->isVisible());
    EXPECT_TRUE(level->cookingPlate.empty());
    ASSERT_EQ(level->queuedPlates.size(), 1u);
    EXPECT_EQ(level->queuedPlates.front(), plate);
    EXPECT_TRUE(level->potShiCai.empty());
    EXPECT_EQ(cooker->getChildByTag(dish.guodi), nullptr);
    EXPECT_EQ(level->cookingDish, 0);
    // The dish is done, yet the button is still off: it comes back by a delay of its own, which
    // the next lines let pass.
    EXPECT_FALSE(cookButtonTouchable());
    advance(0.0f);
    advance(0.11f);
    EXPECT_TRUE(cookButtonTouchable()) << "the cook button comes back 0.1 s later";
}

TEST_F(GameLayerCookingTest, APotOfNoRecipeRidesTheBeltEmpty)
{
    player->setDangqianGuanka(1);
    // Looks for a side that makes no known recipe with soup base 1, as matchRecipe gives 0 for no
    // match. The loop stops at the last id without trying it, so the assertion below is what
    // proves the pot wrong.
    int side = 3;
    while (side < GameLayer::kShiCaiIds && GameLayer::matchRecipe({101, 100 + side}, knownCaipu) != 0) {
        ++side;
    }
    ASSERT_EQ(GameLayer::matchRecipe({101, 100 + side}, knownCaipu), 0) << "the fixture needs a wrong pot";
    tapShiCai(1);
    tapShiCai(side);
    tap("CheckBox_anniu_1");

    EXPECT_EQ(level->cooking, 0);
    EXPECT_TRUE(level->potShiCai.empty());
    EXPECT_TRUE(level->selectedShiCai.empty());
    EXPECT_TRUE(level->lastPotShiCai.empty()) << "only a dish is remembered";
    ASSERT_EQ(level->queuedPlates.size(), 1u);
    // Tag 0 marks an empty plate; a dish's tag has its id in the millions.
    EXPECT_EQ(level->queuedPlates.front()->getTag(), 0);
    EXPECT_EQ(level->level1Wrong, 1);
    EXPECT_EQ(level->level1Made, 0);
    EXPECT_EQ(stock(side), 19) << "a failed pot used its ingredients";
    advance(0.0f);
    advance(0.11f);
    EXPECT_TRUE(cookButtonTouchable());

    // Repeat works from lastPotShiCai, which a failed pot leaves empty, so nothing is cooked and
    // the queue stays at one plate.
    tap("Button_anniu_8");
    EXPECT_TRUE(level->queuedPlates.size() == 1u && level->potShiCai.empty()) << "no pot to repeat yet";
}

TEST_F(GameLayerCookingTest, ASoupBaseAloneOrSidesAloneCookAsFailedPots)
{
    tapShiCai(2);
    tap("CheckBox_anniu_1");
    // No time passes between the two pots: a failed one does not occupy the cooker, and tap
    // reaches the handler even if the button is off for the moment.
    tapShiCai(dish.sideIngredients.front());
    tap("CheckBox_anniu_1");
    ASSERT_EQ(level->queuedPlates.size(), 2u);
    EXPECT_EQ(level->queuedPlates.at(0)->getTag(), 0);
    EXPECT_EQ(level->queuedPlates.at(1)->getTag(), 0);
    EXPECT_EQ(level->level1Wrong, 0) << "failed pots count on level 1 only";
}

TEST_F(GameLayerCookingTest, ThePotTakesFourSidesOfAFullTray)
{
    for (const int id : {1, 3, 4, 5, 6, 7}) {
        tapShiCai(id);
    }
    ASSERT_EQ(level->selectedShiCai.size(), 6u);
    // Makes sure the prompt checked next comes from the cook button and not from filling the tray.
    clearPrompt();
    tap("CheckBox_anniu_1");
    // Sides 3, 4, 5 and 6 go in and 7 is turned away, as the two stock checks show.
    EXPECT_TRUE(promptShown()) << "the fifth side does not fit";
    EXPECT_EQ(stock(6), 19);
    EXPECT_EQ(stock(7), 20) << "what did not go in stays in stock";
    // The sum leaves open whether this mix is a known recipe: a dish would wait in cookingPlate, a
    // failed pot in queuedPlates.
    EXPECT_EQ(level->queuedPlates.size() + level->cookingPlate.size(), 1u) << "one plate all the same";
}

TEST_F(GameLayerCookingTest, OnLevelOneAGuidedPotPausesTheLevelWhenDone)
{
    player->setDangqianGuanka(1);
    GuideManage* guide = GuideManage::getInstance();
    // Replaces guide 1's builder with one that builds nothing, so the guide rests at sub-step 5
    // until the pot is done.
    guide->setBuilder(1, [] { return true; }); // a guide that waits for the pot
    guide->runGuide(1, 5);
    ASSERT_TRUE(player->getIsYinDao());
    tapRecipe(dish);
    tap("CheckBox_anniu_1");
    EXPECT_EQ(level->level1Made, 0) << "a right pot counts only while no guide runs";
    // The whole cooking time in one call, which must finish the dish and move the guide from 5 to
    // 6, no further.
    level->updateCooking(7.0f);
    EXPECT_EQ(level->cooking, 0);
    EXPECT_TRUE(level->getIsPause());
    EXPECT_EQ(guide->getSubStep(), 6) << "the guide moved on once";
}

TEST_F(GameLayerCookingTest, RepeatCooksTheLastDishAgainAndLeavesTheTray)
{
    tapRecipe(dish);
    tap("CheckBox_anniu_1");
    level->updateCooking(7.0f);
    ASSERT_EQ(level->cooking, 0);
    // Something unlike the dish on the tray, so the pot's contents show that repeat takes the last
    // dish and not the tray.
    tapShiCai(3);

    tap("Button_anniu_8");
    EXPECT_EQ(level->cooking, 1);
    EXPECT_EQ(level->potShiCai, entries(dish));
    EXPECT_EQ(level->selectedShiCai, (std::vector<int>{103}));
    // Two pots have each taken one from the 20.
    EXPECT_EQ(stock(dish.sideIngredients.front()), 18);
    EXPECT_EQ(level->cookingPlate.front()->getTag() / 1000000, dish.id);
}

TEST_F(GameLayerCookingTest, TenPlatesInPlayMakeTheOldestGo)
{
    std::vector<engine::Sprite*> riding;
    // Six plates go on the belt and four into the queue, ten in all, which is the number at which
    // a new pot makes one leave.
    for (int n = 0; n < 10; ++n) {
        engine::Sprite* plate = engine::Sprite::create();
        level->addChild(plate);
        riding.push_back(plate);
        (n < 6 ? level->beltPlates : level->queuedPlates).pushBack(plate);
    }
    tapRecipe(dish);
    tap("CheckBox_anniu_1");
    EXPECT_TRUE(promptShown());
    EXPECT_EQ(riding[0]->getParent(), nullptr) << "the oldest belt plate leaves";
    EXPECT_EQ(level->beltPlates.size(), 5u);
    EXPECT_EQ(level->beltPlates.front(), riding[1]);
    EXPECT_EQ(level->cookingPlate.size(), 1u);
    clearPrompt();

    // With the belt empty the plate waiting longest makes room, and nothing breaks.
    level->updateCooking(7.0f);
    level->beltPlates.clear();
    // The four queued at the start and the dish just finished. Five more bring the total back to
    // ten, now with the belt empty.
    ASSERT_EQ(level->queuedPlates.size(), 5u);
    for (int n = 0; n < 5; ++n) {
        engine::Sprite* plate = engine::Sprite::create();
        level->addChild(plate);
        level->queuedPlates.pushBack(plate);
    }
    engine::Sprite* first = level->queuedPlates.front();
    // The repeat removes the front of the queue, leaving 9, and its own plate in the cooker makes
    // ten again.
    tap("Button_anniu_8");
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(level->queuedPlates.size(), 9u);
    EXPECT_EQ(level->cookingPlate.size(), 1u);
}

TEST_F(GameLayerCookingTest, AnIngredientOutOfStockOpensItsRestockPanel)
{
    const int side = dish.sideIngredients.front();
    setStock(side, 0);
    tapShiCai(side);
    EXPECT_TRUE(restockOpen());
    EXPECT_TRUE(level->getIsPause());
    EXPECT_TRUE(level->selectedShiCai.empty());

    // Hidden by hand, so the next restockOpen can be true only if the tap opened the panel anew.
    root->getPauseLayer()->setVisible(false);
    setStock(dish.guodi, 0);
    tapShiCai(dish.guodi);
    EXPECT_TRUE(restockOpen()) << "a soup base too";
    EXPECT_TRUE(level->selectedShiCai.empty());

    // Stock that runs out between the tray and the pot: the cook stops there.
    root->getPauseLayer()->setVisible(false);
    setStock(dish.guodi, 20);
    // One is enough for the tray, because tapping takes nothing from stock. Setting it to 0 after
    // the tray is filled leaves a tray the pot cannot use.
    setStock(side, 1);
    tapRecipe(dish);
    setStock(side, 0);
    tap("CheckBox_anniu_1");
    EXPECT_TRUE(restockOpen());
    EXPECT_EQ(level->cooking, 0);
    EXPECT_TRUE(level->potShiCai.empty());
    EXPECT_TRUE(cookButtonTouchable());
    // Equal to the full recipe: the stopped cook gives the tray back whole, although its soup base
    // was in stock.
    EXPECT_EQ(level->selectedShiCai, entries(dish)) << "the tray stays for another try";
}

TEST_F(GameLayerCookingTest, LowStockStartsEachRestockGuideOnce)
{
    GuideManage* guide = GuideManage::getInstance();
    // A stock of 2 leads to guide 1006 and a stock of 1 to guide 1003, with the tapped ingredient
    // handed to the guide.
    setStock(5, 2);
    tapShiCai(5);
    EXPECT_EQ(guide->getGuideId(), 1006);
    EXPECT_EQ(guide->getShiCaiId(), 5);
    EXPECT_EQ(GameTools::getIntForKey("shicaibuzu_two", 0), 1);
    EXPECT_EQ(level->selectedShiCai, (std::vector<int>{105})) << "the ingredient still goes on the tray";

    setStock(6, 1);
    tapShiCai(6);
    EXPECT_EQ(guide->getGuideId(), 1003);
    EXPECT_EQ(guide->getShiCaiId(), 6);

    // Sets the guide id to 0, so a second start of either guide would show. The next taps repeat
    // both conditions, with 2 left of ingredient 7 and 1 left of ingredient 1.
    guide->startNormalGuide(0);
    setStock(7, 2);
    setStock(1, 1);
    tapShiCai(7);
    tapShiCai(1);
    EXPECT_EQ(guide->getGuideId(), 0) << "each guide once in the player's lifetime";
    EXPECT_EQ(level->selectedShiCai, (std::vector<int>{105, 106, 107, 101}));
}

TEST_F(GameLayerCookingTest, TheHintLeadsFromIngredientToIngredientToTheCookButton)
{
    level->hintShiCai = entries(dish);
    // The hint list holds bare ids, unlike tray and pot, so 103 becomes 3.
    for (int& entry : level->hintShiCai) {
        entry %= 100;
    }
    level->hintStep = 1;
    level->hintPointer->setVisible(true);
    const size_t steps = level->hintShiCai.size();
    for (size_t k = 0; k < steps; ++k) {
        tapShiCai(level->hintShiCai[k]);
        // Steps count from 1 and step n waits for hintShiCai[n - 1]. Tapping element k therefore
        // leads to step k + 2, and after the last ingredient the hint points at the cook button.
        EXPECT_EQ(level->hintStep, static_cast<int>(k) + 2);
        const std::string target = k + 1 < steps
            ? formatString("Button_shicai_%d", level->hintShiCai[k + 1])
            : std::string("CheckBox_anniu_1");
        // The fingertip on the next button's middle.
        const engine::Size& size = widget(target)->getContentSize();
        EXPECT_EQ(level->hintPointer->getPosition(),
            widget(target)->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f)))
            << target;
        // The anchor lies on the fingertip, so the pointer's position alone says what it points
        // at.
        EXPECT_EQ(level->hintPointer->getAnchorPoint(),
            engine::Vec2(GameLayer::kHintFingertipX, GameLayer::kHintFingertipY));
    }
    tap("CheckBox_anniu_1");
    EXPECT_EQ(level->hintStep, 0) << "cooking ends the hint";
    EXPECT_FALSE(level->hintPointer->isVisible());
    EXPECT_TRUE(level->hintShiCai.empty());

    // A wrong ingredient cancels it, as does any other button.
    level->hintShiCai = {1, 3};
    level->hintStep = 1;
    // Step 1 waits for ingredient 1, so 2 is a wrong tap.
    tapShiCai(2);
    EXPECT_EQ(level->hintStep, 0);
    level->hintShiCai = {1, 3};
    level->hintStep = 2;
    // Made large by hand, so the check below shows that a button press also starts the idle count
    // afresh.
    level->idleTicks = 5000;
    tap("Button_anniu_2");
    EXPECT_EQ(level->hintStep, 0);
    EXPECT_EQ(level->idleTicks, 0);
}

TEST_F(GameLayerCookingTest, IngredientButtonsShowTheirStock)
{
    // The picture's name comes from the ingredient table, so the expected files follow the data
    // instead of being written out here.
    const engine::__String* picture = SXmlManage::getInstance()->getString(caipuData::kIngredientTable, "4", "imageyou");
    ASSERT_NE(picture, nullptr);
    const std::string image = picture->getString();
    const auto showsState = [&](int state) {
        auto* button = dynamic_cast<engine::ui::Button*>(widget("Button_shicai_4"));
        const auto* sprite = dynamic_cast<engine::Sprite*>(button->getVirtualRenderer());
        const std::string file = formatString("daojushengji/dm/%s_0%d.png", image.c_str(), state);
        // The texture cache hands out the same texture for the same file, so comparing pointers
        // tells which picture the button shows.
        return sprite != nullptr && sprite->getTexture() == engine::TextureCache::getInstance()->addImage(file);
    };
    // The values sit on the borders: 6 and more is state 1, 5 down to 2 is state 2, and 1 or 0 is
    // state 3. The 7 at the end checks that a refilled stock leads back from 3 to 1.
    const struct {
        int stock;
        int state;
    } cases[] = {{6, 1}, {5, 2}, {2, 2}, {1, 3}, {0, 3}, {7, 1}};
    for (const auto& c : cases) {
        setStock(4, c.stock);
        level->updateShiCai(4);
        EXPECT_EQ(level->shiCaiState[4], c.state) << c.stock;
        EXPECT_TRUE(showsState(c.state)) << c.stock;
        EXPECT_EQ(text(level, "AtlasLabel_220_4"), std::to_string(c.stock));
    }
}

TEST_F(GameLayerCookingTest, PauseAndRecipeBookFreezeTheLevel)
{
    tap("Button_pause");
    EXPECT_TRUE(level->getIsPause());
    EXPECT_TRUE(root->getPauseLayer()->isVisible());
    EXPECT_EQ(root->getPauseLayer()->getCurLayer(), 1);

    // Resumed by hand, so the pause checked next must come from the recipe book's button.
    level->setIsPause(false);
    tap("Button_anniu_4");
    EXPECT_TRUE(level->getIsPause());
    ShiPuLayer* book = root->getShiPuLayer();
    ASSERT_NE(book, nullptr);
    book->menuCallBack(GameScene::findNamed(book, "Button_guanbi"), Widget::TouchEventType::ENDED);
    EXPECT_FALSE(level->getIsPause()) << "closing the book resumes the level";
    // The book is looked for only after a step of no time, as its removal need not be complete
    // when the handler returns.
    advance(0.0f);
    EXPECT_EQ(root->getShiPuLayer(), nullptr);
}

TEST_F(GameLayerCookingTest, ALevelInPlayShowsItsTrayAndPot)
{
    tapRecipe(dish);
    tap("CheckBox_anniu_1");
    // Tapped after the cook button has emptied the tray, so the picture has both a pot at work and
    // two ingredients laid out.
    tapShiCai(1);
    tapShiCai(3);
    advance(0.0f);
    // Five steps of 0.2 s are one second, well short of the 7 s a dish takes.
    advance(0.2f, 5);
    const std::string shot = drawScene("game_layer_cooking.png");
    EXPECT_FALSE(shot.empty());
}

} // namespace
