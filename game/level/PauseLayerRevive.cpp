// The pause menu's second chances for diamonds: the restock of a food material that ran
// out (panel 19) and the revive of a level whose time ran out (panel 15). Too few
// diamonds open the shortfall pop-up and change nothing.
#include <string>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/Sequence.h"
#include "game/level/GameLayer.h"
#include "game/core/PlayerBatch.h"
#include "game/core/RootLayer.h"
#include "game/level/PauseLayer.h"
#include "game/core/Sound.h"
#include "game/net/TongjiFunctions.h"
#include "game/player/UserData.h"

namespace {

using engine::formatString;
using engine::ui::Widget;

// The shortfall pop-up's diamond page.
const int kShortfallKind = 2;
// The tag lets code look the effect up among the marker's siblings, since it is added to the
// marker's parent and not to this layer.
const int kRestockEffectTag = 123;
const int kRestockEffectZ = 5;
const float kRestockEffectScale = 0.7f;
// The closing sign starts this far above its resting place and covers the distance in
// kSignSeconds: 200 units in 0.8 seconds, or 250 units a second.
const float kSignDrop = 200.0f;
const float kSignSeconds = 0.8f;

} // namespace

// Both purchases ask this before they charge. A balance equal to the price is enough, so 10
// diamonds pay a price of 10. Without a game scene the pop-up is skipped, but the answer is still
// true and the caller still stops.
bool PauseLayer::shortOfDiamonds(int price) const
{
    if (UserData::getInstance()->getZuanshi() >= price) {
        return false;
    }
    if (gameScene != nullptr) {
        gameScene->showShouChongLiBao(kShortfallKind, true, 0);
    }
    return true;
}

// The index is kept because pressRestock reads it later; this call sells nothing. The zero in the
// picture name is fixed text and not padding, so material 4 shows "shouji/sj04.png" and 12 would
// show "shouji/sj012.png".
void PauseLayer::setBuChong(int shicai)
{
    buChongShicai = shicai;
    Widget* picture = seek("Image_shicai_tupian");
    setShown(picture, true);
    setPicture(picture, formatString("shouji/sj0%d.png", shicai));
    setText(seek("AtlasLabel_shicai_num"), std::to_string(kRestockUnits));
}

void PauseLayer::pressRestock()
{
    UserData* player = UserData::getInstance();
    if (shortOfDiamonds(kRestockPrice)) {
        return;
    }
    const std::vector<cailiaoData>& stock = player->getCailiaoList();
    const int id = buChongShicai;
    // The index is checked before the batch runs, so an unknown material costs no diamonds. With 8
    // entries in the list, 0 to 7 pass, while 8 and -1 are refused.
    if (id < 0 || static_cast<size_t>(id) >= stock.size()) {
        engine::log("PauseLayer: no food material %d to restock; nothing is sold", id);
        return;
    }
    // Price and goods go through one batch, so they are reported as a single success or failure.
    // On failure the method ends here: no event is counted, the play layer keeps its figures and
    // the menu stays open.
    if (!PlayerBatch::run("the restock", [player, id] {
            player->addZuanshi(-kRestockPrice);
            player->addShicai(id, kRestockUnits);
        })) {
        return;
    }
    tongjiEvent("shengjicishu", word("tongjicgbcsccishu").c_str());
    if (gameLayer != nullptr) {
        if (auto* count = gameLayer->getWidgetByName(formatString("AtlasLabel_220_%d", id))) {
            setText(count, std::to_string(stock[static_cast<size_t>(id)].num));
        }
        gameLayer->updateShiCai(id);
        Widget* marker = gameLayer->getWidgetByName(formatString("Image_shicaizd_0%d", id));
        // The effect becomes a sibling of the marker and takes over its position, which is only
        // meaningful in the same parent's coordinates. For that reason no effect is created when
        // the marker has no parent.
        editor::Armature* effect = marker != nullptr && marker->getParent() != nullptr ? editor::Armature::create("dqita")
                                                                                      : nullptr;
        if (effect != nullptr) {
            effect->setPosition(marker->getPosition());
            effect->setTag(kRestockEffectTag);
            effect->setScale(kRestockEffectScale);
            marker->getParent()->addChild(effect, kRestockEffectZ);
            // The listener is set before the movement starts, so its end cannot be missed.
            // Handling both end events removes the effect after its first pass, whether the
            // movement stops or loops.
            effect->getAnimation()->setMovementEventCallFunc(
                [](editor::Armature* armature, editor::MovementEventType type, const std::string&) {
                    if (type == editor::MovementEventType::COMPLETE
                        || type == editor::MovementEventType::LOOP_COMPLETE) {
                        // Clearing the listener first keeps a further movement event from asking
                        // for a second removal.
                        armature->getAnimation()->setMovementEventCallFunc(
                            editor::ArmatureAnimation::MovementListener());
                        armature->removeFromParent();
                    }
                });
            effect->getAnimation()->play("shicaibm", -1, -1);
        }
    }
    if (gameScene != nullptr) {
        gameScene->refreshZuanshi();
        gameScene->pauseGameLayer(false);
    }
    hideMenu();
}

