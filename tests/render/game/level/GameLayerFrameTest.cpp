/*
 * Drives a started level frame by frame and checks how its timers, guests, plates, cooking bar and
 * drink buttons change. Tests set the level's fields directly to reach a situation quickly, run a
 * counted number of frames, then read the fields and widgets back. Two ways of advancing matter:
 * play() clears the idle timer before each frame, while frames() lets it run towards the automatic
 * pause. Frame counts assume 60 frames a second, and many are chosen to stop just before or just
 * after a limit. A plate's tag packs its data as dish * 1000000 + retail * 1000 + cost, so the
 * tests that serve plates build and split tags in that form.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/text/LabelProtocol.h"
#include "engine/widgets/LoadingBar.h"
#include "game/base/GameRandom.h"
#include "game/data/NPCManage.h"
#include "tests/render/game/level/GameLayerPlayTest.h"

namespace {

using playtest::draws;

class GameLayerFrameTest : public playtest::GameLayerPlayTest {
protected:
    // Frames played by a player who keeps pressing buttons (no automatic pause).
    void play(int n)
    {
        // The reset has to come before every single frame. One reset followed by frames(n) would
        // let idleTime reach the 40 s limit in a long run, and the pause would freeze the values
        // under test.
        for (int i = 0; i < n; ++i) {
            level->idleTime = 0.0f;
            frames(1);
        }
    }
    std::string clockText() const
    {
        const auto* label = dynamic_cast<const engine::LabelProtocol*>(widget("AtlasLabel_daojishi"));
        return label != nullptr ? label->getString() : "<no label>";
    }
    // A guest at the next free seat who waits as long as the test needs, and no more
    // arrivals on their own.
    int seatGuest(int patience)
    {
        // An interval of a million seconds means no second guest can disturb the test. It stays in
        // force for the whole level, not just for this call.
        level->spawnInterval = 1.0e6f;
        level->addGuest();
        const int seat = activeGuests.back().seat;
        // Patience is overwritten only after addGuest() has chosen the seat, so the value set here
        // replaces whatever the arrival gave it.
        level->seatPatience[seat] = patience;
        return seat;
    }
    // A plate riding the belt just where the seat's order picture takes it.
    engine::Sprite* plateAtSeat(int seat, int tag)
    {
        engine::Sprite* plate = makePlate(tag);
        engine::ui::Widget* picture = order(seat);
        // The picture and the plate have different parents, so the point goes through world
        // coordinates and then back into the space of the plate's own parent.
        const engine::Vec2 world = picture->convertToWorldSpace(engine::Vec2(picture->getPositionX() + 4.0f, 0.0f));
        plate->setPosition(plate->getParent()->convertToNodeSpace(world));
        level->beltPlates.pushBack(plate);
        return plate;
    }
};

TEST_F(GameLayerFrameTest, TheClockCountsDownAndClosingTimeStopsArrivals)
{
    startLevel(4);
    level->timeLimit = 60.0f;
    // 590 frames are 9.83 s, leaving 50.17 s, which the clock shows as 51. After 20 more frames
    // 49.83 s are left and it shows 50, so the display rounds up.
    play(590);
    EXPECT_EQ(clockText(), "51");
    play(20);
    EXPECT_EQ(clockText(), "50") << "10 s into a 60 s level";
    EXPECT_GT(level->arrivals, 1);

    // Brings the total to 3620 frames, or 60.33 s, just past the 60 s limit.
    play(50 * 60 + 10);
    EXPECT_EQ(level->timeUp, 1.0f);
    EXPECT_EQ(clockText(), "0");
    EXPECT_NE(widget("Image_shijian_kuang")->getParent()->getChildByName("shijiandaoshu"), nullptr)
        << "the last ten seconds show the warning by the clock";
    const int arrivals = level->arrivals;
    ASSERT_GT(occupiedSeats(), 0) << "guests seated before closing are still there";
    // The pause check keeps this loop finite: a paused level freezes its guests, so
    // occupiedSeats() would never fall to zero.
    while (occupiedSeats() > 0 && !level->getIsPause()) {
        play(1);
    }
    EXPECT_EQ(level->arrivals, arrivals) << "no guest arrives after closing time";
    EXPECT_FALSE(level->getIsPause()) << "the level ends on the frame after the last guest left";
    play(1);
    EXPECT_TRUE(level->getIsPause());
}

TEST_F(GameLayerFrameTest, AGuestLeavesAngryOnTheFirstFrameItsPatienceRunsOut)
{
    // Zero is the edge case: the limit is already reached when the first frame is counted, so the
    // guest goes at once.
    for (const int patience : {0, 1, 3}) {
        startLevel(4);
        const int seat = seatGuest(patience);
        // Adds up the same float steps as the frames played, so the expected frame carries the
        // same rounding as a sum of kFrame instead of being worked out as patience * 60.
        float waited = 0.0f;
        int frame = 0;
        // 400 frames are about 6.7 s, more than the longest patience of 3 s. The cap turns a guest
        // who never leaves into a failed check instead of an endless loop.
        while (level->seatBusy[seat] != 0 && frame < 400) {
            waited += kFrame;
            frames(1);
            ++frame;
            EXPECT_EQ(level->seatBusy[seat] == 0, static_cast<float>(patience) <= waited)
                << "patience " << patience << ", frame " << frame;
        }
        EXPECT_EQ(level->seatBusy[seat], 0);
        if (patience == 0) {
            EXPECT_EQ(frame, 1) << "no patience: gone in the first frame";
        }
        EXPECT_EQ(level->unsatisfied, 1);
        EXPECT_EQ(level->lastAngrySeat, seat);
        EXPECT_TRUE(activeGuests.empty());
        EXPECT_FALSE(widget(named("Image_23_%d_2", seat))->isVisible());
        EXPECT_EQ(level->seatArmature[seat]->getParent(), widget(named("Image_23_%d", seat))) << "it fades out first";
        // The seat is free at once, but the figure stays attached while it fades. 40 frames, about
        // 0.67 s, are enough for it to be removed.
        frames(40);
        EXPECT_EQ(level->seatArmature[seat]->getParent(), nullptr);
    }
}

TEST_F(GameLayerFrameTest, APauseFreezesEveryClockAndADrinkOnlyItsSeat)
{
    startLevel(4);
    const int first = seatGuest(60);
    const int second = seatGuest(60);
    // Dish 999 with no price or cost: it only has to ride the belt, so that its position shows
    // whether the belt moves.
    engine::Sprite* plate = makePlate(999 * 1000000);
    level->beltPlates.pushBack(plate);
    play(30);
    level->setIsPause(true);
    // The snapshot is taken after pausing, so the checks for exact equality allow not even one
    // frame of drift.
    const float elapsed = level->elapsed;
    const float waited = level->seatWaited[first];
    const float plateX = plate->getPositionX();
    const float stripX = level->beltStrip->getPositionX();
    frames(120);
    EXPECT_EQ(level->elapsed, elapsed);
    EXPECT_EQ(level->seatWaited[first], waited);
    EXPECT_EQ(plate->getPositionX(), plateX);
    EXPECT_EQ(level->beltStrip->getPositionX(), stripX);

    level->setIsPause(false);
    // With a drink under way at one seat, only that seat's waiting stops. The other guest gains 30
    // frames, which is 0.5 s.
    level->drinkSeat = second;
    const float secondWaited = level->seatWaited[second];
    play(30);
    EXPECT_EQ(level->seatWaited[second], secondWaited) << "the drink's seat stands still";
    EXPECT_NEAR(level->seatWaited[first], waited + 0.5f, 0.001f);
}

TEST_F(GameLayerFrameTest, ANewLevelPausesItselfAfterFortySecondsWithoutInput)
{
    startLevel(4);
    // Uses frames() because play() would hold off the pause being tested. The two extra frames
    // cover rounding in the summed frame times.
    frames(40 * 60 + 2);
    EXPECT_TRUE(level->getIsPause());
    EXPECT_EQ(level->idleTime, 0.0f);
    EXPECT_NEAR(level->elapsed, 40.0f, 0.05f);
}

// After closing time the guests still seated finish on their own: the player need not
// touch anything, and no pause menu comes up over them.
TEST_F(GameLayerFrameTest, NoIdlePauseAfterClosingTime)
{
    startLevel(4);
    level->timeLimit = 5.0f;
    // 120 s of patience outlasts the roughly 45 s this test runs, so the guest cannot leave angry
    // and end the level early.
    const int seat = seatGuest(120);
    play(4 * 60); // the player's last touch a second before closing
    frames(62);
    ASSERT_EQ(level->timeUp, 1.0f);
    ASSERT_NE(level->seatBusy[seat], 0);
    // A further 40 s without input would pause a level that is still open, as
    // ANewLevelPausesItselfAfterFortySecondsWithoutInput shows.
    frames(40 * 60);
    EXPECT_FALSE(level->getIsPause()) << "closing time: the guests finish, nothing waits for the player";
    EXPECT_NE(level->seatBusy[seat], 0) << "the guest is still there";
    EXPECT_FALSE(root->isPauseLayerShown());
}

TEST_F(GameLayerFrameTest, PlatesRideTheBeltAndFailedPotsPassTwice)
{
    startLevel(4);
    // The guest is needed for its side effect too: seatGuest() turns further arrivals off, so
    // nobody comes to order during the run.
    seatGuest(1000);
    // Tag 0 marks a failed pot. After its first trip the tag becomes -1, which is how the second
    // trip is told from the first.
    engine::Sprite* failed = makePlate(0);
    engine::Sprite* unordered = makePlate(999 * 1000000 + 12007);
    level->queuedPlates.pushBack(failed);
    level->queuedPlates.pushBack(unordered);
    const float step = level->getVisibleSize().width / 13.0f;
    ASSERT_GT(step, 60.0f);
    int frame = 0;
    while (level->beltPlates.empty() && frame < 200) {
        play(1);
        ++frame;
    }
    ASSERT_EQ(level->beltPlates.size(), 1u) << "one plate leaves the queue each plate step";
    EXPECT_EQ(level->beltPlates.front(), failed);
    // The expected count is the plate distance divided by the distance the belt moves in one
    // frame, with two frames of tolerance for rounding and for the order of steps within a frame.
    EXPECT_NEAR(static_cast<float>(frame), step / (level->beltSpeed / 60.0f), 2.0f);
    const float x = failed->getPositionX();
    play(1);
    EXPECT_NEAR(failed->getPositionX(), x - level->beltSpeed * kFrame, 0.001f);

    int passes = 0;
    while (failed->getParent() != nullptr && frame < 60 * 60) {
        // Sampled before the frame is played, so a pass counts only when the plate moves from belt
        // to queue within that frame, not on each frame it spends queued.
        const bool riding = level->beltPlates.contains(failed);
        play(1);
        ++frame;
        if (riding && level->queuedPlates.contains(failed)) {
            ++passes;
            EXPECT_EQ(failed->getTag(), -1);
            EXPECT_EQ(failed->getPositionX(), level->beltEntry.x);
        }
    }
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(failed->getParent(), nullptr) << "a failed pot is gone after its second pass";
    EXPECT_FALSE(level->beltPlates.contains(failed));
    EXPECT_FALSE(level->queuedPlates.contains(failed));
    EXPECT_NE(unordered->getParent(), nullptr) << "a dish nobody ordered keeps circling";
    EXPECT_EQ(unordered->getTag(), 999 * 1000000 + 12007);
}

TEST_F(GameLayerFrameTest, TheBeltStripsWrapAroundEachOther)
{
    startLevel(4);
    level->spawnInterval = 1.0e6f;
    const float home = static_cast<float>(level->beltStripX);
    float lowest = home;
    // The two strips stay 1000 apart and swap places as they wrap. Checking on every frame catches
    // a gap that lasts for a single frame at the moment of wrapping.
    for (int i = 0; i < 40 * 60; ++i) {
        play(1);
        lowest = std::min(lowest, level->beltStrip->getPositionX());
        ASSERT_GT(level->beltStrip->getPositionX(), home - 1022.0f);
        ASSERT_GT(level->beltStrip2->getPositionX(), home - 1022.0f);
        ASSERT_NEAR(std::abs(level->beltStrip2->getPositionX() - level->beltStrip->getPositionX()), 1000.0f, 2.0f);
    }
    EXPECT_LT(lowest, home - 900.0f) << "the strips moved a whole strip's width";
}

// One row of the serving test: patience and waited are in seconds, retail goes into the plate's
// tag, and pay is the bill expected without the pleased guest's extra.
struct Serving {
    int patience;
    float waited;
    int retail;
    int pay;
    bool pleased;
};

TEST_F(GameLayerFrameTest, AGuestTakesItsPlatePaysAndLeaves)
{
    // Each expected pay equals retail plus half the seconds left, cut to a whole number: 30.5 s
    // left give 12 + 15 = 27, 20 s give 12 + 10 = 22, and 2399.5 s give 12 + 1199 = 1211.
    const Serving servings[] = {
        {40, 9.5f, 12, 27, true},     // 76 % patience left: pleased
        {40, 20.0f, 12, 22, false},   // 50 %: pays without the extra
        {2400, 0.5f, 12, 1211, true}, // a bill of 1000 or more still frees its own seat
    };
    for (const Serving& serving : servings) {
        startLevel(4);
        const int neighbour = seatGuest(5000);
        const int seat = seatGuest(serving.patience);
        ASSERT_NE(seat, neighbour);
        // One frame is taken off because the frame that serves the plate still adds its own time,
        // which brings the wait up to the row's value.
        level->seatWaited[seat] = serving.waited - kFrame;
        const int dish = order(seat)->getTag();
        engine::Sprite* plate = plateAtSeat(seat, dish * 1000000 + serving.retail * 1000 + 7);
        play(1);
        EXPECT_EQ(level->seatState[seat], 3) << serving.pay;
        EXPECT_EQ(plate->getParent(), nullptr);
        EXPECT_TRUE(level->beltPlates.empty());
        EXPECT_EQ(level->seatPay[seat], serving.pay);
        EXPECT_EQ(level->seatCost[seat], 7);
        // The cost sits in the last three digits of the pay tag and must survive there even when
        // the bill has four digits.
        EXPECT_EQ(level->seatPayTag[seat] % 1000, 7);
        EXPECT_EQ(movement(seat), activeGuests[static_cast<size_t>(GameLayer::guestAt(seat))].image + "03");
        const float waited = level->seatWaited[seat];
        play(60);
        EXPECT_EQ(level->seatWaited[seat], waited) << "an eating guest does not wait";

        bool sawPleased = false;
        // The pleased movement is only passing, so it is looked for on every frame. The size check
        // also protects substr(): once the name is empty, size() - 2 would wrap to a huge offset
        // and throw.
        for (int i = 0; i < 600 && level->seatBusy[seat] != 0; ++i) {
            play(1);
            sawPleased = sawPleased || (movement(seat).size() > 2 && movement(seat).substr(movement(seat).size() - 2) == "05");
        }
        EXPECT_EQ(level->seatBusy[seat], 0) << serving.pay;
        EXPECT_EQ(level->seatBusy[neighbour], 1) << "the neighbour keeps its seat";
        EXPECT_EQ(sawPleased, serving.pleased) << serving.pay;
        EXPECT_EQ(level->satisfied, 1);
        // The extra is added only for a pleased guest and is not part of seatPay, so it has to be
        // added to the expected coins separately.
        EXPECT_EQ(level->coins, serving.pay + (serving.pleased ? level->seatXiaofei[seat] : 0));
    }
}

TEST_F(GameLayerFrameTest, AReleasedPlateIsPromisedToTwoGuestsAndDisappointsTheSlowerOne)
{
    startLevel(4);
    level->spawnInterval = 1.0e6f;
    const int dish = levelCaipu.front().id;
    // Seats 0, 2 and 4 held for a moment, so the guests walk on to 1, 3 and 5.
    for (const int held : {0, 2, 4}) {
        // Only the busy flag is set and no guest is created, so the flags must be cleared again
        // before any frame is played.
        level->seatBusy[held] = 1;
    }
    for (const int seat : {1, 3, 5}) {
        level->scriptedDish = dish;
        draws() = {1};
        level->addGuest();
        ASSERT_EQ(activeGuests.back().seat, seat);
        level->seatPatience[seat] = 1000;
    }
    for (const int held : {0, 2, 4}) {
        level->seatBusy[held] = 0;
    }
    engine::Sprite* plate = makePlate(dish * 1000000 + 12000);
    level->queuedPlates.pushBack(plate);
    // Promises are made as the plate moves from queue to belt, so the loop stops on that very
    // frame. The highest seats come first because the belt reaches them first.
    while (level->queuedPlates.contains(plate)) {
        play(1);
    }
    EXPECT_EQ(level->seatReservedDish[5], dish);
    EXPECT_EQ(level->seatReservedDish[3], dish);
    EXPECT_EQ(level->seatReservedDish[1], 0) << "a plate is promised to two guests at most";
    EXPECT_EQ(level->platesReserved, 2);
    play(1);
    EXPECT_EQ(level->seatState[5], 5) << "the guest watches the plate coming";
    EXPECT_EQ(movement(5).substr(movement(5).size() - 2), "04");

    // The belt runs right to left: seat 5 gets the plate, seat 3 sees it go.
    level->beltPlates.eraseObject(plate);
    // The promised plate is swapped for one with the same tag placed right at seat 5, which saves
    // waiting for the ride.
    plate->removeFromParent();
    plateAtSeat(5, dish * 1000000 + 12000);
    play(1);
    EXPECT_EQ(level->seatState[5], 3);
    // One plate settles both promises: seat 5 is served and seat 3 is let down, so the count falls
    // from 2 to 0 in the same frame.
    EXPECT_EQ(level->platesReserved, 0);
    EXPECT_EQ(movement(3).substr(movement(3).size() - 2), "06") << "seat 3 lost its plate";
    EXPECT_EQ(movement(1).substr(movement(1).size() - 2), "01") << "seat 1 was promised nothing";
    play(200);
    EXPECT_EQ(level->seatReservedDish[3], 0);
    EXPECT_LE(level->seatState[3], 2) << "back to waiting";
    EXPECT_GE(level->seatState[3], 1);
}

TEST_F(GameLayerFrameTest, TheRushBannerSpeedsArrivalsUp)
{
    startLevel(4);
    level->levelData.hasYiboguai = true;
    level->levelData.yiboguai1 = 2;
    level->levelData.yiboguai2 = 3;
    level->timeLimit = 41.5f;
    // 30 frames leave 41.0 s on the clock and the next 40 leave 40.33 s, so the banner has to
    // start between those two points.
    play(30);
    EXPECT_EQ(level->yiboState, 0);
    play(40);
    EXPECT_EQ(level->yiboState, -1) << "40 s left: the banner runs";
    EXPECT_TRUE(widget("Image_tsgk")->isVisible());
    // Restarting the arrival timer keeps a guest from coming while the banner runs; an arrival
    // could change spawnInterval and spoil the comparison with the saved value.
    level->spawnTime = 0.0f;
    const float interval = level->spawnInterval;
    play(160);
    EXPECT_FALSE(widget("Image_tsgk")->isVisible());
    EXPECT_EQ(level->yiboState, 1);
    EXPECT_FLOAT_EQ(level->spawnInterval, interval / 2.0f);
    const int arrivals = level->arrivals;
    while (level->arrivals == arrivals) {
        play(1);
    }
    EXPECT_EQ(level->yiboState, 2);
    EXPECT_LT(level->spawnInterval, 6.0f) << "rush intervals are halved";
    const int next = level->arrivals;
    while (level->arrivals == next) {
        play(1);
    }
    // yiboState goes 0, -1, 1, 2, -1. The value -1 stands both for the running banner and for a
    // finished rush, so it cannot tell the two apart by itself.
    EXPECT_EQ(level->yiboState, -1) << "the rush is over";
}

TEST_F(GameLayerFrameTest, ASeededLevelRunsUnattendedFromStartToClosing)
{
    // Scripted draws are dropped in favour of the fixed seed, so the level makes its own random
    // choices yet repeats them on every run.
    setGameRandom(nullptr);
    setFixedGameSeed(true, 20240301);
    startLevel(4);
    int pauses = 0;
    int frame = 0;
    while (frame < 60 * 300) {
        frames(1);
        ++frame;
        // The real end must be tested before the automatic pause below. Both set the same pause
        // flag, and the other order would resume a level that had already finished.
        if (level->getIsPause() && level->timeUp == 1.0f && occupiedSeats() == 0) {
            break;
        }
        if (level->getIsPause()) {
            ++pauses; // the automatic pause: the player comes back and goes on
            level->setIsPause(false);
        }
    }
    // The seed setting is global, so it is switched off before the checks and cannot carry over
    // into later tests.
    setFixedGameSeed(false, 0);
    EXPECT_TRUE(level->getIsPause()) << "closing time ended the level";
    EXPECT_EQ(level->timeUp, 1.0f);
    EXPECT_GE(pauses, 1);
    EXPECT_GE(level->arrivals, 6);
    // Nobody cooked, so every guest left angry (the count of arrivals skips 2 when the
    // first guide was never finished).
    EXPECT_EQ(level->unsatisfied, level->arrivals - 1);
    EXPECT_TRUE(activeGuests.empty());
    EXPECT_EQ(occupiedSeats(), 0);
}

TEST_F(GameLayerFrameTest, LevelOneRestartsItsClockUntilARightPotIsMade)
{
    startLevel(1);
    // 1865 frames are 31.08 s, yet elapsed reads under a second, which shows that the clock went
    // back to zero and did not merely stop.
    play(31 * 60 + 5);
    EXPECT_LT(level->elapsed, 1.0f) << "31 s without a right pot: the clock starts again";
    EXPECT_EQ(GuideManage::getInstance()->getGuideId(), 1002);
    EXPECT_EQ(level->timeUp, 0.0f);

    level->level1Wrong = 5;
    const float elapsed = level->elapsed;
    play(1);
    EXPECT_EQ(level->level1Wrong, 0) << "five failed pots bring the hint guide";
    EXPECT_EQ(level->elapsed, elapsed) << "and that frame stops there";

    // A single right pot ends the restarts, so elapsed can now pass the 31 s mark.
    level->level1Made = 1;
    play(32 * 60);
    EXPECT_GT(level->elapsed, 31.0f);
}

TEST_F(GameLayerFrameTest, TheCookingBarRunsSevenSecondsAndQueuesThePlate)
{
    startLevel(4);
    level->spawnInterval = 1.0e6f;
    engine::Sprite* plate = makePlate(101 * 1000000 + 12007);
    // Sets up by hand the state of a pot on the stove: the plate, its dish, the cooking flag and
    // the visible bar. All four are expected to be cleared when the bar runs out.
    level->cookingPlate.pushBack(plate);
    level->cookingDish = 101;
    level->cooking = 1;
    level->cookBar->setVisible(true);
    // Each frame adds its microseconds truncated: 7.0 s take one frame more than 420.
    play(7 * 60);
    EXPECT_EQ(level->cooking, 1);
    const engine::Node* steam = level->cookBar->getChildByTag(GameLayer::kCookParticleTag);
    ASSERT_NE(steam, nullptr);
    EXPECT_LT(steam->getPositionX(), level->cookBar->getPositionX() - 60.0f) << "the steam rides the bar's tip";
    play(1);
    EXPECT_EQ(level->cooking, 0);
    EXPECT_EQ(level->cookTime, 0);
    EXPECT_FALSE(level->cookBar->isVisible());
    EXPECT_FLOAT_EQ(steam->getPositionX(), level->cookBar->getPositionX() + 68.0f);
    EXPECT_TRUE(level->cookingPlate.empty());
    ASSERT_EQ(level->queuedPlates.size(), 1u);
    EXPECT_EQ(level->queuedPlates.front(), plate);
    EXPECT_EQ(level->cookingDish, 0);
}

TEST_F(GameLayerFrameTest, DrinkButtonsComeBackOneAtATime)
{
    startLevel(4);
    level->spawnInterval = 1.0e6f;
    for (const int drink : {5, 7}) {
        // Buttons 5 and 7 are both missing while 6 is present, so the test can see that one refill
        // period returns one button and passes over the one already there.
        widget(named("Button_anniu_%d", drink))->setVisible(false);
    }
    widget("Button_anniu_6")->setVisible(true);
    level->drinkRefill = 1.0f;
    play(30 * 60 - 5);
    EXPECT_FALSE(widget("Button_anniu_5")->isVisible());
    play(10);
    EXPECT_TRUE(widget("Button_anniu_5")->isVisible()) << "30 s with the drinks machine at level 0";
    EXPECT_FALSE(widget("Button_anniu_7")->isVisible());
    EXPECT_EQ(level->drinkRefill, 1.0f);
    // The 30 s start afresh after each button. drinkRefill stays at 1 while a button is still
    // missing and drops to 0 once the last is back.
    play(30 * 60 + 5);
    EXPECT_TRUE(widget("Button_anniu_7")->isVisible());
    EXPECT_EQ(level->drinkRefill, 0.0f);
}

TEST_F(GameLayerFrameTest, ImpatientGuestsMakeTheDrinksPulse)
{
    startLevel(4);
    const int seat = seatGuest(100);
    // With 100 s of patience, seconds left equal percent left: here about 31, not yet low, while
    // 71.5 s waited leaves about 28.5 and starts the pulse.
    level->seatWaited[seat] = 69.0f;
    play(2);
    EXPECT_EQ(level->lowPatienceCount, 0);
    EXPECT_EQ(level->drinkPulse, 0);
    level->seatWaited[seat] = 71.5f;
    play(1);
    EXPECT_EQ(level->lowPatienceCount, 1);
    EXPECT_EQ(level->drinkPulse, 1);
    play(30);
    EXPECT_GT(widget("Button_anniu_5")->getScale(), 1.0f);
    level->seatWaited[seat] = 0.0f;
    play(1);
    // Ending the pulse must also put the scale back to exactly 1, or the button would stay at
    // whatever size the animation had reached.
    EXPECT_EQ(level->drinkPulse, 0);
    EXPECT_EQ(widget("Button_anniu_5")->getScale(), 1.0f);

    UserData::getInstance()->setYinliaoShiyongNum(4);
    level->seatWaited[seat] = 90.0f;
    play(1);
    EXPECT_EQ(level->drinkPulse, 0) << "a player who used drinks four times needs no pulse";
}

TEST_F(GameLayerFrameTest, APatienceBarTurnsRedWhenThePatienceRunsLowAndGreenWhenItComesBack)
{
    startLevel(4);
    const int seat = seatGuest(100);
    auto* bar = dynamic_cast<engine::ui::LoadingBar*>(widget(named("ProgressBar_%d_5", seat)));
    ASSERT_NE(bar, nullptr);
    struct Case {
        float waited;
        bool red;
    };
    // 30 % left is not yet low, 29 % is (the drinks pulse from there too); a drink's
    // patience brings the green back.
    for (const Case& c :
        {Case{0.0f, false}, Case{69.5f, false}, Case{70.5f, true}, Case{95.0f, true}, Case{10.0f, false}}) {
        SCOPED_TRACE(c.waited);
        // The share left is judged in whole percent: 69.5 s waited leaves 30.5, which counts as 30
        // and stays green, while 70.5 s leaves 29.5, counts as 29 and turns red.
        level->seatWaited[seat] = c.waited;
        play(1);
        EXPECT_EQ(level->seatPatienceLow[seat], c.red);
        EXPECT_EQ(level->lowPatienceCount, c.red ? 1 : 0) << "the bar and the drinks' pulse share one rule";
        drawScene(named("patience_bar_%d.png", static_cast<int>(c.waited)));
        const engine::Size size = bar->getSize();
        // Dividing by 200 gives the middle of the filled part: at 30 percent the point lies at
        // 0.15 of the width. A fixed point would miss the fill once the bar is nearly empty.
        const engine::Vec2 filled =
            bar->convertToWorldSpace(engine::Vec2(size.width * bar->getPercent() / 200.0f, size.height / 2.0f));
        // Reads the picture drawn just above, so drawScene() must come after the frame that
        // changes the bar's colour.
        const std::array<uint8_t, 4> colour = pixelAtGL(static_cast<int>(filled.x), static_cast<int>(filled.y));
        const int red = colour[0];
        const int green = colour[1];
        if (c.red) {
            EXPECT_GT(red, green + 80) << "drawn " << red << ", " << green << ", " << static_cast<int>(colour[2]);
        } else {
            EXPECT_GT(green, red + 40) << "drawn " << red << ", " << green << ", " << static_cast<int>(colour[2]);
        }
    }
}

TEST_F(GameLayerFrameTest, TenSecondsWithoutInputBringTheHint)
{
    startLevel(4);
    UserData::getInstance()->setIsYinDao(true);
    seatGuest(100);
    UserData::getInstance()->setIsYinDao(false);
    ASSERT_EQ(level->hintStep, 0);
    // play() clears idleTime on every frame and the hint still arrives, so the hint follows
    // idleTicks, a count separate from the one behind the automatic pause.
    play(10 * 60);
    EXPECT_EQ(level->hintStep, 0);
    play(5);
    EXPECT_EQ(level->hintStep, 1);
    EXPECT_TRUE(level->hintPointer->isVisible());
    EXPECT_LT(level->idleTicks, 1000) << "the hint starts the idle time again";
}

} // namespace
