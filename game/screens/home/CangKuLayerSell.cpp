// The storehouse's sell panel: quantity, price, the sale and its flying coins.
#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/widgets/Widget.h"
#include "engine/editor-data/Armature.h"
#include "game/core/ActionManage.h"
#include "game/screens/home/CangKuLayer.h"
#include "engine/core/StringUtils.h"
#include "game/core/PlayerBatch.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

using engine::ui::Widget;
using Cells = CangKuCells;

// Opens the sell panel for one item, lets the player change the quantity, and turns the goods into
// coins. showChushou puts the item, a quantity of 1 and the unit price into members;
// chushouCallBack changes the quantity or calls sell, which works from those same members. So
// showChushou has to run before a button of the panel means anything. Goods and coins change
// inside one PlayerBatch, and sell closes the panel only when that batch was stored and something
// was really sold.
const char* const kScreen = "CangKuLayer";

// Takes the middle of the widget's own content box and converts it to world space. A missing
// widget gives the default Vec2, so the coin flight still receives two points.
engine::Vec2 worldCentre(const Widget* widget)
{
    if (widget == nullptr) {
        return engine::Vec2();
    }
    const engine::Size size = widget->getContentSize();
    return widget->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
}

} // namespace

// Materials, props and decorations share one id range, so the kind is found by testing thresholds
// from the highest down: kFirstDecoration first, then kFirstProp, and what remains is a material.
// Swapping the tests would send decorations into the prop branch.
void CangKuLayer::showChushou(int itemId)
{
    Widget* sale = widget("Panel_chushou");
    if (sale == nullptr) {
        return;
    }
    saleItem = itemId;
    saleQuantity = 1;
    unitPrice = Cells::itemPrice(itemId);
    const int stock = Cells::itemStock(itemId);
    Widget* counted = ScreenLayout::find(sale, "Panel_48", kScreen);
    Widget* decoration = ScreenLayout::find(sale, "Image_zhuangshi", kScreen);
    // Both halves are hidden first because the panel is reused: the half shown for the previous
    // item would otherwise stay beside the new one.
    Cells::show(counted, false);
    Cells::show(decoration, false);
    sale->setVisible(true);
    Cells::setText(ScreenLayout::find(sale, "Label_csmz02", kScreen), Cells::itemName(itemId));
    Widget* picture = Cells::child(counted, "Image_sctu01", kScreen);
    if (itemId >= Cells::kFirstDecoration) {
        if (decoration == nullptr) {
            return;
        }
        decoration->setVisible(true);
        decoration->setTag(itemId);
        Cells::fillDecoration(decoration, itemId);
        Cells::setText(Cells::child(decoration, "Label_zsmz01", kScreen), Cells::itemName(itemId));
        Widget* time = Cells::child(decoration, "Label_zssx01", kScreen);
        // The cast drops a fraction, so 0.8 left becomes 0 and the time label is hidden. The clamp
        // below keeps a negative remainder out of the time formatter.
        const int left = static_cast<int>(UserData::getInstance()->getZhuangshiShengyu(itemId));
        Cells::setText(time, GameTools::getTimeString(std::max(left, 0)));
        Cells::show(time, left > 0);
    } else if (itemId >= Cells::kFirstProp) {
        const SXml* props = SXmlManage::getInstance()->getXml("xml/daojubiao.xml");
        Cells::loadPicture(picture, props != nullptr ? props->getCString(itemId - Cells::kFirstProp, "tubiao", "") : "", true);
        Cells::show(counted, true);
    } else {
        Cells::loadPicture(picture, engine::formatString("shouji/sj0%d.png", itemId), false);
        Cells::show(counted, true);
    }
    Cells::setText(Cells::child(counted, "Label_scsz01", kScreen), std::to_string(stock));
    Cells::setText(ScreenLayout::find(sale, "AtlasLabel_cssm01", kScreen), std::to_string(saleQuantity));
    Cells::setText(ScreenLayout::find(sale, "AtlasLabel_cshd01", kScreen), SXml::priceText(unitPrice));
}

void CangKuLayer::chushouCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    const auto* button = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || button == nullptr) {
        return;
    }
    playClickSound();
    const std::string& name = button->getName();
    if (name == "Button_guanbi") {
        Cells::show(widget("Panel_chushou"), false);
    } else if (name == "Button_csj01") {
        // The quantity stops at 1 going down; the plus button stops at the stock. With a stock of
        // 3 the presses give 2, 3, 3.
        saleQuantity = saleQuantity > 1 ? saleQuantity - 1 : 1;
        showSaleAmount();
    } else if (name == "Button_csja01") {
        // The stock is asked for on each press rather than kept from the opening of the panel, so
        // the ceiling follows changes made meanwhile.
        if (saleQuantity < Cells::itemStock(saleItem)) {
            ++saleQuantity;
        }
        showSaleAmount();
    } else if (name == "Button_shcs03") {
        sell();
    }
}