// The five numbers are only stored here, for declineRevive to hand to the result screen. Their
// order is a contract with that method, which reads them by index: the level id must stay at index
// 3.
void PauseLayer::setFuHuo(int coins, int satisfied, int unsatisfied, int levelId, int goalKind)
{
    stopMusic();
    playSound("fuhuo", false);
    fuHuoValues = {coins, satisfied, unsatisfied, levelId, goalKind};
    // Beside the diamond stands what reviving costs, the figure the offer's text names.
    setText(seek("AtlasLabel_15_zuanshi"), std::to_string(kRevivePrice));
}

void PauseLayer::pressRevive()
{
    UserData* player = UserData::getInstance();
    if (shortOfDiamonds(kRevivePrice)) {
        return;
    }
    // Paid first: a price the store drops buys nothing.
    if (!PlayerBatch::run("the revive", [player] { player->addZuanshi(-kRevivePrice); })) {
        return;
    }
    // The stop has to come before the two starts below, or it would silence them as well.
    stopAllSounds();
    playSound("fuhuohou", false);
    playMusic("beijing.mp3", true);
    hideMenu();
    if (gameScene != nullptr) {
        gameScene->continueGame();
    }
    if (gameScene != nullptr) {
        gameScene->refreshZuanshi();
    }
    player->setShibaiTishi(false);
    if (gameLayer != nullptr) {
        gameLayer->spawnInterval = 0.0f; // the next guest comes at once
    }
}

void PauseLayer::declineRevive()
{
    stopAllSounds();
    playSound("dayang", false);
    hideMenu();
    // The copy goes into the closure below, which runs only after the sign has dropped. It
    // captures no pointer to this layer, so it does not depend on the layer's fields at that time.
    const std::array<int, 5> values = fuHuoValues;
    Widget* sign = gameLayer != nullptr ? gameLayer->getWidgetByName("Image_dayang") : nullptr;
    Widget* counter = gameLayer != nullptr ? gameLayer->getWidgetByName("Panel_huoguo") : nullptr;
    RootLayer* root = gameScene;
    // This is the common end of both paths: called directly when there is no sign, or by the
    // sequence once the sign is down. Without a root the result is not shown, but the counter's
    // touches are still switched off again.
    auto lose = [root, counter, values] {
        if (root != nullptr) {
            // The stars the level already has: its chest may be earned.
            const int stars = UserData::getInstance()->getGuankaXing(values[3]);
            root->showGameOverLose(stars, values[0], values[1], values[2], values[3], values[4]);
        }
        if (counter != nullptr) {
            counter->setTouchEnabled(false);
        }
    };
    if (sign == nullptr) {
        engine::log("PauseLayer: no closing sign on the play layer; the result opens at once");
        lose();
        return;
    }
    // The resting place is read before the sign is lifted, because the move has to end there. A
    // sign resting at y 300 jumps to 500 and drops back to 300.
    const engine::Vec2 target = sign->getPosition();
    sign->stopAllActions();
    sign->setVisible(true);
    sign->setPosition(target + engine::Vec2(0.0f, kSignDrop));
    if (counter != nullptr) {
        // Swallows the counter's touches while the sign drops.
        counter->setTouchEnabled(true);
    }
    sign->runAction(
        engine::Sequence::create(engine::MoveTo::create(kSignSeconds, target), engine::CallFunc::create(lose)));
}
