/*
 * Advances a running level by one frame, from the clocks through the guests to the belt. Seats are
 * kept in arrays that share the seat number as index, while the guest's own record sits in
 * activeGuests and is looked up with guestAt. A finished plate waits in queuedPlates, moves to
 * beltPlates when the belt has room, and is then compared with the order of each busy seat. It is
 * either eaten or sent back to the queue at the left end. Waiting guests lose patience meanwhile,
 * and the level ends once time is up and the seats are empty.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/EaseBackOut.h"
#include "engine/scene/EaseSineIn.h"
#include "engine/scene/FadeIn.h"
#include "engine/scene/FadeOut.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/RemoveSelf.h"
#include "engine/scene/RepeatForever.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Widget.h"
#include "game/level/GameLayer.h"
#include "game/core/RootLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/player/UserData.h"

// The level's frame: every clock of a level, arrivals and angry leaving, the cooking bar,
// the belt and the hand-over of plates, and closing time. The steps run in a fixed order
// and later steps see what earlier ones changed in the same frame.

namespace {

using engine::ui::Widget;

// Level 1 teaches cooking: its clock restarts until a right pot was made.
const int kTutorialLevel = 1;
// Passed to startNormalGuide both after too many wrong pots and when the level 1 clock runs out.
const int kHesitationGuide = 1002;
const int kWrongPotsBeforeGuide = 5;
const float kTutorialClockLimit = 31.0f;
const float kIdlePauseSeconds = 40.0f;
const int kPausePanel = 1;
// Together with kTicksPerSecond this makes 10 seconds without a hint: 100000 ticks at 10000 a
// second.
const int kIdleHintTicks = 100000;
const int kTicksPerSecond = 10000;
const int kHintMinSecondsLeft = 10;
const float kDrinkFlightSeconds = 1.2f;
// Seconds for one drink to come back, less one for each level and stage of the utensil: level 5 at
// stage 2 gives 30 - 5 - 2 = 23.
const int kDrinkRefillBase = 30;
const int kDrinkUtensil = 6;
const int kBeltUtensil = 2;
const int kDrinksUsedForPulse = 3;
const int kCountdownWarning = 10;
const int kRushBannerSeconds = 40;
const float kBeltWrap = 1022.0f;
const float kBeltStripWidth = 1000.0f;
const float kHandOverBefore = 10.0f;
const float kHandOverAfter = 15.0f;
// Tags of a failed plate on its first and second pass. Neither can be mistaken for a dish, since
// plateDish gives 0 for both.
const int kFailedPot = 0;
const int kFailedPotSecondPass = -1;

// Integer division drops the price digits: 12045020 gives dish 12.
int plateDish(const engine::Node* plate)
{
    return plate->getTag() / 1000000;
}

} // namespace

// A pause stops every clock here at once, because nothing below the first check runs. A false
// result from runTutorialClock also skips the rest of the frame, so guests and belt stand still on
// the frame in which the guide starts.
void GameLayer::updateGame(float dt)
{
    if (isPause) {
        return;
    }
    if (drinkFlight == 1.0f) {
        drinkFlightTime += dt;
        if (static_cast<double>(drinkFlightTime) > kDrinkFlightSeconds) {
            drinkFlight = 0.0f;
            drinkFlightTime = 0.0f;
        }
    }
    if (!runTutorialClock(dt)) {
        return;
    }
    updateCountdown(dt);
    updateIdlePause(dt);
    updateDrinkRefill(dt);
    updateIdleHint(dt);
    updateDrinkPulse();
    // Counted before updateArrivals, which needs it to know whether a seat is free. A guest sent
    // away in this same step is still included, so the seat counts as free from the next frame on.
    const int occupied = updateSeats(dt);
    updateArrivals(dt, occupied);
    updateCooking(dt);
    moveBeltStrips(dt);
    releasePlate(dt);
    movePlates(dt);
    handOverPlates();
    // No guest can arrive once timeUp is 1, so an occupied count of 0 means that nobody is left to
    // serve.
    if (occupied == 0 && timeUp == 1.0f) {
        endLevel();
    }
}

// Returns false when it has just started the guide. The counter or clock that caused it goes back
// to zero first, otherwise the guide would start again on the next frame.
bool GameLayer::runTutorialClock(float dt)
{
    const bool tutorial = UserData::getInstance()->getDangqianGuanka() == kTutorialLevel;
    if (tutorial && level1Wrong >= kWrongPotsBeforeGuide) {
        GuideManage::getInstance()->startNormalGuide(kHesitationGuide);
        level1Wrong = 0;
        return false;
    }
    elapsed += dt;
    if (tutorial && elapsed > kTutorialClockLimit && level1Made == 0) {
        GuideManage::getInstance()->startNormalGuide(kHesitationGuide);
        elapsed = 0.0f;
        return false;
    }
    return true;
}

// Both times are rounded down before the subtraction: a limit of 90 with 60.4 elapsed gives 30.
// The result turns negative once a full second beyond the limit has passed.
int GameLayer::secondsLeft() const
{
    return static_cast<int>(std::floor(timeLimit) - std::floor(elapsed));
}

// The cap keeps updateSeats within the kSeats seats, however many the player's data reports.
int GameLayer::seatCount() const
{
    return std::min(UserData::getInstance()->getZuoweiShu(), kSeats);
}

void GameLayer::updateCountdown(float dt)
{
    Widget* clock = clockFrame;
    engine::Node* holder = clock != nullptr ? clock->getParent() : nullptr;
    if (elapsed > timeLimit) {
        // The closing display is set once; later frames leave here and timeUp stays set.
        if (timeUp != 0.0f) {
            return;
        }
        timeUp = 1.0f;
        setText("AtlasLabel_daojishi", "0");
        setPercent("ProgressBar_djs", 0.0f);
        auto* sign = holder != nullptr ? dynamic_cast<editor::Armature*>(holder->getChildByName("shijiandaoshu"))
                                       : nullptr;
        if (sign != nullptr) {
            sign->getAnimation()->play("dayangle1");
        }
        return;
    }
    // Goes on only in the frame where a whole second is crossed: from 12.98 to 13.01 the rounded
    // value changes from 12 to 13. This spares the label and the bar an update on every frame.
    if (std::floor(elapsed - dt) >= std::floor(elapsed)) {
        return;
    }
    const int left = secondsLeft();
    setText("AtlasLabel_daojishi", std::to_string(left));
    if (left <= kCountdownWarning && countdownShown == 0.0f && holder != nullptr) {
        // Set before the armature is created, so a failed creation is not tried again each second.
        // The name given below is how the closing branch finds the sign again.
        countdownShown = 1.0f;
        if (editor::Armature* warning = editor::Armature::create("dqita")) {
            warning->setName("shijiandaoshu");
            warning->setPosition(clock->getPosition());
            holder->addChild(warning);
            warning->getAnimation()->play("shijiandaoshu");
        }
    }
    const int whole = static_cast<int>(std::floor(timeLimit));
    // A level shorter than a second has no bar to run down.
    setPercent("ProgressBar_djs", whole > 0 ? static_cast<float>(left * 100 / whole) : 0.0f);
}

void GameLayer::updateIdlePause(float dt)
{
    // After closing time the seated guests finish without the player: no idle pause.
    if (timeUp != 0.0f) {
        idleTime = 0.0f;
        return;
    }
    idleTime += dt;
    if (idleTime <= kIdlePauseSeconds || isPause) {
        return;
    }
    idleTime = 0.0f;
    // Takes effect from the next frame, since the current one still runs to its end. The idle time
    // is cleared first so that the level does not pause again as soon as it resumes.
    isPause = true;
    setTouchEnabled(false);
    if (RootLayer* root = RootLayer::get()) {
        root->showPauseLayer(kPausePanel);
    }
}

// Brings back one hidden drink for each full interval, then starts the interval again. The flag is
// worked out anew from the buttons each time, so the clock keeps running while a drink is missing
// and stops when none is. A null button does not count as missing.
void GameLayer::updateDrinkRefill(float dt)
{
    if (drinkRefill != 1.0f) {
        return;
    }
    drinkRefillTime += dt;
    const UserData* player = UserData::getInstance();
    const int refill = kDrinkRefillBase - player->getChuju(kDrinkUtensil) - player->getChujuJieduan(kDrinkUtensil);
    if (drinkRefillTime >= static_cast<float>(refill)) {
        for (Widget* button : drinkButtons) {
            if (button != nullptr && !button->isVisible()) {
                button->setVisible(true);
                break;
            }
        }
        drinkRefillTime = 0.0f;
    }
    bool hidden = false;
    for (const Widget* button : drinkButtons) {
        hidden = hidden || (button != nullptr && !button->isVisible());
    }
    drinkRefill = hidden ? 1.0f : 0.0f;
}

// The ticks keep growing while another condition holds the hint back, so it can appear as soon as
// that condition clears. clearHint sets them back to zero.
void GameLayer::updateIdleHint(float dt)
{
    idleTicks = static_cast<int>(static_cast<float>(idleTicks) + dt * kTicksPerSecond);
    if (idleTicks > kIdleHintTicks && hintStep == 0 && drinkHint == 0 && selectedShiCai.empty()
        && secondsLeft() >= kHintMinSecondsLeft && !UserData::getInstance()->getIsYinDao()) {
        showHint(false);
    }
}

void GameLayer::updateDrinkPulse()
{
    if (UserData::getInstance()->getYinliaoShiyongNum() > kDrinksUsedForPulse) {
        return;
    }
    lowPatienceCount = 0;
    for (int seat = 0; seat < kSeats; ++seat) {
        if (seatBusy[seat] == 0) {
            continue;
        }
        // Percent of patience left: 60 seconds with 45 waited gives 25. A patience of 0 is taken
        // as nothing left, which avoids the division.
        const float left = seatPatience[seat] > 0
            ? (static_cast<float>(seatPatience[seat]) - seatWaited[seat]) * 100.0f / static_cast<float>(seatPatience[seat])
            : 0.0f;
        if (isLowPatience(static_cast<int>(left))) {
            ++lowPatienceCount;
        }
    }
    // The buttons are touched only when drinkPulse changes, or each frame would stack another
    // endless action on them. Stopping can catch a button in mid-growth, so its scale is put back
    // to 1.
    if (lowPatienceCount == 0 && drinkPulse == 1) {
        for (Widget* button : drinkButtons) {
            if (button != nullptr) {
                button->setScale(1.0f);
                button->stopAllActions();
            }
        }
        drinkPulse = 0;
    } else if (lowPatienceCount >= 1 && drinkPulse == 0) {
        for (Widget* button : drinkButtons) {
            if (button != nullptr) {
                button->runAction(engine::RepeatForever::create(
                    engine::Sequence::create(engine::EaseBackOut::create(engine::ScaleTo::create(0.6f, 1.1f)),
                        engine::EaseSineIn::create(engine::ScaleTo::create(0.3f, 1.0f)))));
            }
        }
        drinkPulse = 1;
    }
}

// A seat in state 3 has taken its plate: it still counts as occupied, but its patience no longer
// runs.
int GameLayer::updateSeats(float dt)
{
    int occupied = 0;
    const int seats = seatCount();
    for (int seat = 0; seat < seats; ++seat) {
        if (seatBusy[seat] == 0) {
            continue;
        }
        ++occupied;
        if (seatState[seat] != 3) {
            updateSeat(seat, dt);
        }
    }
    return occupied;
}

void GameLayer::updateSeat(int seat, float dt)
{
    // The seat named by drinkSeat does not get any more impatient, though its display and mood are
    // still updated.
    if (seat != drinkSeat) {
        seatWaited[seat] += dt;
    }
    // Patience is the divisor below, so 0 has to skip this part. With 40 seconds of patience and
    // 10 waited, 75 percent is left.
    if (seatPatience[seat] != 0) {
        const float patience = static_cast<float>(seatPatience[seat]);
        const int left = static_cast<int>((patience - seatWaited[seat]) * 100.0f / patience);
        showPatience(seat, static_cast<float>(left));
        const int guest = guestAt(seat);
        const std::string image = guest >= 0 ? activeGuests[static_cast<size_t>(guest)].image : std::string();
        // releasePlate sets state 4 when it reserves a plate for the seat. Moving on to 5 makes
        // the watching figure start once instead of on every frame; without a known image the seat
        // stays at 4.
        if (seatState[seat] == 4 && !image.empty()) {
            seatState[seat] = 5;
            const NPCData& record = activeGuests[static_cast<size_t>(guest)];
            playFigure(seat, record.leixing == kThreeCourseKind ? image + std::to_string(record.course) + "_04"
                                                             : image + "04");
            setSeatListener(seat, &GameLayer::onGuestWatching);
        }
        updateGuestMood(left, seat, guest, image);
    }
    if (static_cast<float>(seatPatience[seat]) <= seatWaited[seat]) {
        sendAwayAngry(seat);
    }
}

// Frees the seat at once while the figure still fades for half a second. Erasing the record shifts
// the guests behind it, so an index taken from guestAt before this call must not be used
// afterwards.
void GameLayer::sendAwayAngry(int seat)
{
    lastAngrySeat = seat;
    setShown(engine::formatString("Image_23_%d_2", seat), false);
    if (Widget* chair = getWidgetByName(engine::formatString("Image_23_%d", seat))) {
        if (engine::Node* figure = chair->getChildByTag(seat)) {
            figure->runAction(engine::Sequence::create(engine::FadeOut::create(0.5f), engine::RemoveSelf::create()));
        }
    }
    const int guest = guestAt(seat);
    if (guest >= 0) {
        lastGuestId = activeGuests[static_cast<size_t>(guest)].id;
        activeGuests.erase(activeGuests.begin() + guest);
    }
    ++unsatisfied;
    seatBusy[seat] = 0;
    seatState[seat] = 0;
    seatWaited[seat] = 0.0f;
    seatPatience[seat] = 0;
    refresh();
    if (RootLayer* root = RootLayer::get()) {
        root->refreshZuanshi();
    }
    if (hintSeat == seat) {
        passHintOn(seat);
    }
}

// Looks for another guest who wants the dish on this seat's order, so that the hint can go on with
// the same ingredients. Dish 0 matches nobody, and without a match the hint is cleared.
void GameLayer::passHintOn(int seat)
{
    const Widget* order = getWidgetByName(engine::formatString("Image_23_%d_3", seat));
    const int dish = order != nullptr ? order->getTag() : 0;
    for (const NPCData& guest : activeGuests) {
        // The hinted guest itself may still be at the table, eating what it was served.
        if (guest.seat != seat && guest.dish == dish && dish != 0) {
            hintSeat = guest.seat;
            return;
        }
    }
    clearHint();
}

void GameLayer::clearHint()
{
    idleTicks = 0;
    hintStep = 0;
    // No seat has the number -1, so checks against hintSeat fail until a new hint is shown.
    hintSeat = -1;
    if (hintPointer != nullptr) {
        hintPointer->setVisible(false);
    }
    hintShiCai.clear();
}

void GameLayer::updateArrivals(float dt, int occupied)
{
    if (occupied >= seatCount()) {
        // A full house holds the arrival clock at zero, so the next guest comes a whole interval
        // after a seat becomes free.
        spawnTime = 0.0f;
        return;
    }
    if (timeUp == 1.0f) {
        return;
    }
    spawnTime += dt;
    // yiboState is 0 before the rush, -1 while the banner runs and again when the rush is over,
    // and 1 or more during it. Only 0 starts the banner, so a level gets one rush.
    if (levelData.hasYiboguai && secondsLeft() <= kRushBannerSeconds && yiboState == 0) {
        startRushBanner();
    }
    if (spawnTime < spawnInterval) {
        return;
    }
    spawnInterval = UserData::getInstance()->getGukeJiange();
    // With yiboguai1 at 4, an interval of 8 seconds becomes 2. With yiboguai2 at 3, the state goes
    // from 1 to 2 on the first guest and to -1 on the second, after which arrivals return to the
    // normal pace.
    if (yiboState >= 1) {
        if (levelData.yiboguai1 > 0) {
            spawnInterval = static_cast<float>(spawnInterval / static_cast<double>(levelData.yiboguai1));
        }
        yiboState = yiboState + 1 >= levelData.yiboguai2 ? -1 : yiboState + 1;
    }
    spawnTime = 0.0f;
    addGuest();
    if (arrivals == 2 && UserData::getInstance()->getIntForKey("normalGuide_1", 0) == 0) {
        arrivals = 3;
        showHint(false);
        UserData::getInstance()->setIsYinDao(false);
    }
}

// The state is set to -1 first so that updateArrivals does not start the banner again on the next
// frame. The rush itself begins 2.5 seconds later, when the banner has slid in, stopped and left;
// dividing spawnInterval there shortens the wait already under way.
void GameLayer::startRushBanner()
{
    yiboState = -1;
    Widget* banner = getWidgetByName("Image_tsgk");
    if (banner == nullptr) {
        engine::log("GameLayer: no rush banner \"Image_tsgk\"; the rush starts at once");
        yiboState = 1;
        return;
    }
    if (levelData.yiboguai1 <= 0) {
        engine::log("GameLayer: level %d has a rush without a divisor; arrivals keep their pace", levelData.guanka_id);
    }
    banner->stopAllActions();
    banner->setPosition(tsgkHome + engine::Vec2(600.0f, 0.0f));
    banner->setVisible(true);
    banner->runAction(engine::Sequence::create(engine::MoveTo::create(1.0f, tsgkHome), engine::DelayTime::create(0.5f),
        engine::MoveTo::create(1.0f, tsgkHome - engine::Vec2(1000.0f, 0.0f)), engine::CallFunc::create([this, banner] {
            banner->setVisible(false);
            // A level set up again while the banner ran starts without a rush.
            if (yiboState != -1) {
                return;
            }
            yiboState = 1;
            if (levelData.yiboguai1 > 0) {
                spawnInterval /= static_cast<float>(levelData.yiboguai1);
            }
        })));
}

// The two strips leapfrog: one that reaches the bound jumps 1000 to the right of the other, so the
// belt seems endless. If beltStripX is 500, the bound is -522.
void GameLayer::moveBeltStrips(float dt)
{
    if (beltStrip == nullptr || beltStrip2 == nullptr) {
        return;
    }
    const float bound = static_cast<float>(beltStripX) - kBeltWrap;
    beltStrip->setPositionX(beltStrip->getPositionX() - beltSpeed * dt);
    if (beltStrip->getPositionX() <= bound) {
        beltStrip->setPositionX(beltStrip2->getPositionX() + kBeltStripWidth);
    }
    beltStrip2->setPositionX(beltStrip2->getPositionX() - beltSpeed * dt);
    if (beltStrip2->getPositionX() <= bound) {
        beltStrip2->setPositionX(beltStrip->getPositionX() + kBeltStripWidth);
    }
}

// Lets one plate onto the belt each time it has travelled a step of the screen's width, which
// keeps plates apart. The counter restarts even with an empty queue, so a plate queued just
// afterwards waits for the next step.
void GameLayer::releasePlate(float dt)
{
    beltStep = static_cast<int>(beltSpeed * dt + static_cast<float>(beltStep));
    if (static_cast<float>(beltStep) < visibleSize.width / kPlateSteps) {
        return;
    }
    beltStep = 0;
    if (queuedPlates.empty()) {
        return;
    }
    engine::Sprite* plate = queuedPlates.front();
    const int dish = plateDish(plate);
    // With no reservation open, up to two seats waiting for this dish are reserved, in
    // plateSeatOrder; otherwise only one more is. Seats beyond state 2 are passed over, as they
    // are already reserved or eating.
    for (const int seat : plateSeatOrder) {
        const Widget* order = seatOrders[static_cast<size_t>(seat)];
        if (seatBusy[seat] == 0 || dish <= 0 || order == nullptr || order->getTag() != dish || seatState[seat] > 2) {
            continue;
        }
        seatState[seat] = 4;
        seatReservedDish[seat] = dish;
        const bool first = platesReserved == 0;
        ++platesReserved;
        if (!first) {
            break;
        }
    }
    // Keeps the plate alive while it belongs to neither list.
    plate->retain();
    queuedPlates.erase(0);
    beltPlates.pushBack(plate);
    plate->release();
}

// Uses the same speed as the strips, so plates appear to ride on the belt.
void GameLayer::movePlates(float dt)
{
    for (engine::Sprite* plate : beltPlates) {
        plate->setPositionX(plate->getPositionX() - beltSpeed * dt);
    }
}

void GameLayer::handOverPlates()
{
    for (int seat = 0; seat < kSeats; ++seat) {
        if (seatBusy[seat] == 0) {
            continue;
        }
        Widget* order = seatOrders[static_cast<size_t>(seat)];
        if (order == nullptr) {
            continue;
        }
        for (size_t plate = 0; plate < beltPlates.size(); ++plate) {
            // A false result means that beltPlates has lost an entry and the index no longer fits,
            // so this seat stops until the next frame.
            if (!offerPlate(seat, order, plate)) {
                break;
            }
        }
    }
}

// Returns true if the plate stays on the belt, and false if it was taken or removed from the list.
// The window is open at both ends: with sx at 50, px must lie between 40 and 65. A seat that is
// already eating lets a matching plate pass.
bool GameLayer::offerPlate(int seat, Widget* order, size_t index)
{
    engine::Sprite* plate = beltPlates.at(index);
    const engine::Node* holder = plate->getParent();
    const engine::Vec2 world = holder != nullptr ? holder->convertToWorldSpace(plate->getPosition()) : plate->getPosition();
    const float px = order->convertToNodeSpace(world).x;
    const float sx = order->getPositionX();
    if (px > sx - kHandOverBefore && px < sx + kHandOverAfter && plateDish(plate) == order->getTag()) {
        if (seatState[seat] == 3) {
            return true;
        }
        takePlate(seat, plate);
        return false;
    }
    const float step = visibleSize.width / kPlateSteps;
    if (plate->convertToWorldSpace(engine::Vec2::ZERO).x >= -step) {
        return true;
    }
    // Past the left end: back to the entry for another pass, a failed pot only once more.
    plate->retain();
    beltPlates.erase(index);
    // One step beyond the right edge. The plate goes back through the queue, so it has to wait for
    // a free step like a new one.
    plate->setPositionX(step * (kPlateSteps + 1));
    if (plate->getTag() == kFailedPotSecondPass) {
        plate->removeFromParentAndCleanup(true);
    } else {
        if (plate->getTag() == kFailedPot) {
            plate->setPositionX(beltEntry.x);
            plate->setTag(kFailedPotSecondPass);
        }
        queuedPlates.pushBack(plate);
    }
    plate->release();
    return false;
}

// The pay is worked out before serveCourse, which may reset the waiting time it depends on. The
// seat's own reservation is cleared before disappointOthers, so that the guest being served is not
// among the disappointed.
void GameLayer::takePlate(int seat, engine::Sprite* plate)
{
    seatState[seat] = 3;
    if (seatReservedDish[seat] != 0) {
        seatReservedDish[seat] = 0;
        platesReserved = 0;
    }
    const int tag = plate->getTag();
    const int dish = plateDish(plate);
    const int pay =
        payFor(tag, seatPatience[seat], seatWaited[seat], UserData::getInstance()->getZhuangshiJiacheng(5));
    seatCost[seat] = tag % 1000;
    const int guest = guestAt(seat);
    if (guest >= 0) {
        serveCourse(seat, activeGuests[static_cast<size_t>(guest)], pay);
    } else {
        engine::log("GameLayer: seat %d took a plate without a guest record; it pays %d", seat, pay);
        seatPay[seat] = pay;
        // Packed like a plate's tag, with the seat in place of the dish: seat 3 paying 45 at cost
        // 20 gives 3045020.
        seatPayTag[seat] = seat * 1000000 + pay * 1000 + seatCost[seat];
    }
    disappointOthers(seat, dish);
    const int at = beltPlates.getIndex(plate);
    plate->removeFromParentAndCleanup(true);
    if (at >= 0) {
        beltPlates.erase(static_cast<size_t>(at));
    }
}

// An ordinary guest pays for the one plate. A three-course guest collects over courses 0, 1 and 2
// and pays at the end: 20, 25 and 30 become 75.
void GameLayer::serveCourse(int seat, NPCData& guest, int pay)
{
    if (guest.leixing != kThreeCourseKind) {
        playFigure(seat, guest.image + "03");
        seatPay[seat] = pay;
        seatPayTag[seat] = seat * 1000000 + pay * 1000 + seatCost[seat];
        if (hintSeat == seat) {
            passHintOn(seat);
        }
        setSeatListener(seat, &GameLayer::onGuestEaten);
        return;
    }
    playFigure(seat, guest.image + std::to_string(guest.course) + "_03");
    guest.collected += pay;
    if (guest.course < 2) {
        const int next = guest.course == 0 ? guest.dish2 : guest.dish3;
        guest.course += 1;
        if (auto* order = dynamic_cast<engine::ui::ImageView*>(getWidgetByName(engine::formatString("Image_23_%d_3", seat)))) {
            // The new dish counts for matching at once, while the picture changes only after the
            // old one has faded out.
            order->setTag(next);
            const std::string picture = dishPicture(next);
            order->runAction(engine::Sequence::create(engine::FadeOut::create(0.5f), engine::CallFunc::create([this, order, picture] {
                setPicture(order->getName(), picture);
            }),
                engine::FadeIn::create(0.5f)));
        }
        // Overrides the state 3 set by takePlate: the guest waits again, with full patience, and
        // can be given a new reservation.
        seatWaited[seat] = 0.0f;
        seatState[seat] = 1;
        setSeatListener(seat, &GameLayer::onGuestCourse);
        return;
    }
    guest.course = 3;
    seatPay[seat] = guest.collected;
    seatPayTag[seat] = seat * 1000000 + guest.collected * 1000 + seatCost[seat];
    setSeatListener(seat, &GameLayer::onGuestEaten);
}

// Looks only from the served seat onwards in plateSeatOrder, or from the start if the seat is not
// in it. Were the order 3, 2, 1, 0, serving seat 2 could disappoint seats 1 and 0 but not 3. Only
// guests with a reservation for the same dish react.
void GameLayer::disappointOthers(int seat, int dish)
{
    const auto at = std::find(plateSeatOrder.begin(), plateSeatOrder.end(), seat);
    const size_t first = at != plateSeatOrder.end() ? static_cast<size_t>(at - plateSeatOrder.begin()) : 0;
    for (size_t k = first; k < plateSeatOrder.size(); ++k) {
        const int other = plateSeatOrder[k];
        const int guest = guestAt(other);
        if (seatReservedDish[other] != dish || guest < 0) {
            continue;
        }
        const NPCData& record = activeGuests[static_cast<size_t>(guest)];
        playFigure(other, record.leixing == kThreeCourseKind ? record.image + std::to_string(record.course) + "_06"
                                                          : record.image + "06");
        setSeatListener(other, &GameLayer::onGuestDisappointed);
    }
}
