/*
 * Seats guests and runs their figures. An arriving guest gets a seat, a kind, a dish with its
 * price and a drawn patience; it joins activeGuests, and its figure rises into the chair. From
 * then on the per-seat arrays (seatState, seatWaited, seatPatience, seatReservedDish) hold its
 * progress, and the seat number, which is also the figure's tag, ties them to the guest record.
 * Later steps are driven by animation events: a listener set on the figure waits for a movement to
 * end, changes the seat and then clears itself or hands over to the next listener.
 */
#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/editor-data/MovementEventType.h"
#include "engine/scene/FadeOut.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/RemoveSelf.h"
#include "engine/scene/Sequence.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Widget.h"
#include "game/level/GameLayer.h"
#include "game/base/GameRandom.h"
#include "game/tutorial/GuideManage.h"
#include "game/data/NPCManage.h"
#include "game/data/SXml.h"
#include "game/player/UserData.h"

// Guests: where a new guest sits, what it orders, how patient it is, the moods its
// figure shows, and what it does when its animations complete.

namespace {

using engine::ui::Widget;

// Guest kinds from this id on are always impatient and 30 % less patient.
const int kImpatientKinds = 12;
const double kImpatientShare = 0.7;
const int kRepeatChancePerGuest = 15;
const int kDishRetries = 9;
const int kFirstSeatUtensil = 9;
const float kRiseDepth = 160.0f;
const float kFigureDrop = 60.0f;
const int kCalmPercent = 30;
const int kWatchingOver = 10;
const int kFullHouseLevel = 7;
const int kPatienceGuide = 3;
const int kStartWithPatience = 100;
// The patience guide's guest has waited this share of its patience: its bar is red
// when the guide points at it.
const double kGuideGuestWaited = (100 - GameLayer::kLowPatiencePercent) / 100.0;

// A looping movement reports LOOP_COMPLETE on each pass, so a listener that stays attached gets a
// true result once per pass, not just once.
bool movementEnded(int event)
{
    return event == static_cast<int>(editor::MovementEventType::COMPLETE)
        || event == static_cast<int>(editor::MovementEventType::LOOP_COMPLETE);
}

bool oneOf(int state, std::initializer_list<int> states)
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

} // namespace

// Expects the patience left in percent, not seconds. A seat outside 0 to kSeats - 1 is logged and
// ignored; a seat without a bar is skipped silently.
void GameLayer::showPatience(int seat, float percentLeft)
{
    if (seat < 0 || seat >= kSeats) {
        engine::log("GameLayer: no seat %d to show patience on", seat);
        return;
    }
    const auto index = static_cast<size_t>(seat);
    engine::ui::LoadingBar* bar = seatPatienceBars[index];
    if (bar == nullptr) {
        return;
    }
    const bool low = isLowPatience(static_cast<int>(percentLeft));
    // seatPatienceLow remembers which picture the bar carries, so the texture is loaded only when
    // the guest crosses the limit. Code that changes the bar's picture elsewhere must keep this
    // flag in step.
    if (low != seatPatienceLow[index]) {
        seatPatienceLow[index] = low;
        bar->loadTexture(low ? kLowPatiencePicture : kPatiencePicture, Widget::TextureResType::SPRITE_FRAME);
    }
    bar->setPercent(percentLeft);
}

// Returns an index into activeGuests, not a guest id, or -1 when nobody sits there. The index
// holds only until activeGuests changes, so look it up again after a guest is added or removed.
int GameLayer::guestAt(int seat)
{
    for (size_t guest = 0; guest < activeGuests.size(); ++guest) {
        if (activeGuests[guest].seat == seat) {
            return static_cast<int>(guest);
        }
    }
    return -1;
}

