/*
 * Fills the pack shop from two tables and carries a purchase from tap to booked price. init binds
 * the layout and has fillPack fill a widget per pack; the buy button's tag carries the row through
 * menuCallBack to buy, which checks it and sends the request. onBuyResponse changes the balance
 * only after the server confirms. The scheduled updateZuanshi then brings the new balance to the
 * label, so the reply handler does not touch it.
 */
#include "game/screens/shop/ChaoZhiTaoCan.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/PlayerBatch.h"
#include "game/core/PaidButton.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/RootLayer.h"
#include "game/core/JiangliTip.h"
#include "game/net/NetManage.h"
#include "game/net/NetReply.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

const char* const kScreen = "ChaoZhiTaoCan";
const char* const kPackTable = "xml/chaozhitaocan.xml";
const char* const kGiftTable = "xml/libaobiao.xml";
const int kShortageKind = 2;
const float kPromptSeconds = 2.0f;

// Gives 0 for a missing table as well as a missing cell, so callers cannot tell the two apart.
int packCell(int row, const char* column)
{
    const SXml* table = SXmlManage::getInstance()->getXml(kPackTable);
    return table != nullptr ? table->getInt(row, column, 0) : 0;
}

// A pack's diamond price; SXml::kNoPrice, logged, when the table gives none.
int packPrice(int row)
{
    const SXml* table = SXmlManage::getInstance()->getXml(kPackTable);
    return table != nullptr ? table->getPrice(row, "price") : SXml::kNoPrice;
}

std::string giftCell(int id, const char* column)
{
    const SXml* table = SXmlManage::getInstance()->getXml(kGiftTable);
    return table != nullptr ? table->getCString(id, column, "") : "";
}

} // namespace

ChaoZhiTaoCan* ChaoZhiTaoCan::create()
{
    return engine::createAutoreleased<ChaoZhiTaoCan>();
}

bool ChaoZhiTaoCan::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    if (engine::ui::Widget* close = widget("Button_guanbi")) {
        close->setTouchEnabled(true);
        close->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { menuCallBack(sender, type); });
    }
    JiangliTip::bindHide(widget("Panel_cktik01"));
    schedule(static_cast<engine::SEL_SCHEDULE>(&ChaoZhiTaoCan::updateZuanshi));
    // Fills the balance at once instead of leaving the layout's own text until the first scheduled
    // call.
    updateZuanshi(0.0f);
    initTaoCan();
    return true;
}

void ChaoZhiTaoCan::initTaoCan()
{
    engine::ui::Widget* list = widget("ScrollView_cztc05");
    // Rows count from 1 and match the widget names, Image_mrc01 for row 1. The fixed 0 in the
    // pattern suits single digits only: row 10 would look for Image_mrc010.
    for (int row = 1; row <= kPacks; ++row) {
        if (engine::ui::Widget* pack = widgetIn(list, engine::formatString("Image_mrc0%d", row).c_str())) {
            fillPack(pack, row);
        }
    }
}

void ChaoZhiTaoCan::fillPack(engine::ui::Widget* pack, int row)
{
    // wuping links the two tables: it is the row id in the gift table that supplies name and
    // content, and buy sends the same value as pid.
    const int wuping = packCell(row, "wuping");
    const int price = packPrice(row);
    if (engine::ui::Widget* button = widgetIn(pack, "Button_tcgm01")) {
        // A pack the table cannot price is shown but not sold.
        button->setVisible(price != SXml::kNoPrice);
        // The tag counts from 0 and menuCallBack adds the 1 back: row 2 is stored as tag 1 and
        // reaches buy as 2. Change both together.
        button->setTag(row - 1);
        button->setTouchEnabled(true);
        PaidButton::guard(button);
        button->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { menuCallBack(sender, type); });
    }
    JiangliTip::setText(widgetIn(pack, "AtlasLabel_sz02"), SXml::priceText(price));
    JiangliTip::setText(engine::ui::WidgetSeek::findByName(pack, "Label_tcmc"), giftCell(wuping, "name"));
    const std::vector<JiangliTip::Item> items = JiangliTip::items(giftCell(wuping, "content"));
    // The layout ends this loop, not the item list, so that spare slots are visited and hidden.
    // With 3 items and 4 slots, k = 1 to 3 are filled, 4 is hidden and 5 is not found. The slots
    // must be numbered without a gap, since the first missing name stops the loop. With 5 items
    // and 4 slots, the fifth is only logged.
    for (size_t k = 1;; ++k) {
        engine::ui::Widget* slot = engine::ui::WidgetSeek::findByName(pack, engine::formatString("Image_qdg0%zu", k));
        if (slot == nullptr) {
            if (k <= items.size()) {
                engine::log("%s: pack %d has %zu items, the layout room for %zu", kScreen, row, items.size(), k - 1);
            }
            return;
        }
        // An empty slot would show an item the pack does not hold.
        slot->setVisible(k <= items.size());
        if (k > items.size()) {
            continue;
        }
        placeSlot(pack, slot, k, items.size());
        const JiangliTip::Item& item = items[k - 1];
        slot->setTouchEnabled(true);
        slot->setTag(item.id);
        slot->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { itemCallBack(sender, type); });
        if (auto* picture = dynamic_cast<engine::ui::ImageView*>(widgetIn(slot, "Image_hdc01"))) {
            picture->loadTexture(engine::formatString("richong/hds%d.png", item.id));
        }
        JiangliTip::setText(widgetIn(slot, "AtlasLabel_hdcs01"), engine::formatString(":%d", item.count));
    }
}

