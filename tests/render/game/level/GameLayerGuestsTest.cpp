/*
 * Pins down how a guest enters a level, orders, loses patience and gets a hint, and how a guest
 * with three courses eats. Chance is replaced by a queue: values put in draws() are consumed in
 * order, the seat draw first, so each expected seat, dish and patience can be worked out by hand.
 * The usual path is startLevel, then overrides on the level's own fields, then addGuest, after
 * which results are read from activeGuests and from the level's arrays indexed by seat. Overrides
 * must follow startLevel and precede addGuest, because the arrival reads them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/NPCManage.h"
#include "tests/render/game/level/GameLayerPlayTest.h"

namespace {

using playtest::draws;

class GameLayerGuestsTest : public playtest::GameLayerPlayTest {
protected:
    // Seats a guest whose draws all come out as value.
    void arriveWithDraws(int value)
    {
        // One arrival takes several draws, and in level 7 a single addGuest seats six guests, so
        // the queue is filled well beyond one value.
        draws().assign(64, value);
        level->addGuest();
        // Leftover values would otherwise feed whatever draws next in the same test.
        draws().clear();
    }
};

// One row of the seat rule: the seats already taken, the seat to skip (-1 for none), the queued
// draw and the seat expected from them.
struct SeatCase {
    std::vector<int> busy;
    int lastAngrySeat;
    int draw;
    int seat;
};

TEST_F(GameLayerGuestsTest, ANewGuestSitsByTheSeatRule)
{
    const SeatCase cases[] = {
        {{0, 1, 2, 3, 5}, -1, 0, 4}, // one free seat: always taken
        {{0, 1, 2, 3, 5}, -1, 7, 4},
        {{}, 2, 2, 3},               // the start index skips the angry seat...
        {{}, 2, 1, 1},
        {{1, 2}, 3, 1, 3},           // ...but walking on from a taken seat reaches it
        {{0, 1}, -1, 1, 2},
        {{}, 5, 5, 0},               // skipping past the last seat wraps to the first
    };
    for (const SeatCase& c : cases) {
        // Restarting for every row empties the seats and the arrival count, which is why arrivals
        // is 1 each time.
        startLevel(4);
        for (const int seat : c.busy) {
            level->seatBusy[seat] = 1;
        }
        level->lastAngrySeat = c.lastAngrySeat;
        // The draw gives the start index. With seats 0 and 1 busy, a draw of 1 starts on a taken
        // seat and walks on to 2; with angry seat 5, a draw of 5 moves on to 6, which wraps to 0.
        draws() = {c.draw};
        level->addGuest();
        ASSERT_FALSE(activeGuests.empty());
        EXPECT_EQ(activeGuests.back().seat, c.seat) << "draw " << c.draw << ", angry seat " << c.lastAngrySeat;
        EXPECT_EQ(level->seatBusy[c.seat], 1);
        EXPECT_EQ(level->seatState[c.seat], 1);
        EXPECT_EQ(level->arrivals, 1);
    }
}

TEST_F(GameLayerGuestsTest, AGuestSitsDownWithItsOrder)
{
    startLevel(4);
    arriveWithDraws(0);
    ASSERT_EQ(activeGuests.size(), 1u);
    const NPCData& guest = activeGuests.front();
    EXPECT_EQ(guest.id, NPCManage::getInstance()->getLevelPool().front().id);
    EXPECT_EQ(guest.dish, levelCaipu.front().id);
    EXPECT_EQ(guest.price, level->getCaipinJiage(guest.dish));
    EXPECT_GT(guest.price, 1000);
    EXPECT_EQ(order(0)->getTag(), guest.dish);
    EXPECT_TRUE(widget("Image_23_0_2")->isVisible());
    editor::Armature* figure = level->seatArmature[0];
    ASSERT_EQ(figure, level->npcArmatures.at(0));
    EXPECT_EQ(figure->getParent(), widget("Image_23_0"));
    EXPECT_EQ(figure->getTag(), 0);
    EXPECT_EQ(movement(0), guest.image + "01");
    // The resting place is 60 below the seat marker. The figure starts another 160 lower and must
    // have covered that distance after the 40 frames below.
    const engine::Vec2 home = widget("Image_23_0_1")->getPosition() - engine::Vec2(0.0f, 60.0f);
    EXPECT_FLOAT_EQ(figure->getPositionY(), home.y - 160.0f) << "it rises into its seat";
    // Keeps a second guest from arriving while the frames run.
    level->spawnInterval = 1.0e6f;
    frames(40);
    EXPECT_EQ(figure->getPosition(), home);
    EXPECT_TRUE(level->hintPointer->isVisible()) << "the first guest brings the hint";
    EXPECT_EQ(level->hintSeat, 0);
}

TEST_F(GameLayerGuestsTest, TheFirstLevelsScriptTheirGuests)
{
    startLevel(1);
    // By the seat rule a draw of 3 would start at seat 3, so landing on seats 0 and 1 shows that
    // the script overrides the draw.
    arriveWithDraws(3);
    EXPECT_EQ(activeGuests.back().seat, 0);
    EXPECT_EQ(activeGuests.back().dish, 101);
    EXPECT_EQ(level->guideSeat, 0);
    GuideManage::getInstance()->setRunning(true); // guide 1 ended: the next guest is scripted
    arriveWithDraws(3);
    EXPECT_EQ(activeGuests.back().seat, 1);
    EXPECT_EQ(activeGuests.back().dish, 102);
    EXPECT_EQ(level->guideSeat, 1);
    EXPECT_FALSE(GuideManage::getInstance()->getRunning());

    startLevel(3);
    arriveWithDraws(3);
    EXPECT_EQ(activeGuests.back().id, 10);
    EXPECT_EQ(activeGuests.back().dish, 111);

    startLevel(5);
    arriveWithDraws(50);
    const NPCData& special = activeGuests.back();
    EXPECT_EQ(special.id, NPCManage::kSpecialGuestId);
    EXPECT_EQ(special.seat, 2);
    EXPECT_EQ(level->guideSeat, 2);
    EXPECT_EQ(special.course, 0);
    EXPECT_NE(special.dish2, 0);
    EXPECT_NE(special.dish3, 0);
    EXPECT_EQ(special.price3, level->getCaipinJiage(special.dish3));
    EXPECT_EQ(movement(2), special.image + "0_01");
    EXPECT_EQ(UserData::getInstance()->getDaweiwangGailv(), level->levelData.daweiwang) << "the chance is back";

    startLevel(7);
    // One addGuest call fills all six seats here, so arrivals and activeGuests both count 6.
    arriveWithDraws(99);
    EXPECT_EQ(occupiedSeats(), 6) << "level 7 opens with a full house";
    EXPECT_EQ(level->arrivals, 6);
    EXPECT_EQ(activeGuests.size(), 6u);
    EXPECT_TRUE(level->instantCollect);
}

TEST_F(GameLayerGuestsTest, TheFirstGuestOfTheHighestLevelStartsItsGuide)
{
    // The guide starts only if the level played is also the highest one reached, so both are 4.
    UserData::getInstance()->setGuankaTh(4);
    startLevel(4);
    arriveWithDraws(0);
    EXPECT_EQ(GuideManage::getInstance()->getGuideId(), 4);
}

// One row of the patience formula. The utensil stage is that of chuju 9, and patience is the whole
// number left after the fraction is dropped.
struct PatienceCase {
    int level;
    int seatUtensil;
    int draw;
    int npc;
    int patience;
};

TEST_F(GameLayerGuestsTest, PatienceComesFromTheLevelTheSeatAndTheDraw)
{
    // The draw gives r = draw % 5 + 1, so 4 gives 5 and 35 + 5 = 40. In the fourth row 34 x 1.115
    // = 37.91, plus 1 is 38.91, cut to 38; 70 % of that is 26.6, cut to 26.
    const PatienceCase cases[] = {
        {1, 0, 4, 1, 40},   // base 35, r 5
        {1, 0, 5, 1, 36},   // r is 1 to 5: a draw of 5 gives 1
        {80, 0, 0, 1, 1},   // past level 72 only the draw is left
        {10, 2, 2, 1, 38},  // base 31, r 3: 34 x 1.115 + stage 1
        {10, 2, 2, 12, 26}, // 70 % of 38 for the impatient kinds
    };
    for (const PatienceCase& c : cases) {
        UserData* player = UserData::getInstance();
        // addChuju takes a difference, so adding target minus current sets the exact stage
        // whatever the previous row left.
        player->addChuju(9, c.seatUtensil - player->getChuju(9));
        startLevel(c.level);
        NPCManage::getInstance()->setGuankaNPC({1, 12});
        // With no angry seat to skip, the seat draw of 0 really means seat 0.
        level->lastAngrySeat = -1;
        level->scriptedGuest = c.npc;
        // The seat draw sends the guest to seat 0; every later draw is the patience's.
        draws().assign(64, c.draw);
        draws().front() = 0;
        level->addGuest();
        ASSERT_EQ(activeGuests.back().seat, 0);
        EXPECT_EQ(activeGuests.back().id, c.npc);
        EXPECT_EQ(level->seatPatience[0], c.patience) << "level " << c.level << ", npc " << c.npc;
    }
}

TEST_F(GameLayerGuestsTest, OrdersRepeatASeatedGuestsDishWithFifteenPercentPerGuest)
{
    startLevel(4);
    // Five guests at 15 % each make a 75 % chance of repeating a dish: a first draw of 74 repeats,
    // 75 picks anew. On a repeat the second draw is the index into this list, so 3 gives 104.
    const std::vector<int> seated = {101, 103, 102, 104, 101};
    for (size_t i = 0; i < seated.size(); ++i) {
        NPCData guest;
        guest.seat = static_cast<int>(i);
        guest.dish = seated[i];
        activeGuests.push_back(guest);
    }
    draws() = {74, 3};
    EXPECT_EQ(level->pickDish(0), 104) << "74 < 75: the fourth guest's dish";
    EXPECT_EQ(level->pickDish(109), 109) << "a wanted dish is always ordered";

    // Every level dish is taken: a new pick gives up after ten draws, and the budget
    // of ten draws is shared with the picks before it.
    draws() = {75, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1};
    EXPECT_EQ(level->pickDish(0), 103) << "the tenth draw stands";
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(level->dishRetry, 0);
    // Seven tries are already spent, so only the draws 0, 1 and 2 are used. The third one stands
    // although its dish, 102, is taken, and the 3 stays in the queue.
    level->dishRetry = 7;
    draws() = {75, 0, 1, 2, 3};
    EXPECT_EQ(level->pickDish(0), 102);
    EXPECT_EQ(draws().size(), 1u) << "three draws were left of the budget";

    activeGuests.pop_back();
    activeGuests.pop_back();
    // With the last two guests gone, 104 is free again. The draw of 0 hits a dish already ordered
    // and costs one retry; the draw of 3 finds 104.
    draws() = {0, 3};
    EXPECT_EQ(level->pickNewDish(), 104) << "a dish nobody ordered is taken at once";
    EXPECT_EQ(level->dishRetry, 1) << "retries are not cleared by a successful draw";
}

TEST_F(GameLayerGuestsTest, TheMoodFollowsThePatienceLeft)
{
    startLevel(4);
    NPCManage::getInstance()->setGuankaNPC({1, 12});
    level->scriptedGuest = 1;
    level->addGuest();
    const int seat = activeGuests.back().seat;
    const std::string image = activeGuests.back().image;
    // 30 is the highest value that still looks impatient (state 2, movement 02); 31 brings back
    // state 1 and movement 01.
    level->updateGuestMood(30, seat, 0, image);
    EXPECT_EQ(level->seatState[seat], 2);
    EXPECT_EQ(movement(seat), image + "02");
    level->updateGuestMood(31, seat, 0, image);
    EXPECT_EQ(level->seatState[seat], 1);
    EXPECT_EQ(movement(seat), image + "01");
    // These states must survive a mood update even at a value as low as 10, which would otherwise
    // set state 2.
    for (const int busy : {4, 5, 9}) {
        level->seatState[seat] = busy;
        level->updateGuestMood(10, seat, 0, image);
        EXPECT_EQ(level->seatState[seat], busy) << "a guest watching a plate keeps watching";
    }
    level->seatState[seat] = 10;
    level->updateGuestMood(80, seat, 0, image);
    EXPECT_EQ(level->seatState[seat], 1) << "watching over: waiting again";

    startLevel(4);
    NPCManage::getInstance()->setGuankaNPC({1, 12});
    level->scriptedGuest = 12;
    level->addGuest();
    const std::string star = activeGuests.back().image;
    EXPECT_EQ(movement(0), star + "02") << "the impatient kinds look impatient from the start";
    // Leaving state 1 first makes the update set it again, which shows that even at 90 this kind
    // returns to movement 02, not 01.
    level->seatState[0] = 0;
    level->updateGuestMood(90, 0, 0, star);
    EXPECT_EQ(level->seatState[0], 1);
    EXPECT_EQ(movement(0), star + "02");
}

TEST_F(GameLayerGuestsTest, TheHintServesTheMostPatientGuest)
{
    startLevel(4);
    UserData::getInstance()->setIsYinDao(true); // no hint at arrival
    level->spawnInterval = 1.0e6f;
    draws() = {0};
    level->scriptedDish = 103;
    level->addGuest();
    // The same draw of 0 now starts on a taken seat, so the second guest goes to seat 1.
    draws() = {0};
    level->scriptedDish = 101;
    level->addGuest();
    // What counts is patience minus time waited: 20 - 5 = 15 for seat 0 against 30 - 25 = 5 for
    // seat 1. The larger patience alone would point to the wrong seat.
    level->seatPatience = {20, 30, 0, 0, 0, 0};
    level->seatWaited = {5.0f, 25.0f, 0, 0, 0, 0};
    EXPECT_EQ(level->hintStep, 0);

    level->showHint(false);
    EXPECT_EQ(level->hintSeat, 0) << "15 s left beats 5 s";
    EXPECT_EQ(level->hintStep, 1);
    const caipuData& dish = *std::find_if(
        levelCaipu.begin(), levelCaipu.end(), [](const caipuData& candidate) { return candidate.id == 103; });
    ASSERT_FALSE(level->hintShiCai.empty());
    // The hint's list starts with the soup base, followed by the side ingredients in the dish's
    // own order.
    EXPECT_EQ(level->hintShiCai.front(), dish.guodi);
    EXPECT_EQ(std::vector<int>(level->hintShiCai.begin() + 1, level->hintShiCai.end()), dish.sideIngredients);
    EXPECT_TRUE(level->hintPointer->isVisible());
    const engine::ui::Widget* base = widget(named("Button_shicai_%d", dish.guodi));
    EXPECT_EQ(level->hintPointer->getPosition(),
        base->convertToWorldSpace(engine::Vec2(base->getContentSize().width / 2.0f, base->getContentSize().height / 2.0f)))
        << "the fingertip on the soup base's middle";

    // With at most 9 s left for everyone only a forced hint shows; an unforced one
    // starts nothing, so later hints still come.
    level->resetLevel();
    // After resetLevel the level data has to be set and the pause lifted again before a guest can
    // be added.
    level->setLevelData(LevelManage::getInstance()->getLevelData(4));
    level->setIsPause(false);
    level->spawnInterval = 1.0e6f;
    level->addGuest();
    level->seatPatience[activeGuests.back().seat] = 9;
    level->showHint(false);
    EXPECT_EQ(level->hintStep, 0);
    EXPECT_FALSE(level->hintPointer->isVisible());
    level->showHint(true);
    EXPECT_EQ(level->hintStep, 1);
    // UserData is a singleton, so the flag would outlast this level if left set.
    UserData::getInstance()->setIsYinDao(false);
}

TEST_F(GameLayerGuestsTest, TheBigEaterEatsThreeCourses)
{
    startLevel(5);
    arriveWithDraws(50);
    level->spawnInterval = 1.0e6f;
    NPCData& special = activeGuests.back();
    ASSERT_EQ(special.leixing, 2);
    const int seat = special.seat;
    // Enough patience to outlast three courses and the 150 frames after each of the first two.
    level->seatPatience[seat] = 100;
    const int dishes[] = {special.dish, special.dish2, special.dish3};
    int paid = 0;
    for (int course = 0; course < 3; ++course) {
        ASSERT_EQ(order(seat)->getTag(), dishes[course]) << "course " << course;
        // The single frame run below brings the wait to 10 s just as the plate is handled.
        level->seatWaited[seat] = 10.0f - kFrame;
        engine::Sprite* plate = makePlate(dishes[course] * 1000000 + 20000 + course);
        const engine::Vec2 world = order(seat)->convertToWorldSpace(engine::Vec2(order(seat)->getPositionX() + 4.0f, 0.0f));
        // A node's position is relative to its parent, so the world point beside the order is
        // converted back before use.
        plate->setPosition(plate->getParent()->convertToNodeSpace(world));
        level->beltPlates.pushBack(plate);
        frames(1);
        // Each course brings 65, so collected must read 65, 130 and 195.
        paid += 20 + 45;
        EXPECT_EQ(activeGuests.back().collected, paid);
        EXPECT_EQ(activeGuests.back().course, course + 1);
        EXPECT_EQ(movement(seat), special.image + std::to_string(course) + "_03");
        // After the first two courses the seat returns to waiting with its clock at zero; only the
        // third moves it to state 3.
        if (course < 2) {
            EXPECT_EQ(level->seatState[seat], 1) << "waits for the next course";
            EXPECT_EQ(level->seatWaited[seat], 0.0f);
            frames(150);
            EXPECT_EQ(movement(seat), special.image + std::to_string(course + 1) + "_01");
        }
    }
    EXPECT_EQ(level->seatState[seat], 3);
    EXPECT_EQ(level->seatPay[seat], paid);
    // Pay is the sum over the courses, 195, whereas the cost is 2, as in the last plate's tag, not
    // 0 + 1 + 2.
    EXPECT_EQ(level->seatCost[seat], 2);
}

} // namespace
