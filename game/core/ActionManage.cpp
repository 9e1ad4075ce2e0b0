/*
 * Keeps pools of ready-made armatures and lends them out by index. initArmatures loads the
 * armature files and fills the pools, and the get and add methods hand out single armatures. An
 * armature counts as in use while it has a parent, and removing it from that parent makes it
 * available again. feijinbi sends the free coins of the first coin pool flying, each with its own
 * random path, and each coin detaches itself when its collect movement ends.
 */
#include "game/core/ActionManage.h"

#include <iterator>

#include "engine/core/Log.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/EaseIn.h"
#include "engine/scene/EaseOut.h"
#include "engine/scene/MoveBy.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Spawn.h"
#include "game/base/GameRandom.h"
#include "game/core/Sound.h"

namespace {

const int kCoins = ActionManage::kFlightCoins;
const int kPlain = 3;
const int kChests = 3;
const int kFigures = 4;

const char* const kEffects = "dqita";
const char* const kChest = "dbaoxiang";
const char* const kFigure = "rwdongzuo";
const char* const kCoinFlying = "djinbi_fei";
const char* const kCoinCollected = "dxiushoujinbi";
const char* const kCoinName = "armature_feijinbi";
const char* const kArmatureFiles[] = {
    "animation/dqita.ExportJson", "animation/dbaoxiang.ExportJson", "animation/rwdongzuo.ExportJson"};

const float kShrinkDelay = 0.3f;
const float kShrinkSeconds = 0.3f;
const float kShrunkScale = 0.5f;

// Tenths of a second: base plus one of `choices` steps.
float tenths(int draw, int choices, int base)
{
    // With 3 choices and base 5, a draw of 7 gives (1 + 5) / 10 = 0.6 seconds; the possible
    // results are 0.5, 0.6 and 0.7.
    return static_cast<float>(draw % choices + base) / 10.0f;
}

bool isEnd(editor::MovementEventType type)
{
    // A finished loop counts too, so a looping movement ends after one pass.
    return type == editor::MovementEventType::COMPLETE || type == editor::MovementEventType::LOOP_COMPLETE;
}

} // namespace

std::vector<std::string> ActionManage::armatureFiles()
{
    return std::vector<std::string>(std::begin(kArmatureFiles), std::end(kArmatureFiles));
}

void ActionManage::initArmatures()
{
    // Emptied first, so that a second call refills the pools and does not lengthen them.
    for (Pool* pool : {&_jinbi, &_jinbi2, &_qita, &_baoxiang, &_renwu}) {
        pool->clear();
    }
    // The pools' own armature files: no screen has to have loaded them first.
    editor::ArmatureDataManager* armatures = editor::ArmatureDataManager::getInstance();
    for (const char* file : kArmatureFiles) {
        armatures->addArmatureFileInfo(file);
    }
    append(_jinbi, kEffects, kCoins, kCoinFlying, kCoinName);
    append(_jinbi2, kEffects, kCoins, kCoinFlying, kCoinName);
    append(_qita, kEffects, kPlain);
    append(_baoxiang, kChest, kChests);
    // Index 0 of this pool is a dqita armature; the rwdongzuo figures follow at 1 to 4.
    append(_renwu, kEffects, 1);
    append(_renwu, kFigure, kFigures);
}

void ActionManage::append(Pool& pool, const char* armatureName, int count, const char* movement, const char* name)
{
    for (int i = 0; i < count; ++i) {
        editor::Armature* armature = editor::Armature::create(armatureName);
        if (armature == nullptr) {
            engine::log("effects: armature \"%s\" could not be made; the pool stays short", armatureName);
            return;
        }
        // The coin pools ask for a movement and a name; the other pools pass neither and get their
        // armatures as created.
        if (movement != nullptr) {
            armature->getAnimation()->play(movement);
        }
        if (name != nullptr) {
            armature->setName(name);
        }
        pool.pushBack(armature);
    }
}

editor::Armature* ActionManage::lend(const Pool& pool, const char* poolName, int index)
{
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= pool.size()) {
        engine::log("effects: the %s pool has no armature %d", poolName, index);
        return nullptr;
    }
    editor::Armature* armature = pool.at(static_cast<size_t>(index));
    // The loan starts only when the caller adds the armature to a parent; until then the same
    // index can be handed out again.
    if (armature->getParent() != nullptr) {
        engine::log("effects: %s armature %d is still in use; it is not lent twice", poolName, index);
        return nullptr;
    }
    return armature;
}

editor::Armature* ActionManage::lendTo(const Pool& pool, const char* poolName, engine::Node* parent,
    const engine::Vec2& position, int index)
{
    if (parent == nullptr) {
        engine::log("effects: %s armature %d not lent: no parent given", poolName, index);
        return nullptr;
    }
    editor::Armature* armature = lend(pool, poolName, index);
    if (armature != nullptr) {
        // A finished coin flight or an earlier borrower may have left another scale.
        armature->setScale(1.0f);
        armature->setPosition(position);
        parent->addChild(armature);
    }
    return armature;
}

