// The play layer's coins: what a guest pays, the coins that drop at the seat and fly to
// the counter, and the level's head-up display.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/scene/BezierTo.h"
#include "engine/scene/CallFuncN.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/FadeOut.h"
#include "engine/scene/RemoveSelf.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/ImageView.h"
#include "game/core/ActionManage.h"
#include "game/level/GameLayer.h"
#include "game/core/RootLayer.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

using engine::ui::Widget;

const char* const kSmallCoinNode = "FeiXiaoJinBi_%d";
const char* const kBigCoinNode = "FeiDaJinBi_%d";
// The flight and arrival handlers find the armature inside its holder node by these names, so
// setName and getChildByName must use the same constant.
const char* const kSmallCoin = "armature_jinbi_xiao";
const char* const kBigCoin = "armature_jinbi";
// Name of the transparent touch image on a big coin. jinbiCallBack and shouJinbi look for it, and
// its touch flag tells whether the coin has already been sent off.
const char* const kCoinTarget = "touch_image";
const char* const kCoinTargetPicture = "qita/qita1.png";
const char* const kStarChest = "shijiandaoshu";
const char* const kGoldStar = "guanka/gk027.png";
// The tips decoration.
const int kTipsSlot = 5;
const int kBigCoinTagBase = 123;
// The coin sits this far to the right of its holder's origin. flyToCounter takes the same distance
// off its target, so that the coin and not the holder meets the counter.
const float kCoinX = 80.0f;
const engine::Vec2 kCoinDrop(-75.0f, 30.0f);
const float kCollectDelay = 6.0f;
const float kFlightSeconds = 1.0f;

// A single movement reports COMPLETE, a looping one LOOP_COMPLETE at the end of each turn. Both
// count as an end, so a handler that must act once has to take its listener off.
bool isEnd(editor::MovementEventType type)
{
    return type == editor::MovementEventType::COMPLETE || type == editor::MovementEventType::LOOP_COMPLETE;
}

// The guest figure of the seat: the child of its chair tagged with the seat.
engine::Node* guestFigure(const GameLayer& layer, int seat)
{
    Widget* chair = layer.getWidgetByName(engine::formatString("Image_23_%d", seat));
    return chair != nullptr ? chair->getChildByTag(seat) : nullptr;
}

// Takes the first seated guest of the seat off the list; its id, or -1 when none sat there.
int removeGuestAt(int seat)
{
    const auto guest =
        std::find_if(activeGuests.begin(), activeGuests.end(), [seat](const NPCData& g) { return g.seat == seat; });
    if (guest == activeGuests.end()) {
        return -1;
    }
    // Read before the erase, which makes the iterator invalid.
    const int id = guest->id;
    activeGuests.erase(guest);
    return id;
}

// Seat numbers also arrive through node tags and are used as indexes into the seat arrays, hence
// this test before indexing.
bool validSeat(int seat)
{
    return seat >= 0 && seat < GameLayer::kSeats;
}

} // namespace

// The price sits in the thousands of value: 2035007 % 1000000 / 1000 is 35. With a bonus of 5 it
// rises by 10 percent to 38.5. A patience of 60 with 20 waited adds 20, and the sum of 58.5 is cut
// to 58.
int GameLayer::payFor(int value, int patience, float waited, int decorationBonus)
{
    const int price = value % 1000000 / 1000;
    const double served = (1.0 + (2 * decorationBonus) * 0.01) * price;
    // A wait longer than the patience makes this part negative and lowers the pay.
    const float patienceLeft = 0.5f * (static_cast<float>(patience) - waited);
    return static_cast<int>(served + patienceLeft);
}

