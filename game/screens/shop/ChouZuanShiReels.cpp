// The draw itself: the prize, the five reels and the count-up that shows it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/scene/CallFuncN.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/widgets/TextAtlas.h"
#include "game/screens/shop/ChouZuanShi.h"
#include "game/core/ScreenLayout.h"
#include "game/core/ShopTools.h"
#include "game/core/Sound.h"
#include "game/data/SXml.h"
#include "game/player/UserData.h"

namespace {

// Equals kWaiting.y minus kShown.y, 207 - 65, so with one label in the shown place the other waits
// one gap above it. Change the three together.
const float kLabelGap = 142.0f;
const float kDropLimit = -75.0f;
const float kTopY = 207.0f;
const engine::Vec2 kShown(38.0f, 65.0f);
const engine::Vec2 kWaiting(38.0f, 207.0f);
const float kSpeedStep = 0.3f;
const float kSettleSeconds = 0.2f;
const float kCountSeconds = 1.0f;
const float kBumpScale = 1.5f;

int digitOf(const engine::ui::TextAtlas* label)
{
    return label != nullptr ? std::atoi(label->getString().c_str()) : 0;
}

void setDigit(engine::ui::TextAtlas* label, int digit)
{
    if (label != nullptr) {
        label->setString(engine::formatString("%d", digit));
    }
}

} // namespace

// Takes decimal places from the ten-thousands down, so a small prize gets leading zeros: 888 gives
// 0, 0, 8, 8, 8. The sign is dropped, and of a longer number just the last five digits remain.
std::array<int, ChouZuanShi::kReels> ChouZuanShi::reelDigits(int prize)
{
    const int p = std::abs(prize);
    return {p / 10000 % 10, p / 1000 % 10, p / 100 % 10, p / 10 % 10, p % 10};
}

// _prize must be set before this runs. resetNum() clears the targets, so it has to come before
// they are filled in; it leaves turnLimit alone.
void ChouZuanShi::choujiang()
{
    _lampMode = kSpinning;
    resetNum();
    const std::array<int, kReels> digits = reelDigits(_prize);
    for (int i = 0; i < kReels; ++i) {
        _reels[static_cast<size_t>(i)].target = digits[static_cast<size_t>(i)];
    }
    playSound("laohu", false);
    schedule(static_cast<engine::SEL_SCHEDULE>(&ChouZuanShi::zhuangdong));
}

void ChouZuanShi::resetNum()
{
    for (MyNumStruct& reel : _reels) {
        reel.stopped = false;
        reel.speed = 1.0f;
        reel.turns = 0;
        reel.target = 0;
    }
    _spinTimer = 0.0f;
    _countTimer = 0.0f;
}