// The order matters: the arrival scripts set the wishes that the kind and dish draws read, and
// seatFigure resets the seat before the patience guide writes its waited time.
void GameLayer::addGuest()
{
    const int seats = seatCount();
    const int free = static_cast<int>(std::count(seatBusy.begin(), seatBusy.begin() + seats, 0));
    if (free == 0) {
        engine::log("GameLayer: a guest arrived with every seat taken; it leaves");
        return;
    }
    ++arrivals;
    // The draw is a starting point below the number of free seats, not the number of a free seat.
    // With 4 seats, 0 and 1 taken, it gives 0 or 1, and the search below moves on to seat 2.
    int seat = gameRand() % free;
    // Steps past the seat of the last angry guest. This is a preference only: if that is the one
    // free seat, the search wraps round and still takes it.
    if (seat == lastAngrySeat) {
        seat = seat + 1 < seats ? seat + 1 : 0;
    }
    // Ends because at least one seat below seats was counted free above; without that check a full
    // house would loop forever.
    while (seatBusy[seat] != 0) {
        seat = seat + 1 < seats ? seat + 1 : 0;
    }
    runArrivalScripts(seat);

    NPCManage* kinds = NPCManage::getInstance();
    UserData* player = UserData::getInstance();
    NPCData guest = kinds->getNPC(lastGuestId, scriptedGuest, player->getDaweiwangGailv());
    // Level 5 raises this value to 100 for its first guest. Once the kind is drawn, the level's
    // own value comes back so that later guests are not drawn with 100.
    if (player->getDaweiwangGailv() == 100) {
        player->setDaweiwangGailv(levelData.daweiwang);
    }
    scriptedGuest = 0;
    guest.seat = seat;
    guest.dish = pickDish(scriptedDish);
    scriptedDish = 0;
    guest.price = getCaipinJiage(guest.dish);
    // The extra courses are drawn before this guest joins activeGuests, so its own first dish
    // plays no part in the repeat chance or the duplicate check.
    if (guest.leixing == kThreeCourseKind) {
        guest.course = 0;
        guest.dish2 = pickDish(0);
        guest.price2 = getCaipinJiage(guest.dish2);
        guest.dish3 = pickDish(0);
        guest.price3 = getCaipinJiage(guest.dish3);
    }
    activeGuests.push_back(guest);
    seatFigure(seat, guest);
    seatPatience[seat] = guestPatience(seat, guest.id);

    // The rest is for the first arrival only. It also stops the recursive calls below from opening
    // guides or filling the house again.
    if (arrivals != 1) {
        return;
    }
    GuideManage* guide = GuideManage::getInstance();
    if (guide->getGuideId() == kPatienceGuide) {
        // Leaves kLowPatiencePercent of the patience. It must follow seatFigure, which sets
        // seatWaited to zero and the bar to 100.
        seatWaited[seat] = static_cast<float>(seatPatience[seat] * kGuideGuestWaited);
        const float patience = static_cast<float>(seatPatience[seat]);
        showPatience(seat,
            patience > 0.0f ? static_cast<float>(static_cast<int>((patience - seatWaited[seat]) * 100.0f / patience)) : 0.0f);
        guide->nextStep();
    }
    if (!player->getIsYinDao()) {
        showHint(true);
    }
    if (player->getDangqianGuanka() == kFullHouseLevel) {
        // The full house of level 7: every free seat takes a guest at once.
        while (std::count(seatBusy.begin(), seatBusy.begin() + seats, 0) > 0) {
            // The nested call raises arrivals above 1 and so returns early. Each one marks one
            // more seat busy in seatFigure, which brings the loop to its end.
            addGuest();
        }
    }
}

// Changes the chosen seat through the reference and leaves scriptedDish and scriptedGuest for
// addGuest, which uses them for this one guest and then sets them back to 0, meaning free choice.
void GameLayer::runArrivalScripts(int& seat)
{
    UserData* player = UserData::getInstance();
    GuideManage* guide = GuideManage::getInstance();
    const int level = player->getDangqianGuanka();
    if (arrivals == 2 && level == 1 && guide->getRunning()) {
        // The guide stops running even when seat 1 is taken; in that case the guest keeps its
        // found seat and orders a drawn dish.
        guide->setRunning(false);
        if (seatBusy[1] == 0) {
            scriptedDish = 102;
            guideSeat = 1;
            seat = 1;
        } else {
            engine::log("GameLayer: the tutorial's second guest finds seat 1 taken; it sits at seat %d", seat);
        }
    }
    if (arrivals != 1) {
        return;
    }
    switch (level) {
    case 1:
        seat = 0;
        scriptedDish = 101;
        guideSeat = 0;
        break;
    case 2:
        seat = 0;
        scriptedDish = 109;
        scriptedGuest = 3;
        guideSeat = 0;
        break;
    case 3:
        seat = 0;
        scriptedDish = 111;
        scriptedGuest = 10;
        guideSeat = 0;
        break;
    case 5:
        player->setDaweiwangGailv(100);
        seat = 2;
        guideSeat = 2;
        break;
    case kFullHouseLevel:
        instantCollect = true;
        break;
    default:
        break;
    }
    // The scripted seat and dish above apply on a replay too, but the guide starts only when the
    // level played equals getGuankaTh. It starts before addGuest reads the guide id.
    if (level == player->getGuankaTh()) {
        guide->startNormalGuide(level);
    }
}