float ChaoZhiTaoCan::homeX(engine::ui::Widget* slot)
{
    // try_emplace keeps the first x stored for a slot and ignores later ones, so a slot that has
    // since been centred still gives its layout position.
    return _slotHomeX.try_emplace(slot, slot->getPositionX()).first->second;
}

void ChaoZhiTaoCan::placeSlot(engine::ui::Widget* pack, engine::ui::Widget* slot, size_t k, size_t count)
{
    // Starting from the home x rather than the current one keeps repeated fills from drifting, and
    // puts a slot back when it is no longer alone in its row.
    float x = homeX(slot);
    // The slots stand two a row; a last item alone in its row stands in the row's
    // middle rather than leaving an empty slot beside it.
    if (k == count && k % 2 == 1) {
        const std::string next = engine::formatString("Image_qdg0%zu", k + 1);
        if (engine::ui::Widget* beside = engine::ui::WidgetSeek::findByName(pack, next)) {
            x = (x + homeX(beside)) / 2.0f;
        }
    }
    slot->setPositionX(x);
}

void ChaoZhiTaoCan::updateZuanshi(float)
{
    JiangliTip::setText(widget("AtlasLabel_wjzssz01"), std::to_string(UserData::getInstance()->getZuanshi()));
}

void ChaoZhiTaoCan::menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    auto* button = dynamic_cast<engine::ui::Widget*>(sender);
    if (type != engine::ui::Widget::TouchEventType::ENDED || button == nullptr) {
        return;
    }
    playClickSound();
    engine::log("savlen: %s ENDED", button->getName().c_str());
    if (button->getName() == "Button_guanbi") {
        // Removal waits for the end of the frame because this code is still running inside a
        // listener of the layer's own button.
        FrameEndRemoval::schedule(this);
    } else if (button->getName() == "Button_tcgm01") {
        buy(button->getTag() + 1);
    }
}

// Checks run from row to price to connection to balance, and the request goes out only when all of
// them pass. Nothing is deducted here.
void ChaoZhiTaoCan::buy(int row)
{
    if (row < 1 || row > kPacks) {
        engine::log("%s: purchase of pack %d refused: no such pack", kScreen, row);
        return;
    }
    const int price = packPrice(row);
    // Must come before the balance comparison: kNoPrice is a marker, not an amount to compare.
    if (price == SXml::kNoPrice) {
        engine::log("%s: pack %d has no price; it is not sold", kScreen, row);
        return;
    }
    if (!NetManage::getInstance()->canAskServer("ChaoZhiTaoCan: a pack")) {
        return;
    }
    // Recorded before the balance check, so getLastPrice also reports a pack the player could not
    // afford.
    _lastPrice = price;
    // A balance equal to the price is enough: at price 100, a player with 100 goes on and one with
    // 99 gets the gift offer instead.
    if (price > UserData::getInstance()->getZuanshi()) {
        if (RootLayer* root = RootLayer::get()) {
            root->showShouChongLiBao(kShortageKind, true, 0);
        }
        return;
    }
    const std::string params = engine::formatString("pid=%d", packCell(row, "wuping"));
    // The reply takes the price of the pack it answers, whatever was tapped since.
    NetManage::getInstance()->sendMessageID(kPath, params.c_str(),
        _liveness.guard(
            [this, price](NetState state, engine::__String* reply) { onBuyResponse(state, reply, price); }));
}

// Status 0 prompts a failure and status 1 books the purchase; other values, like an unreadable
// reply, change nothing.
void ChaoZhiTaoCan::onBuyResponse(NetState state, engine::__String* reply, int price)
{
    if (state != NetState::Success) {
        return;
    }
    const NetReply answer(kPath, reply);
    int status = 0;
    if (!answer.status(status)) {
        return;
    }
    RootLayer* root = RootLayer::get();
    if (status == 0) {
        if (root != nullptr) {
            root->showPrompt(JiangliTip::word("lingqushibai").c_str(), this, kPromptSeconds);
        }
    } else if (status == 1) {
        // The pack comes by mail; the price is checked in as stored.
        isEmailFlag = true;
        const ReplyObject booked = answer.first();
        // booked is captured by reference, so the batch has to run this lambda before the function
        // returns.
        const bool stored = PlayerBatch::run("the value pack", [price, &booked] {
            // The price the server booked joins the base too; an older server books none.
            if (!UserData::getInstance()->takeBooked(booked)) {
                // Runs only when takeBooked declines, otherwise the price would be charged twice.
                // For a price of 60, a balance of 500 becomes 440.
                UserData::getInstance()->addZuanshi(-price);
            }
        });
        // Success is announced only if the batch reports its changes stored.
        if (stored && root != nullptr) {
            root->showPrompt(JiangliTip::word("lingquchenggong").c_str(), this, kPromptSeconds);
        }
    }
}

void ChaoZhiTaoCan::itemCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    // Touch types are passed on unfiltered, unlike in menuCallBack, so iconTouched sees presses as
    // well as releases.
    JiangliTip::iconTouched(widget("Panel_cktik01"), sender, type, kScreen);
}

engine::ui::Widget* ChaoZhiTaoCan::widget(const char* name) const
{
    return ScreenLayout::find(_root, name, kScreen);
}

// Searches below one widget. The packs repeat child names such as Button_tcgm01, so a search from
// _root could not tell one pack's button from another's.
engine::ui::Widget* ChaoZhiTaoCan::widgetIn(engine::ui::Widget* under, const char* name) const
{
    return ScreenLayout::find(under, name, kScreen);
}
