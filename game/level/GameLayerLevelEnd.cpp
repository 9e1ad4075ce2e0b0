// The end of a level: the win test, what a win gives (stored at once), the bonus coins,
// the closing sign and the result.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/scene/BezierTo.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/CallFuncN.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/Sequence.h"
#include "game/core/ActionManage.h"
#include "game/core/PlayerBatch.h"
#include "game/level/GameLayer.h"
#include "game/level/GameOverLayer.h"
#include "game/core/RootLayer.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

using engine::ui::Widget;

const int kBonusCoins = 5;
const int kBonusPerGuest = 100;
const char* const kPassedBanner = "donghua_guoguan";

// Where the widget stands, in world space.
engine::Vec2 worldOf(const Widget* widget)
{
    if (widget == nullptr) {
        return engine::Vec2::ZERO;
    }
    const engine::Node* parent = widget->getParent();
    return parent != nullptr ? parent->convertToWorldSpace(widget->getPosition()) : widget->getPosition();
}

} // namespace

bool GameLayer::isLevelWon(const LevelData& level, int coins, int satisfied, int unsatisfied)
{
    switch (level.goalKind) {
    case 1:
        return coins >= level.goalTarget;
    case 2:
        return satisfied >= level.goalTarget;
    case 3:
        return unsatisfied <= level.goalTarget;
    default:
        return true;
    }
}

bool GameLayer::cameClose(const LevelData& level, int coins, int satisfied, int unsatisfied)
{
    const long long target = std::max(level.goalTarget, 0);
    switch (level.goalKind) {
    case 1:
        return 10LL * coins >= 7LL * target;
    case 2:
        return 10LL * satisfied >= 7LL * target;
    case 3:
        return unsatisfied <= target + std::max(1LL, 3LL * target / 10);
    default:
        return true;
    }
}

int GameLayer::starsFor(const LevelData& level, int coins)
{
    if (coins >= level.pingjia3) {
        return 3;
    }
    return coins >= level.pingjia2 ? 2 : 1;
}

void GameLayer::endLevel()
{
    isPause = true;
    const bool won = isLevelWon(levelData, coins, satisfied, unsatisfied);
    engine::log("GameLayer: level %d %s: %d coins, %d satisfied, %d unsatisfied", levelData.guanka_id,
        won ? "won" : "lost", coins, satisfied, unsatisfied);
    if (!won) {
        if (RootLayer* root = RootLayer::get()) {
            root->showFuhuo(coins, satisfied, unsatisfied, levelData.guanka_id, levelData.goalKind);
        }
        return;
    }
    storeWin();
    scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&GameLayer::feiJinBi), 1.5f);
    playSound("guoguan", false);
    if (Widget* pot = seek("Panel_huoguo")) {
        pot->setTouchEnabled(true);
    }
    // A banner of an earlier win still showing goes first.
    while (engine::Node* old = getChildByName(kPassedBanner)) {
        old->removeFromParentAndCleanup(true);
    }
    if (editor::Armature* banner = editor::Armature::create("dqita")) {
        banner->setName(kPassedBanner);
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        banner->setPosition(engine::Vec2(window.width / 2.0f, window.height / 2.0f));
        addChild(banner);
        banner->getAnimation()->play("guoguan");
    }
}

void GameLayer::storeWin()
{
    endBonus = std::max(satisfied - unsatisfied, 0) * kBonusPerGuest;
    const int levelId = levelData.guanka_id;
    const int stars = starsFor(levelData, coins + endBonus);
    engine::log("GameLayer: level %d earns %d stars with %d coins", levelId, stars, coins + endBonus);
    UserData* player = UserData::getInstance();
    // Stars, unlock, stamina, coins, prop and the chest's prizes are stored together: a
    // player who quits here keeps the whole win or, should the process end halfway,
    // replays the level. A win the store drops is told, and memory goes back to the store.
    win = Win{player->getGuankaXing(levelId), stars, 2, {}, true};
    bool unlocked = false;
    win.stored = PlayerBatch::run("the won level", [&] {
        if (stars > win.oldStars) {
            player->setGuankaXing(levelId, stars);
        }
        // A win of the highest open level opens the next, whatever stars it held before (a
        // level counter that lags behind its stars must not keep the next level shut); the
        // last level stays the highest, so only its first win pays the first-clear reward.
        const int played = player->getDangqianGuanka();
        if (stars > 0 && played >= player->getGuankaTh() && (played < UserData::kMaxLevel || win.oldStars == 0)) {
            player->setGuankaTh(std::min(played + 1, UserData::kMaxLevel));
            win.staminaReward = 5;
            unlocked = true;
        }
        player->addTili(win.staminaReward);
        GameOverLayer::bank(coins, satisfied, unsatisfied);
        // The first three-star win opens the level's chest: its prizes are the win's too.
        if (stars == 3 && win.oldStars < 3) {
            win.chestPrizes = GameOverLayer::bankChest(levelId);
        }
    });
    if (!win.stored) {
        // The result shows what the store holds: the stars the level had, nothing earned.
        win = Win{win.oldStars, win.oldStars, 0, {}, false};
        unlocked = false;
    }
    if (RootLayer* root = RootLayer::get(); root != nullptr && unlocked) {
        root->refreshMenu();
    }
}