editor::Armature* ActionManage::getJinbiArmature(int index)
{
    return lend(_jinbi, "coin", index);
}

editor::Armature* ActionManage::getJinbiArmature2(int index)
{
    return lend(_jinbi2, "second coin", index);
}

editor::Armature* ActionManage::getBaoxiangArmature(int index)
{
    return lend(_baoxiang, "chest", index);
}

editor::Armature* ActionManage::getRenwuArmature(int index)
{
    return lend(_renwu, "figure", index);
}

editor::Armature* ActionManage::addJinbiArmature(engine::Node* parent, const engine::Vec2& position, int index)
{
    // Takes from the pool that feijinbi uses, so a coin lent here sits out the flights until it is
    // removed from its parent.
    return lendTo(_jinbi, "coin", parent, position, index);
}

editor::Armature* ActionManage::addQitaArmature(engine::Node* parent, const engine::Vec2& position, int index)
{
    return lendTo(_qita, "plain", parent, position, index);
}

void ActionManage::feijinbi(engine::Node* parent, engine::Vec2 from, engine::Vec2 to)
{
    if (parent == nullptr) {
        engine::log("effects: flying coins need a parent; none fly");
        return;
    }
    // Uses whatever coins are free: a call during another flight sends fewer, or none. The sound
    // is started once per coin that flies.
    for (size_t k = 0; k < _jinbi.size(); ++k) {
        editor::Armature* coin = _jinbi.at(k);
        // Still flying from an earlier call: adding it again would take it off that flight.
        if (coin->getParent() != nullptr) {
            continue;
        }
        playSound("jinbi", false);
        flyCoin(coin, parent, from, to);
    }
}

void ActionManage::flyCoin(editor::Armature* coin, engine::Node* parent, const engine::Vec2& from,
    const engine::Vec2& to)
{
    // Returns the coin to full size, since it may have been used before.
    coin->setScale(1.0f);
    coin->setPosition(from);
    parent->addChild(coin);
    editor::ArmatureAnimation* animation = coin->getAnimation();
    animation->play(kCoinFlying);
    coin->setVisible(true);
    // Drops the listener left by the last flight; it would otherwise remove the coin as soon as
    // the flying movement reported an end.
    animation->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
    // Runs on arrival: the coin goes back to full size, plays its collect movement and leaves its
    // parent when that ends, which frees it for the next flight. The coin itself runs this action,
    // so the captured pointer is valid here.
    engine::CallFunc* collect = engine::CallFunc::create([coin] {
        coin->setScale(1.0f);
        coin->getAnimation()->play(kCoinCollected);
        coin->getAnimation()->setMovementEventCallFunc(
            [](editor::Armature* armature, editor::MovementEventType type, const std::string&) {
                if (isEnd(type)) {
                    armature->removeFromParent();
                }
            });
    });
    coin->runAction(coinFlight(from, to, collect));
}

engine::Sequence* ActionManage::coinFlight(const engine::Vec2& from, const engine::Vec2& to,
    engine::FiniteTimeAction* arrived)
{
    // Both offsets run from -100 to 99. The six draws are separate statements so that their order
    // is fixed and a fixed seed repeats the same flight.
    const int dx = gameRand() % 200 - 100;
    const int dy = gameRand() % 200 - 100;
    const float burstSeconds = tenths(gameRand(), 3, 5);
    const float dropSeconds = tenths(gameRand(), 3, 2);
    // One of 0.5, 0.6, 0.7 or 0.8 seconds.
    const float flightSeconds = tenths(gameRand(), 4, 5);
    const int drop = gameRand() % 20;

    const engine::Vec2 burstPoint(from.x + static_cast<float>(dx), from.y + static_cast<float>(dy));
    // First leg: the coin leaves the start for a random point around it.
    engine::FiniteTimeAction* burst =
        engine::EaseOut::create(engine::MoveTo::create(burstSeconds, burstPoint), burstSeconds);
    // Second leg: a short drop of 0 to 19 units straight down.
    engine::FiniteTimeAction* fall = engine::MoveBy::create(dropSeconds, engine::Vec2(0.0f, -static_cast<float>(drop)));
    // Third leg: the move to the target runs together with a shrink to half size. The shrink ends
    // after 0.3 + 0.3 = 0.6 seconds, so a 0.5 second move still makes this leg last 0.6.
    engine::FiniteTimeAction* flight =
        engine::Spawn::create(engine::EaseIn::create(engine::MoveTo::create(flightSeconds, to), flightSeconds),
            engine::Sequence::create(engine::DelayTime::create(kShrinkDelay),
                engine::ScaleTo::create(kShrinkSeconds, kShrunkScale), nullptr),
            nullptr);
    // The arrival action comes last, so collecting starts only after move and shrink are both
    // done.
    return engine::Sequence::create(burst, fall, flight, arrived, nullptr);
}