// Builds the holder node that a coin sits in and hands it to the coin panel. Returns null without
// that panel, so callers must check. The figure is looked up by seat; figureTag only goes into the
// log line.
engine::Node* GameLayer::addCoinNode(const std::string& name, int seat, int figureTag)
{
    Widget* coinLayer = seek("Panel_9");
    if (coinLayer == nullptr) {
        return nullptr;
    }
    engine::Node* coin = engine::Node::create();
    coin->setName(name);
    coin->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    engine::Vec2 at = kCoinDrop;
    if (engine::Node* figure = guestFigure(*this, seat)) {
        // The figure and the coin panel have different parents, so the drop point goes through
        // world space and is converted to the panel's space below.
        at = figure->convertToWorldSpace(engine::Vec2::ZERO) + kCoinDrop;
    } else {
        engine::log("GameLayer: seat %d has no guest figure (tag %d) to drop a coin from", seat, figureTag);
    }
    coin->setPosition(coinLayer->convertToNodeSpace(at));
    coinLayer->addChild(coin, 1);
    return coin;
}

// Shows the small coin at the seat and sends its holder to the counter after 0.1 s. The first
// movement of the coin to end drops the big coin through diaoJinbi. The unnamed arguments are
// ignored.
void GameLayer::xiaofei_fei(int seat, int, int, int tag, int)
{
    // The tag is tested like the seat because the listener below uses it as an index into seatPay.
    if (!validSeat(seat) || !validSeat(tag)) {
        engine::log("GameLayer: extra spending refused for seat %d, figure %d", seat, tag);
        return;
    }
    const int guest = removeGuestAt(seat);
    // A result of -1 means nobody was on the list, and lastGuestId keeps its value. That matters
    // when diaoJinbi repeats the lookup for a guest already removed here.
    if (guest >= 0) {
        lastGuestId = guest;
    }
    engine::Node* node = addCoinNode(engine::formatString(kSmallCoinNode, seat), seat, tag);
    if (node == nullptr) {
        return;
    }
    if (editor::Armature* coin = ActionManage::getInstance()->getJinbiArmature(seat)) {
        coin->setName(kSmallCoin);
        coin->setTag(tag);
        coin->setScale(1.0f);
        coin->setPosition(engine::Vec2(kCoinX, 0.0f));
        coin->setVisible(true);
        node->addChild(coin);
        coin->getAnimation()->play("djinbixiao");
        // The big coin drops once, when the first of the small coin's movements ends (its
        // flight loops and would drop it again every turn).
        coin->getAnimation()->setMovementEventCallFunc(
            [this](editor::Armature* armature, editor::MovementEventType type, const std::string&) {
                if (!isEnd(type)) {
                    return;
                }
                armature->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
                // The figure's tag is its seat; the bill is read typed, as a bill of 1000
                // or more overflows the packed tag.
                const int figure = armature->getTag();
                diaoJinbi(figure, seatPay[static_cast<size_t>(figure)], figure, figure);
            });
    }
    // CallFuncN passes on the node that runs the action, here the holder and not the armature
    // inside it.
    node->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f),
        engine::CallFuncN::create([this](engine::Node* n) { xiaofeiShouJinbi(n); }), nullptr));
}

// Flies the holder along a curve and then calls the given handler with it. Without the counter
// icon the target falls back to the world origin less the coin's offset, and the handler still
// runs.
void GameLayer::flyToCounter(engine::Node* coin, void (GameLayer::*arrived)(engine::Node*))
{
    const Widget* icon = seek("Image_jinbi_39");
    const engine::Node* panel = icon != nullptr ? icon->getParent() : nullptr;
    const engine::Vec2 counter = panel != nullptr ? panel->convertToWorldSpace(icon->getPosition()) : engine::Vec2::ZERO;
    engine::Node* parent = coin->getParent();
    const engine::Vec2 from = coin->convertToWorldSpace(engine::Vec2::ZERO);
    const engine::Vec2 target = counter - engine::Vec2(kCoinX, 0.0f);
    // The path is in the parent's space, like the node's position.
    const auto local = [parent](const engine::Vec2& world) {
        return parent != nullptr ? parent->convertToNodeSpace(world) : world;
    };
    engine::BezierConfig path;
    path.endPosition = local(target);
    path.controlPoint_1 = local(from);
    // This control point bends the path: with the start at (200, 300) and the counter at (600,
    // 700), the end is (520, 700) and this point is (600, 300), so the coin sets off sideways and
    // arrives going up.
    path.controlPoint_2 = local(engine::Vec2(counter.x, from.y));
    coin->runAction(engine::Sequence::create(engine::BezierTo::create(kFlightSeconds, path),
        engine::CallFuncN::create([this, arrived](engine::Node* n) { (this->*arrived)(n); }), nullptr));
}