void GameLayer::feiJinBi(float)
{
    const Widget* happy = seek("Image_manyi_2");
    const Widget* counter = seek("Image_jinbi_39");
    const engine::Vec2 from = worldOf(happy);
    const engine::Vec2 to = worldOf(counter);
    // The coins dip 60 below the happy icon halfway to the counter; both icons are taken
    // in world space, as they sit in different panels of the HUD.
    engine::BezierConfig path;
    path.endPosition = convertToNodeSpace(to);
    path.controlPoint_1 = convertToNodeSpace(engine::Vec2((from.x + to.x) / 2.0f, from.y - 60.0f));
    path.controlPoint_2 = path.controlPoint_1;
    for (int i = 0; i < kBonusCoins; ++i) {
        editor::Armature* coin = ActionManage::getInstance()->addJinbiArmature(this, convertToNodeSpace(from), i);
        if (coin == nullptr) {
            // The landing still counts, so the closing sign comes down.
            runAction(engine::Sequence::create(engine::DelayTime::create((i + 1) * 0.1f + 1.0f),
                engine::CallFunc::create([this] { landBonusCoin(nullptr); }), nullptr));
            continue;
        }
        playSound("jinbi", false);
        coin->getAnimation()->play("djinbi_fei");
        coin->setVisible(true);
        coin->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
        coin->setTag(i + 1);
        coin->runAction(engine::Sequence::create(engine::DelayTime::create((i + 1) * 0.1f),
            engine::BezierTo::create(1.0f, path),
            engine::CallFuncN::create([this](engine::Node* n) { landBonusCoin(n); }),
            engine::CallFunc::create([] {}), nullptr));
    }
}

void GameLayer::landBonusCoin(engine::Node* node)
{
    if (auto* coin = dynamic_cast<editor::Armature*>(node)) {
        coin->setScale(1.0f);
        coin->getAnimation()->play("dxiushoujinbi");
        coin->getAnimation()->setMovementEventCallFunc(
            [](editor::Armature* armature, editor::MovementEventType type, const std::string&) {
                if (type == editor::MovementEventType::COMPLETE || type == editor::MovementEventType::LOOP_COMPLETE) {
                    armature->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
                    armature->removeFromParent();
                }
            });
    }
    coins += endBonus / kBonusCoins;
    refresh();
    landedCoins += 1;
    if (landedCoins >= kBonusCoins) {
        landedCoins = 0;
        scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&GameLayer::update_dayang), 1.0f);
    }
}

void GameLayer::update_dayang(float)
{
    while (engine::Node* banner = getChildByName(kPassedBanner)) {
        banner->removeFromParentAndCleanup(true);
    }
    Widget* sign = seek("Image_dayang");
    playSound("dayang", false);
    if (sign == nullptr) {
        showShengli();
        return;
    }
    sign->setVisible(true);
    engine::MoveTo* drop = engine::MoveTo::create(0.8f, sign->getPosition());
    sign->setPositionY(sign->getPositionY() + 200.0f);
    sign->runAction(
        engine::Sequence::create(drop, engine::CallFunc::create([this] { showShengli(); }), nullptr));
}

void GameLayer::showShengli()
{
    if (Widget* pot = seek("Panel_huoguo")) {
        pot->setTouchEnabled(false);
    }
    if (RootLayer* root = RootLayer::get()) {
        root->showGameOverWin(win.oldStars, win.stars, win.stored ? coins - endBonus : 0, win.stored ? satisfied : 0,
            win.stored ? unsatisfied : 0, levelData.guanka_id, win.staminaReward, win.chestPrizes);
    }
}