void GameLayer::seatFigure(int seat, const NPCData& guest)
{
    if (auto* order = getWidgetByName(engine::formatString("Image_23_%d_3", seat))) {
        // The order picture's tag stores the dish id; showHint reads it back to find the recipe,
        // so the tag must stay a dish id.
        order->setTag(guest.dish);
        order->setOpacity(255);
        setPicture(order->getName(), dishPicture(guest.dish));
    }
    setShown(engine::formatString("Image_23_%d_2", seat), true);
    seatArmature[seat] = static_cast<size_t>(seat) < npcArmatures.size() ? npcArmatures.at(static_cast<size_t>(seat)) : nullptr;
    editor::Armature* figure = seatArmature[seat];
    Widget* chair = getWidgetByName(engine::formatString("Image_23_%d", seat));
    if (figure != nullptr && chair != nullptr) {
        figure->removeFromParentAndCleanup(true);
        // The figure belongs to the seat and is used again for later guests. A listener left by
        // the previous one would otherwise act on the new guest.
        figure->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
        figure->setOpacity(255);
        // The listeners get the figure alone and recover the seat from this tag.
        figure->setTag(seat);
        const Widget* anchor = getWidgetByName(engine::formatString("Image_23_%d_1", seat));
        const engine::Vec2 home = anchor != nullptr ? anchor->getPosition() - engine::Vec2(0.0f, kFigureDrop)
                                                    : engine::Vec2(0.0f, -kFigureDrop);
        figure->setPosition(home);
        chair->addChild(figure);
        // Suffix "02" is for the impatient kinds, "01" for the others, and a three-course guest
        // starts at course 0 with "0_01". updateGuestMood builds its names in the same way.
        std::string movement = guest.image + "02";
        if (guest.leixing == kThreeCourseKind) {
            movement = guest.image + "0_01";
        } else if (guest.id < kImpatientKinds) {
            movement = guest.image + "01";
        }
        figure->getAnimation()->play(movement);
        // Starts 160 below the chair position and rises to it in half a second.
        figure->setPositionY(home.y - kRiseDepth);
        figure->runAction(engine::MoveTo::create(0.5f, home));
    } else {
        engine::log("GameLayer: seat %d has no figure or chair; its guest sits unseen", seat);
    }
    showPatience(seat, static_cast<float>(kStartWithPatience));
    // State 1 is the calm mood. The seat is filled in even when no figure could be shown, so the
    // guest still counts as seated.
    seatState[seat] = 1;
    seatBusy[seat] = 1;
    seatWaited[seat] = 0.0f;
    seatReservedDish[seat] = 0;
    seatPay[seat] = 0;
    seatCost[seat] = 0;
    seatPayTag[seat] = 0;
}

// Each call makes a new random draw, so the result is stored once in seatPatience. Example: level
// 6, furnishing 2, stage 1, decorations 3 and a draw of 4 give base 33 and triangle 3, so 37 *
// 1.115 + 4 = 45.255, cut to 45. An impatient kind gets 31.
int GameLayer::guestPatience(int seat, int npcId) const
{
    const UserData* player = UserData::getInstance();
    const int level = player->getDangqianGuanka();
    // Seat furnishings follow each other from number 9: seat 0 reads 9, seat 3 reads 12.
    const int furnishing = player->getChuju(seat + kFirstSeatUtensil);
    const int stage = player->getChujuJieduan(seat + kFirstSeatUtensil);
    const int decorations = player->getZhuangshiJiacheng(2) + player->getZhuangshiJiacheng(3);
    const int draw = gameRandBetween(1, 6);
    const int base = std::max(0, static_cast<int>(36.0 - 0.5 * level));
    const int triangle = furnishing * (furnishing + 1) / 2;
    const int patience = static_cast<int>(
        (draw + base) * (1.0 + 0.05 * furnishing + 0.005 * triangle) + stage + decorations);
    // The impatient kinds get 70 % of the whole seconds computed above.
    return npcId >= kImpatientKinds ? static_cast<int>(patience * kImpatientShare) : patience;
}

// Without a recipe table or picture entry the result is still a path, "dhuoguo/.png", and not an
// empty string.
std::string GameLayer::dishPicture(int dish) const
{
    const char* picture = caipuXml != nullptr ? caipuXml->getCString(dish, "tupian", "") : "";
    if (*picture == '\0') {
        engine::log("GameLayer: dish %d has no picture", dish);
    }
    return std::string("dhuoguo/") + picture + ".png";
}

int GameLayer::pickDish(int wanted)
{
    if (wanted != 0) {
        return wanted;
    }
    const int seated = static_cast<int>(activeGuests.size());
    // Each guest already seated adds 15 % to the chance of copying an order: 45 % with three
    // guests, and certain from seven on, as 7 * 15 exceeds 99.
    if (seated > 0 && gameRand() % 100 < kRepeatChancePerGuest * seated) {
        return activeGuests[static_cast<size_t>(gameRand() % seated)].dish;
    }
    return pickNewDish();
}