void ChouZuanShi::zhuangdong(float dt)
{
    _spinTimer += dt;
    for (int i = 0; i < kReels; ++i) {
        // Reel 5 starts first (after 0.2 s), reel 1 last (after 1 s).
        if (static_cast<float>(i + 1) * _spinTimer < 1.0f) {
            continue;
        }
        MyNumStruct& reel = _reels[static_cast<size_t>(i)];
        // Speed is distance per call, not scaled by dt. From 1.0 it climbs to 1.3, 1.6 and so on
        // while turns are left, then falls by the same step; the reel stops once it is no longer
        // positive.
        reel.speed += reel.turns < reel.turnLimit ? kSpeedStep : -kSpeedStep;
        engine::ui::TextAtlas* a = reel.first;
        engine::ui::TextAtlas* b = reel.second;
        if (a == nullptr || b == nullptr) {
            reel.stopped = true;
            if (i == 0) {
                onReelStopped(nullptr);
            }
            continue;
        }
        if (reel.speed > 0.0f) {
            engine::ui::TextAtlas* lower = a->getPositionY() <= b->getPositionY() ? a : b;
            engine::ui::TextAtlas* upper = lower == a ? b : a;
            lower->setPositionY(lower->getPositionY() - reel.speed);
            // Placing the upper label from the lower one repairs the gap after a wrap: a label
            // that overshot to -90 goes to 207 while its partner is at 52, and the next call sets
            // it 142 above again.
            upper->setPosition(engine::Vec2(lower->getPositionX(), lower->getPositionY() + kLabelGap));
        } else if (!reel.stopped) {
            // Later calls still arrive with a speed below zero; this flag keeps the settling moves
            // from starting again.
            reel.stopped = true;
            a->setTag(i);
            a->runAction(engine::Sequence::create(engine::MoveTo::create(kSettleSeconds, kShown),
                engine::CallFuncN::create([this](engine::Node* label) { onReelStopped(label); }), nullptr));
            // From below, b would glide across the shown place, so there it jumps instead. Either
            // way it ends on 0: b steps by two and must start even, or it would never reach 0 and
            // the next draw would count no turns.
            if (b->getPositionY() > a->getPositionY()) {
                b->runAction(engine::Sequence::create(engine::MoveTo::create(kSettleSeconds, kWaiting),
                    engine::CallFuncN::create([](engine::Node* label) {
                        setDigit(dynamic_cast<engine::ui::TextAtlas*>(label), 0);
                    }),
                    nullptr));
            } else {
                b->setPosition(kWaiting);
                setDigit(b, 0);
            }
        }
        if (a->getPositionY() <= kDropLimit) {
            // The two labels share the digits, so each steps over its partner's: 0 becomes 2, and
            // 8 becomes 0.
            setDigit(a, (digitOf(a) + 2) % 10);
            a->setPositionY(kTopY);
        }
        if (b->getPositionY() <= kDropLimit) {
            const int digit = (digitOf(b) + 2) % 10;
            setDigit(b, digit);
            b->setPositionY(kTopY);
            if (digit == 0) {
                // A turn counts when b comes round to 0. With turnLimit 2, the second turn starts
                // the slowing and the third finds before == 2 and writes the target, for example 7
                // on a and 8 on b.
                const int before = reel.turns++;
                if (before == reel.turnLimit) {
                    setDigit(a, reel.target % 10);
                    setDigit(b, (reel.target + 1) % 10);
                }
            }
        }
    }
}

void ChouZuanShi::onReelStopped(engine::Node* label)
{
    // Reel 1 starts last and turns longest: its stop ends the draw.
    if (label != nullptr && label->getTag() != 0) {
        return;
    }
    _lampMode = kIdle;
    setButtonsLive(true);
    ShopTools::show(_hint, UserData::getInstance()->chouzuanshiNum < kDraws);
    playSound("baoxiang", false);
    if (engine::ui::Widget* counter = ScreenLayout::find(_root, "AtlasLabel_wjzssz01", "ChouZuanShi")) {
        counter->runAction(engine::Sequence::create(engine::ScaleTo::create(kSettleSeconds, kBumpScale),
            engine::CallFuncN::create([this](engine::Node*) {
                schedule(static_cast<engine::SEL_SCHEDULE>(&ChouZuanShi::zengjiaZuanshi));
            }),
            engine::DelayTime::create(kCountSeconds), engine::ScaleTo::create(kSettleSeconds, 1.0f), nullptr));
    } else {
        _shownBefore = -1;
        showDiamonds(UserData::getInstance()->getZuanshi());
    }
    refreshXiaohao();
    unschedule(static_cast<engine::SEL_SCHEDULE>(&ChouZuanShi::zhuangdong));
}

// The value grows with time: from 1000 with a prize of 888, half a second shows 1444. The last
// step shows the stored balance itself, and a _shownBefore of -1 goes there at once.
void ChouZuanShi::zengjiaZuanshi(float dt)
{
    _countTimer += dt;
    if (_countTimer <= kCountSeconds && _shownBefore >= 0) {
        showDiamonds(_shownBefore + static_cast<int>(std::trunc(_countTimer * static_cast<float>(_prize))));
        return;
    }
    _shownBefore = -1;
    showDiamonds(UserData::getInstance()->getZuanshi());
    unschedule(static_cast<engine::SEL_SCHEDULE>(&ChouZuanShi::zengjiaZuanshi));
}
