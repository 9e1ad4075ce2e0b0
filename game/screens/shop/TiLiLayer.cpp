/*
 * Lets the player use two sizes of stamina item and buy the large one for diamonds. init binds the
 * buttons and fixes the price on show; after that taps go through menuCallBack, which changes the
 * player's data in batches. update runs every frame and redraws the wallet, the stamina, the
 * countdown and the allowance, so the purchase and use methods refresh only the item counts
 * themselves.
 */
#include "game/screens/shop/TiLiLayer.h"

#include <string>

#include "engine/core/Color3B.h"
#include "engine/core/Log.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/RemoveSelf.h"
#include "engine/scene/Sequence.h"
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

const char* const kScreen = "TiLiLayer";
const char* const kSmallPanel = "Image_tljm01";
const char* const kLargePanel = "Image_tljm02";
// Both panels use this name and the next one, so they are looked up inside a panel and not from
// the root.
const char* const kPicture = "Image_tltp01";
const char* const kCount = "AtlasLabel_tlsl01";
const engine::Color3B kLive(255, 255, 255);
const engine::Color3B kGrey(100, 100, 100);

} // namespace

TiLiLayer* TiLiLayer::create()
{
    return engine::createAutoreleased<TiLiLayer>();
}

bool TiLiLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    const auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        menuCallBack(sender, type);
    };
    for (const char* name : {"Button_tljx01", "Button_guanbi"}) {
        ShopTools::bind(ScreenLayout::find(_root, name, kScreen), handler);
    }
    engine::ui::Widget* small = ScreenLayout::find(_root, kSmallPanel, kScreen);
    engine::ui::Widget* large = ScreenLayout::find(_root, kLargePanel, kScreen);
    for (const char* name : {"Button_mfhd01", "Button_tlsyx"}) {
        ShopTools::bind(ShopTools::child(small, name), handler);
    }
    for (const char* name : {"Button_tlgm01", "Button_tlsyd"}) {
        ShopTools::bind(ShopTools::child(large, name), handler);
    }
    // The potion costs diamonds.
    PaidButton::guard(ShopTools::child(large, "Button_tlgm01"));
    showCount(kSmallPanel, kSmallItem);
    showCount(kLargePanel, kLargeItem);
    // Also sets _largePrice, which buyLarge needs before it will sell anything.
    showLargePrice(large);
    GameTools::swallowTouches(this);
    scheduleUpdate();
    // Fills the labels before the first frame is drawn.
    update(0.0f);
    return true;
}

void TiLiLayer::menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    engine::ui::Widget* button = ShopTools::endedOn(sender, type);
    if (button == nullptr) {
        return;
    }
    playClickSound();
    const std::string& name = button->getName();
    if (name == "Button_tljx01" || name == "Button_guanbi") {
        leave();
    } else if (name == "Button_mfhd01") {
        // The mail box opens over this pop-up, which stays.
        if (RootLayer* root = RootLayer::get()) {
            root->showMail(nullptr, 2);
        }
    } else if (name == "Button_tlgm01") {
        buyLarge();
    } else if (name == "Button_tlsyx") {
        useItem(kSmallPanel, kSmallItem, kSmallStamina);
    } else if (name == "Button_tlsyd") {
        useItem(kLargePanel, kLargeItem, kLargeStamina);
    }
}

void TiLiLayer::leave()
{
    // The removal is only scheduled, so the rest of this method still runs on a live object.
    FrameEndRemoval::schedule(this);
    RootLayer* root = RootLayer::get();
    if (root == nullptr) {
        return;
    }
    // Opened from the level start: its panel shows again.
    if (root->isPauseLayerShown()) {
        root->showGuankaInfo(UserData::getInstance()->getDangqianGuanka());
    }
}

void TiLiLayer::showLargePrice(engine::ui::Widget* large)
{
    // Read once per opening. buyLarge charges this stored value, so the player pays the price on
    // the label.
    _largePrice = ShopTools::propPrice(kLargeItem);
    const bool sold = _largePrice > 0;
    ShopTools::setText(ShopTools::child(large, "Label_tl_price"), sold ? std::to_string(_largePrice) : std::string());
    for (const char* name : {"Label_tl_price", "Image_tl_price_zs", "Button_tlgm01"}) {
        // A price of 0 or less hides the label, the diamond picture and the button together.
        ShopTools::show(ShopTools::child(large, name), sold);
    }
}