// Prefers a dish that no seated guest has as its first course. It returns 0 when the level has no
// dishes.
int GameLayer::pickNewDish()
{
    if (levelCaipu.empty()) {
        engine::log("GameLayer: level %d has no dishes; the guest orders nothing", levelData.guanka_id);
        return 0;
    }
    for (;;) {
        const int dish = levelCaipu[static_cast<size_t>(gameRand()) % levelCaipu.size()].id;
        const bool ordered = std::any_of(
            activeGuests.begin(), activeGuests.end(), [dish](const NPCData& guest) { return guest.dish == dish; });
        if (!ordered) {
            return dish;
        }
        // Bounds the redraws, since every dish of the level may already be ordered. The count is a
        // member and is not cleared when a new dish is found, so redraws carry over between calls.
        if (dishRetry >= kDishRetries) {
            dishRetry = 0;
            return dish;
        }
        ++dishRetry;
    }
}

// The state check makes a movement start only when the mood changes; replaying it on every update
// would restart the animation. States 4 to 9 are left alone in both branches, so their own
// movements are not interrupted.
void GameLayer::updateGuestMood(int percentLeft, int seat, int guestIndex, const std::string& image)
{
    const NPCData* guest =
        guestIndex >= 0 && static_cast<size_t>(guestIndex) < activeGuests.size() ? &activeGuests[static_cast<size_t>(guestIndex)] : nullptr;
    const bool threeCourses = guest != nullptr && guest->leixing == kThreeCourseKind;
    // A three-course guest has its own movements per course: course 1 turns to "1_02" when
    // impatient and "1_01" when calm. Without a guest record the plain "01" and "02" names are
    // used.
    const std::string course = guest != nullptr ? std::to_string(guest->course) : std::string();
    if (percentLeft <= kCalmPercent) {
        if (oneOf(seatState[seat], {2, 4, 5, 6, 7, 8, 9})) {
            return;
        }
        seatState[seat] = 2;
        playFigure(seat, threeCourses ? image + course + "_02" : image + "02");
        return;
    }
    if (oneOf(seatState[seat], {1, 4, 5, 6, 7, 8, 9})) {
        return;
    }
    seatState[seat] = 1;
    if (threeCourses) {
        playFigure(seat, image + course + "_01");
    } else {
        playFigure(seat, image + (guest != nullptr && guest->id >= kImpatientKinds ? "02" : "01"));
    }
}

// Picks the busy seat with the most patience left. Unless forced, that guest must have at least 10
// whole seconds, so that the hint is still of use.
void GameLayer::showHint(bool force)
{
    idleTicks = 0;
    int best = 0;
    int bestSeat = -1;
    for (int seat = 0; seat < kSeats; ++seat) {
        const float left = static_cast<float>(seatPatience[seat]) - seatWaited[seat];
        if (seatBusy[seat] != 0 && (bestSeat < 0 || left > static_cast<float>(best))) {
            best = static_cast<int>(left);
            bestSeat = seat;
        }
    }
    // A hint that shows nothing is not started: it would block every later hint.
    if (bestSeat < 0 || (best <= 9 && !force)) {
        return;
    }
    const Widget* order = getWidgetByName(engine::formatString("Image_23_%d_3", bestSeat));
    const int dish = order != nullptr ? order->getTag() : 0;
    const auto record = std::find_if(
        levelCaipu.begin(), levelCaipu.end(), [dish](const caipuData& candidate) { return candidate.id == dish; });
    if (record == levelCaipu.end()) {
        engine::log("GameLayer: no hint for dish %d, which the level does not cook", dish);
        return;
    }
    // Each call moves one ingredient further. The list is built again from the chosen seat's dish,
    // base first and then the side ingredients, so step 1 points at guodi and step 2 at the first
    // side ingredient.
    ++hintStep;
    hintSeat = bestSeat;
    hintShiCai = {record->guodi};
    hintShiCai.insert(hintShiCai.end(), record->sideIngredients.begin(), record->sideIngredients.end());
    if (hintPointer == nullptr || static_cast<size_t>(hintStep) > hintShiCai.size()) {
        return;
    }
    const int material = hintShiCai[static_cast<size_t>(hintStep - 1)];
    pointHintAt(engine::formatString("Button_shicai_%d", material));
    hintPointer->setVisible(true);
}

void GameLayer::playFigure(int seat, const std::string& movement)
{
    if (seatArmature[seat] != nullptr && !movement.empty()) {
        seatArmature[seat]->getAnimation()->play(movement);
    }
}