// The holder flies even when the armature is not found; the arrival handler then removes it.
void GameLayer::xiaofeiShouJinbi(engine::Node* coin)
{
    if (auto* small = dynamic_cast<editor::Armature*>(coin->getChildByName(kSmallCoin))) {
        small->getAnimation()->play("djinbixiao_fei");
    }
    flyToCounter(coin, &GameLayer::xiaofeiShouJinbiJieShu);
}

void GameLayer::pulseCoinLabel()
{
    if (Widget* label = seek("AtlasLabel_jinbi_")) {
        // ScaleTo works towards an absolute scale, so overlapping pulses still end at 1.0 and the
        // label does not grow.
        label->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.2f),
            engine::ScaleTo::create(0.2f, 1.0f), nullptr));
    }
}

void GameLayer::xiaofeiShouJinbiJieShu(engine::Node* coin)
{
    playSound("jinbi", false);
    auto* small = dynamic_cast<editor::Armature*>(coin->getChildByName(kSmallCoin));
    if (small == nullptr) {
        coin->removeFromParentAndCleanup(true);
        return;
    }
    small->getAnimation()->play("dxiushoujinbi");
    // This replaces the listener set in xiaofei_fei, which must have fired during the short wait
    // and the flight for the big coin to drop.
    small->getAnimation()->setMovementEventCallFunc(
        [this, coin](editor::Armature* armature, editor::MovementEventType type, const std::string&) {
            if (!isEnd(type)) {
                return;
            }
            // Taken off before the coins are added, as a second LOOP_COMPLETE would add them
            // again.
            armature->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
            // The tag is still the one from xiaofei_fei, the figure's seat, and it picks the
            // amount in seatXiaofei.
            const int seat = armature->getTag();
            if (validSeat(seat)) {
                coins += seatXiaofei[static_cast<size_t>(seat)];
            }
            refresh();
            if (RootLayer* root = RootLayer::get()) {
                root->refreshZuanshi();
            }
            pulseCoinLabel();
            armature->removeFromParent();
            coin->removeFromParentAndCleanup(true);
        });
}

// Serves both a leaving guest and the small coin of xiaofei_fei. The guest counts as satisfied and
// the figure fades out even when no coin node can be made.
void GameLayer::diaoJinbi(int seat, int pay, int, int tag)
{
    if (!validSeat(seat)) {
        engine::log("GameLayer: a coin for seat %d refused", seat);
        return;
    }
    setShown(engine::formatString("Image_23_%d_2", seat), false);
    const int guest = removeGuestAt(seat);
    if (guest >= 0) {
        lastGuestId = guest;
    }
    satisfied += 1;
    engine::Node* node = addCoinNode(engine::formatString(kBigCoinNode, seat), seat, tag);
    if (node != nullptr) {
        // Seat and pay travel in one tag that shouJinbiJieShu splits again: seat 2 with a pay of
        // 58 gives 2000058. The pay must lie between 0 and 999999, or it would change the seat.
        node->setTag(seat * 1000000 + pay);
        if (editor::Armature* coin = ActionManage::getInstance()->getJinbiArmature2(seat)) {
            // A listener still attached to this armature would otherwise answer the drop movement
            // started below.
            coin->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
            coin->setName(kBigCoin);
            // Seat 2 gives 20123. shouJinbiJieShu later overwrites this with the holder's tag.
            coin->setTag(seat * 10000 + kBigCoinTagBase);
            coin->setScale(1.0f);
            coin->setPosition(engine::Vec2(kCoinX, 0.0f));
            coin->setVisible(true);
            node->addChild(coin);
            coin->getAnimation()->play("djinbi");
        }
        // The picture may be loaded as part of a sprite sheet; if the frame cache does not know
        // it, it is read as a single file.
        const bool framed =
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(kCoinTargetPicture) != nullptr;
        engine::ui::ImageView* target = engine::ui::ImageView::create(kCoinTargetPicture,
            framed ? Widget::TextureResType::SPRITE_FRAME : Widget::TextureResType::LOCAL_FILE);
        target->setName(kCoinTarget);
        // Zero opacity hides the image, but it still takes touches and so gives the coin its touch
        // area.
        target->setOpacity(0);
        target->setPosition(engine::Vec2(kCoinX, 0.0f));
        target->setTouchEnabled(true);
        target->addTouchEventListener(
            [this](engine::Ref* sender, Widget::TouchEventType type) { jinbiCallBack(sender, type); });
        node->addChild(target);
        engine::CallFuncN* collect = engine::CallFuncN::create([this](engine::Node* n) { shouJinbi(n); });
        // In these three cases the coin is collected without waiting for a tap. Otherwise the
        // delay runs on the holder, so removing the holder with cleanup ends the delay too.
        if (timeUp == 1.0f || yiboState > 0 || instantCollect) {
            node->runAction(collect);
        } else {
            node->runAction(engine::Sequence::create(engine::DelayTime::create(kCollectDelay), collect, nullptr));
        }
    }
    // Comes after addCoinNode, which needs the figure's position. The figure removes itself once
    // the half-second fade is over.
    if (engine::Node* figure = guestFigure(*this, tag)) {
        figure->runAction(engine::Sequence::create(engine::FadeOut::create(0.5f), engine::RemoveSelf::create(), nullptr));
    }
}

