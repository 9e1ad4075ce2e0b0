/*
 * Sells one fixed bundle of coins for diamonds and keeps its labels current while open. A finished
 * tap on the purchase button runs buy(), which checks the purchase, applies three changes to the
 * player in one batch and prompts success only if that batch went through. buy() does not touch
 * the labels; the scheduled updateLabels() picks the new values up.
 */
#include "game/screens/shop/JingBibuzu.h"

#include "game/core/PlayerBatch.h"
#include "game/core/PaidButton.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/core/ScreenLayout.h"
#include "game/core/ShopTools.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

const char* const kScreen = "JingBibuzu";

} // namespace

JingBibuzu* JingBibuzu::create()
{
    return engine::createAutoreleased<JingBibuzu>();
}

bool JingBibuzu::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    const auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        menuCallBack(sender, type);
    };
    for (const char* name : {"Button_guanbi01", "Button_bxlq01"}) {
        ShopTools::bind(ScreenLayout::find(_root, name, kScreen), handler);
    }
    // The coins cost diamonds.
    PaidButton::guard(ScreenLayout::find(_root, "Button_bxlq01", kScreen));
    ShopTools::setText(ScreenLayout::find(_root, "AtlasLabel_gmjbs01", kScreen), std::to_string(kCoins));
    GameTools::swallowTouches(this);
    // The direct call after this one fills the labels at once instead of leaving them until the
    // first scheduled run.
    schedule(static_cast<engine::SEL_SCHEDULE>(&JingBibuzu::updateLabels));
    updateLabels(0.0f);
    return true;
}

void JingBibuzu::menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    engine::ui::Widget* button = ShopTools::endedOn(sender, type);
    if (button == nullptr) {
        return;
    }
    playClickSound();
    if (button->getName() == "Button_guanbi01") {
        FrameEndRemoval::schedule(this);
    } else if (button->getName() == "Button_bxlq01") {
        buy();
    }
}

void JingBibuzu::buy()
{
    // Must come before the batch, which itself tests neither the price nor the allowance.
    if (!ShopTools::canBuy(kPrice, kCoinProp, this)) {
        return;
    }
    UserData* player = UserData::getInstance();
    // The coins, their price and the day's allowance are stored together.
    if (!PlayerBatch::run("the coin offer", [player] {
            // One purchase adds 20000 coins, adds -10 diamonds and uses up one unit of the day's
            // allowance; if run() reports failure, buy() ends without the success prompt.
            player->addJinbi(kCoins);
            player->addZuanshi(-kPrice);
            ShopTools::useAllowance(kCoinProp, 1);
        })) {
        return;
    }
    ShopTools::prompt("goumaichenggong", this);
}

void JingBibuzu::showTiShi()
{
    ShopTools::prompt("jinbibuzu", nullptr);
}

void JingBibuzu::updateLabels(float)
{
    ShopTools::setText(ShopTools::child(_root, "Label_jbgmcs01"), ShopTools::allowanceText(kCoinProp));
    ShopTools::showWallet(_root);
}