// A seat has one listener at a time, and a new one replaces the old; nullptr clears it.
void GameLayer::setSeatListener(int seat, void (GameLayer::*listener)(editor::Armature*, int))
{
    editor::Armature* figure = seatArmature[seat];
    if (figure == nullptr) {
        return;
    }
    if (listener == nullptr) {
        figure->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
        return;
    }
    // The lambda holds a plain pointer to this layer, so the figure must not report events after
    // the layer is gone.
    figure->getAnimation()->setMovementEventCallFunc(
        [this, listener](editor::Armature* armature, editor::MovementEventType event, const std::string&) {
            (this->*listener)(armature, static_cast<int>(event));
        });
}

void GameLayer::onGuestWatching(editor::Armature* figure, int event)
{
    const int seat = figure->getTag();
    if (!movementEnded(event) || seat < 0 || seat >= kSeats) {
        return;
    }
    // Counts completed movements in the state itself. From state 4, six of them reach 10, where
    // counting stops and updateGuestMood may change the mood again.
    seatState[seat] += 1;
    if (seatState[seat] >= kWatchingOver) {
        setSeatListener(seat, nullptr);
    }
}

void GameLayer::onGuestCourse(editor::Armature* figure, int event)
{
    const int seat = figure->getTag();
    // The guest may have left before the movement ended; -1 covers that as well as a tag that is
    // no seat.
    const int guest = guestAt(seat);
    if (!movementEnded(event) || guest < 0) {
        return;
    }
    const NPCData& record = activeGuests[static_cast<size_t>(guest)];
    // Waiting for the next course: "daweiwang1_01" after the first, "daweiwang2_01" after the second.
    playFigure(seat, record.image + std::to_string(record.course) + "_01");
    setSeatListener(seat, nullptr);
}

void GameLayer::onGuestEaten(editor::Armature* figure, int event)
{
    const int seat = figure->getTag();
    if (!movementEnded(event) || seat < 0 || seat >= kSeats) {
        return;
    }
    // Cleared first, so the meal is settled once even if the movement loops. The pleased branch
    // sets its own listener afterwards.
    setSeatListener(seat, nullptr);
    const float patience = static_cast<float>(seatPatience[seat]);
    const int left = patience > 0.0f ? static_cast<int>((patience - seatWaited[seat]) * 100.0f / patience) : 0;
    const UserData* player = UserData::getInstance();
    const int bonus = player->getZhuangshiJiacheng(2);
    // The limit drops by four times the bonus: with 0 a guest needs more than 70 % patience left
    // to be pleased, with 5 more than 50 %. A patience of zero counts as 0 % left.
    if (left <= 70 - bonus - 3 * bonus) {
        diaoJinbi(seat, seatPay[seat], figure->getTag(), figure->getTag());
        return;
    }
    // Set before the pleased movement starts, as it must be ready when onGuestPleased calls
    // xiaofei_fei. Values of 2 and 1 give 30 + 5 * 3 = 45.
    seatXiaofei[seat] = 30 + 5 * (player->getZhuangshiJiacheng(1) + player->getZhuangshiJiacheng(3));
    const int guest = guestAt(seat);
    playFigure(seat, guest >= 0 ? activeGuests[static_cast<size_t>(guest)].image + "05" : std::string());
    setSeatListener(seat, &GameLayer::onGuestPleased);
}

void GameLayer::onGuestPleased(editor::Armature* figure, int event)
{
    const int seat = figure->getTag();
    if (!movementEnded(event) || seat < 0 || seat >= kSeats) {
        return;
    }
    setSeatListener(seat, nullptr);
    xiaofei_fei(seat, figure->getTag(), figure->getTag(), figure->getTag(), figure->getTag());
}

// One disappointed guest releases the reserved dishes of all seats, not just its own, and sets
// those seats to state 0. platesReserved must go to zero with them to stay in step.
void GameLayer::onGuestDisappointed(editor::Armature* figure, int event)
{
    const int seat = figure->getTag();
    if (!movementEnded(event) || seat < 0 || seat >= kSeats) {
        return;
    }
    for (int other = 0; other < kSeats; ++other) {
        if (seatReservedDish[other] != 0) {
            seatReservedDish[other] = 0;
            seatState[other] = 0;
        }
    }
    platesReserved = 0;
    // In state 3 the listener stays, so the release runs again at the next completed movement. If
    // this seat held a reservation, the loop has just set it to 0 and the listener goes.
    if (seatState[seat] != 3) {
        setSeatListener(seat, nullptr);
    }
}