void GameLayer::jinbiCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    idleTime = 0.0f;
    idleTicks = 0;
    if (type != Widget::TouchEventType::ENDED) {
        return;
    }
    // hideHint is enough here, since the idle ticks that cancelHint would reset were cleared
    // above.
    if (hintStep >= 1) {
        hideHint();
    }
    auto* target = dynamic_cast<Widget*>(sender);
    if (target == nullptr || target->getName() != kCoinTarget || target->getParent() == nullptr) {
        return;
    }
    playSound("shijinbi", false);
    // The holder bounces for 0.2 s before shouJinbi is called. More taps in that time queue more
    // calls, of which the touch flag lets the first one through.
    target->getParent()->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 0.85f),
        engine::ScaleTo::create(0.1f, 1.0f), engine::CallFuncN::create([this](engine::Node* n) { shouJinbi(n); }),
        nullptr));
}

void GameLayer::shouJinbi(engine::Node* coin)
{
    auto* target = dynamic_cast<Widget*>(coin->getChildByName(kCoinTarget));
    // Already on its way: the tap and the 6 s delay each ask once.
    if (target == nullptr || !target->isTouchEnabled()) {
        return;
    }
    // Cleared before the flight starts, so a later request stops at the test above and the pay is
    // booked once.
    target->setTouchEnabled(false);
    flyToCounter(coin, &GameLayer::shouJinbiJieShu);
}

// The seat is reset and the pay booked when the collecting movement ends, not on arrival. Until
// then the seat keeps the values of the guest who left.
void GameLayer::shouJinbiJieShu(engine::Node* coin)
{
    playSound("jinbi", false);
    const int tag = coin->getTag();
    // The listener below outlives this call, so it holds its own copy of settle, which in turn
    // holds a copy of the tag.
    const auto settle = [this, coin, tag](editor::Armature* armature) {
        // From 2000058 the division gives seat 2, and the remainder taken below gives the pay of
        // 58.
        const int seat = tag / 1000000;
        if (validSeat(seat)) {
            const size_t s = static_cast<size_t>(seat);
            seatBusy[s] = 0;
            seatState[s] = 0;
            seatWaited[s] = 0.0f;
            seatPatience[s] = 0;
        }
        coins += tag % 1000000;
        refresh();
        if (RootLayer* root = RootLayer::get()) {
            root->refreshZuanshi();
        }
        pulseCoinLabel();
        if (armature != nullptr) {
            armature->removeFromParent();
        }
        coin->removeFromParentAndCleanup(true);
    };
    auto* big = dynamic_cast<editor::Armature*>(coin->getChildByName(kBigCoin));
    if (big == nullptr) {
        // Without an armature there is no movement to wait for, so the seat and the pay are
        // settled at once.
        settle(nullptr);
        return;
    }
    big->setTag(tag);
    big->getAnimation()->play("dxiushoujinbi");
    big->getAnimation()->setMovementEventCallFunc(
        [settle](editor::Armature* armature, editor::MovementEventType type, const std::string&) {
            if (!isEnd(type)) {
                return;
            }
            armature->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
            settle(armature);
        });
}