void TiLiLayer::buyLarge()
{
    // Repeats the check behind the hidden button, because subtracting a negative price would add
    // diamonds.
    if (_largePrice <= 0) {
        engine::log("%s: the large item has no price; not sold", kScreen);
        return;
    }
    // Comes before the batch, so a refused purchase changes nothing.
    if (!ShopTools::canBuy(_largePrice, kLargeItem, this)) {
        return;
    }
    UserData* player = UserData::getInstance();
    // The potion, its price and the day's allowance are stored together.
    if (!PlayerBatch::run("the potion's purchase", [this, player] {
            player->addDaoju(kLargeItem, 1);
            player->addZuanshi(-_largePrice);
            ShopTools::useAllowance(kLargeItem, 1);
        })) {
        // A failed batch skips both the success message and the new count.
        return;
    }
    ShopTools::prompt("goumaichenggong", this);
    showCount(kLargePanel, kLargeItem);
}

void TiLiLayer::useItem(const char* panel, int item, int stamina)
{
    UserData* player = UserData::getInstance();
    // Asked before the item is taken, so a full player loses nothing. One point short of full is
    // enough to use a whole item.
    if (player->getTili() >= UserData::kMaxTili) {
        ShopTools::prompt("tiliyiman", nullptr);
        return;
    }
    if (player->getDaoju(item) <= 0) {
        return;
    }
    // Taking the item and adding the stamina form one batch, so neither is stored without the
    // other.
    if (!PlayerBatch::run("the potion", [player, item, stamina] {
            player->addDaoju(item, -1);
            player->addTili(stamina);
        })) {
        return;
    }
    showCount(panel, item);
    // Purely for show: the stamina has been added by now, and flyFrom may give up without harm.
    flyFrom(ShopTools::child(ScreenLayout::find(_root, panel, kScreen), kPicture));
}

void TiLiLayer::flyFrom(engine::ui::Widget* picture)
{
    engine::ui::Widget* target = ScreenLayout::find(_root, "Image_113", kScreen);
    // The parents are needed too, since each position is relative to its own parent.
    if (picture == nullptr || target == nullptr || picture->getParent() == nullptr || target->getParent() == nullptr) {
        return;
    }
    // A copy flies, so the panel keeps its picture in place.
    engine::ui::Widget* flight = picture->clone();
    if (flight == nullptr) {
        return;
    }
    // The two widgets may have different parents, so both points go through world space into this
    // layer's. With an unscaled parent at (100, 200) in this layer, a picture at (50, 40) starts
    // at (150, 240).
    const engine::Vec2 from = convertToNodeSpace(picture->getParent()->convertToWorldSpace(picture->getPosition()));
    const engine::Vec2 to = convertToNodeSpace(target->getParent()->convertToWorldSpace(target->getPosition()));
    flight->setPosition(from);
    addChild(flight, kFlightZ);
    // RemoveSelf comes last in the sequence, so the copy is gone once it arrives.
    flight->runAction(
        engine::Sequence::create(engine::MoveTo::create(kFlightSeconds, to), engine::RemoveSelf::create(), nullptr));
}

void TiLiLayer::showCount(const char* panel, int item)
{
    ShopTools::setText(ShopTools::child(ScreenLayout::find(_root, panel, kScreen), kCount),
        std::to_string(UserData::getInstance()->getDaoju(item)));
}

void TiLiLayer::update(float)
{
    const UserData* player = UserData::getInstance();
    ShopTools::showWallet(_root);
    ShopTools::setText(ShopTools::child(_root, "AtlasLabel_tidqzi"), std::to_string(player->getTili()) + ":30");
    if (engine::ui::Widget* go = ShopTools::child(_root, "Button_tljx01")) {
        // Exactly kMinTili is not enough; the button needs more than that. Colour and touch change
        // together, so a grey button does not respond.
        const bool live = player->getTili() > kMinTili;
        go->setColor(live ? kLive : kGrey);
        go->setEnabled(live);
    }
    updateCountdown();
    ShopTools::setText(ShopTools::child(_root, "Label_tlgmcs01"), ShopTools::allowanceText(kLargeItem));
}

void TiLiLayer::updateCountdown()
{
    engine::ui::Widget* label = ShopTools::child(_root, "Label_tlhfsj01");
    const int missing = UserData::kMaxTili - UserData::getInstance()->getTili();
    // Leaving here keeps the calculation below to cases with at least one point missing.
    if (missing <= 0) {
        ShopTools::setText(label, GameTools::word("tiliyiman"));
        return;
    }
    const RootLayer* root = RootLayer::get();
    // The label keeps its last text while the timer is not running.
    if (root == nullptr || root->getStaminaRunning() != 1) {
        return;
    }
    // Seconds already spent on the point now recovering.
    const int counted = root->getStaminaSeconds() % RootLayer::kStaminaPeriod;
    // Time until full, not until the next point. With three points missing, a period of 300
    // seconds and 130 counted, it is 900 - 130 = 770. The counted part is less than one period, so
    // the result stays above 0.
    const int left = missing * RootLayer::kStaminaPeriod - counted;
    ShopTools::setText(label, GameTools::fillIn(GameTools::word("huifutili"), GameTools::getTimeString(left)));
}