void CangKuLayer::showSaleAmount()
{
    Widget* sale = widget("Panel_chushou");
    Cells::setText(ScreenLayout::find(sale, "AtlasLabel_cssm01", kScreen), std::to_string(saleQuantity));
    // Widened before the multiplication: 50000 coins times 50000 pieces is 2500000000, which no
    // longer fits a 32-bit int.
    const long long amount = static_cast<long long>(unitPrice) * saleQuantity;
    Cells::setText(ScreenLayout::find(sale, "AtlasLabel_cshd01", kScreen),
        unitPrice != SXml::kNoPrice ? std::to_string(amount) : std::string());
}

void CangKuLayer::sell()
{
    // Checked before the batch starts, since the kNoPrice marker would otherwise be multiplied
    // into the payment as if it were an amount.
    if (unitPrice == SXml::kNoPrice) {
        engine::log("%s: item %d has no price; it is not bought from the player", kScreen, saleItem);
        return;
    }
    // Filled in by the batch through the reference capture. It stays 0 on the early returns there,
    // which is how the code after the batch tells a refused sale from a completed one.
    int sold = 0;
    // The goods and their coins are stored together.
    const bool stored = PlayerBatch::run("the sale", [this, &sold] {
        UserData* player = UserData::getInstance();
        if (saleItem >= Cells::kFirstDecoration) {
            // A start time of exactly 0 marks a decoration the player does not own.
            if (player->getZhuangshiKaishi(saleItem) == 0.0f) {
                engine::log("%s: decoration %d is not owned; nothing sold", kScreen, saleItem);
                return;
            }
            // A sold decoration leaves its slot: the slot would name one the player has not.
            const SXml* table = SXmlManage::getInstance()->getXml(Cells::kDecorationTable);
            // Slot 0 stands for no slot, also when the table is missing. The slot is emptied only
            // if it holds this very decoration, so another one placed there stays.
            const int slot = table != nullptr ? table->getInt(saleItem, "type", 0) : 0;
            if (slot > 0 && player->getZhuangshiZhuangtai(slot) == saleItem) {
                player->setZhuangshiZhuangtai(slot, 0);
            }
            player->setZhuangshiShijian(saleItem, -player->getZhuangshi(saleItem).secs);
            // A decoration is sold whole: the payment below is one unit price whatever
            // saleQuantity says.
            sold = 1;
            initZhuangshi();
            if (RootLayer* root = RootLayer::get()) {
                root->refreshZhuangxiu();
            }
        } else {
            // The stock may have changed since the panel opened: never sell more than there is.
            sold = std::min(saleQuantity, Cells::itemStock(saleItem));
            if (sold < 1) {
                engine::log("%s: item %d is out of stock; nothing sold", kScreen, saleItem);
                return;
            }
            if (saleItem >= Cells::kFirstProp) {
                player->addDaoju(saleItem - Cells::kFirstProp, -sold);
                initDaoju();
            } else {
                player->addShicai(saleItem, -sold);
                initShicai();
            }
        }
        // The product is made in 64 bits and capped at INT32_MAX before the cast, so a huge sale
        // cannot wrap to a negative payment.
        const long long pay = std::min<long long>(static_cast<long long>(unitPrice) * sold, INT32_MAX);
        player->addJinbi(static_cast<int>(pay));
    });
    if (!stored) {
        // The lists and the room show the stock as stored again.
        initDaoju();
        initShicai();
        initZhuangshi();
        if (RootLayer* root = RootLayer::get()) {
            root->refreshZhuangxiu();
        }
    }
    // Both tests are needed: a batch can be stored although nothing was sold in it. In either case
    // the panel stays open and no coins fly.
    if (!stored || sold < 1) {
        return;
    }
    Widget* sale = widget("Panel_chushou");
    Cells::show(sale, false);
    ActionManage::getInstance()->feijinbi(this, worldCentre(ScreenLayout::find(sale, "Image_sjjb01", kScreen)),
        worldCentre(widget("Image_jbtp01")));
    if (RootLayer* root = RootLayer::get()) {
        root->showPrompt(Cells::word("chushoucg").c_str(), this, RootLayer::kPromptSeconds);
    }
}