// The figure's tag is its seat, so the one number selects the pay, the place of the coin and the
// figure to fade out.
void GameLayer::gukeLikai(engine::Node* figure)
{
    const int tag = figure->getTag();
    if (!validSeat(tag)) {
        engine::log("GameLayer: a leaving guest with tag %d has no seat", tag);
        return;
    }
    diaoJinbi(tag, seatPay[static_cast<size_t>(tag)], tag, tag);
}

// Redraws the display from the counters, so a changed counter shows at the next call. The
// satisfied count raised in diaoJinbi, for example, can appear when the coin is booked.
void GameLayer::refresh()
{
    setText("AtlasLabel_jinbi_", std::to_string(coins));
    if (levelData.goalKind == 1 && coins >= levelData.tiaojian_jinbi) {
        setShown("Image_mbdctp_1", true);
    }
    // A top mark of 0 or less gives 0 percent instead of a division by zero. With pingjia3 at 600,
    // 150 coins give 25, and 900 coins give 150, which is capped at 100 below.
    const float percent = levelData.pingjia3 > 0 ? static_cast<float>(coins) * 100.0f / levelData.pingjia3 : 0.0f;
    setPercent("ProgressBar_", std::min(percent, 100.0f));
    for (int mark = 0; mark < 3; ++mark) {
        // The mark must be passed, not just reached: with a mark of 100, 100 coins leave the star
        // as it is and 101 turn it. starShown is set first, so later calls do not start the
        // movement again.
        if (starShown[static_cast<size_t>(mark)] == 0 && coins > starMark[static_cast<size_t>(mark)]) {
            starShown[static_cast<size_t>(mark)] = 1;
            turnStarGold(mark);
        }
    }
    setText("AtlasLabel_manyi", std::to_string(satisfied));
    setText("AtlasLabel_bumanyi", std::to_string(unsatisfied));
    if (Widget* angry = seek("AtlasLabel_bumanyi")) {
        // With a limit of 3, two unsatisfied guests show green and three show red.
        angry->setColor(
            unsatisfied < levelData.tiaojian_chaping ? engine::Color3B(0, 255, 0) : engine::Color3B(255, 0, 0));
    }
}

// Marks count from 0, the star pictures from Image_gkx_01. A chest movement plays at the star's
// place, and the gold picture is set when that movement ends.
void GameLayer::turnStarGold(int mark)
{
    Widget* place = seek(engine::formatString("Image_gkx_0%d", mark + 1));
    editor::Armature* chest = ActionManage::getInstance()->getBaoxiangArmature(mark);
    if (place == nullptr || place->getParent() == nullptr || chest == nullptr) {
        return;
    }
    // Each mark's chest has a name of its own: the clock's warning owns the pool's name.
    chest->setName(engine::formatString("%s_%d", kStarChest, mark + 1));
    // The listener captures no mark and reads the star's number back from this tag.
    chest->setTag(mark + 1);
    // The chest joins the star's own parent, so the star's position can be used without
    // conversion.
    chest->setPosition(place->getPosition());
    place->getParent()->addChild(chest);
    chest->getAnimation()->play("jdx01");
    chest->getAnimation()->setMovementEventCallFunc(
        [this](editor::Armature* armature, editor::MovementEventType type, const std::string&) {
            if (!isEnd(type)) {
                return;
            }
            armature->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
            setPicture(engine::formatString("Image_gkx_0%d", armature->getTag()), kGoldStar);
            armature->removeFromParent();
        });
}
