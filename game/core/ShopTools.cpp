/*
 * Gives shop screens their purchase test, allowance bookkeeping and small widget helpers, holding
 * no state of its own: allowances live in the settings, money in UserData and prices in the prop
 * table. canBuy only tests, so paying and calling useAllowance afterwards are left to the caller.
 * The widget helpers accept null, which lets a screen run on when its layout lacks a part.
 */
#include "game/core/ShopTools.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/core/ScreenLayout.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/player/UserData.h"

std::string ShopTools::allowanceKey(int propId)
{
    return "djgmsxid_" + std::to_string(propId);
}

int ShopTools::allowance(int propId)
{
    return GameTools::getIntForKey(allowanceKey(propId).c_str(), 0);
}

void ShopTools::useAllowance(int propId, int count)
{
    // Reads, lowers and writes back: with 3 left, a count of 5 stores 0 and not -2.
    GameTools::setIntForKey(allowanceKey(propId).c_str(), std::max(0, allowance(propId) - count));
}

std::string ShopTools::allowanceText(int propId)
{
    const int left = allowance(propId);
    return left < 1 ? GameTools::word("goumaicishudashangxian") : GameTools::fillIn(GameTools::word("jinrigoumaicishu"), std::to_string(left));
}

int ShopTools::propPrice(int propId)
{
    const SXml* props = SXmlManage::getInstance()->getXml(kPropTable);
    if (props == nullptr) {
        engine::log("ShopTools: \"%s\" cannot be read; prop %d is not sold", kPropTable, propId);
        return SXml::kNoPrice;
    }
    return props->getPrice(propId, "price");
}

bool ShopTools::canBuy(int price, int propId, engine::Node* parent)
{
    // The price is compared as given, so a caller must sort out propPrice's -1 for an unsold prop
    // before asking.
    if (UserData::getInstance()->getZuanshi() < price) {
        // Without a root layer the offer is not shown, but the purchase is still refused.
        if (RootLayer* root = RootLayer::get()) {
            root->showShouChongLiBao(2, true, 0);
        }
        return false;
    }
    if (allowance(propId) <= 0) {
        prompt("goumaicishudashangxian", parent);
        return false;
    }
    return true;
}

void ShopTools::prompt(const char* key, engine::Node* parent)
{
    if (RootLayer* root = RootLayer::get()) {
        root->showPrompt(GameTools::word(key).c_str(), parent, RootLayer::kPromptSeconds);
    }
}

void ShopTools::bind(engine::ui::Widget* widget, const Handler& handler)
{
    if (widget != nullptr) {
        // Touches are switched on along with the listener, so a widget whose layout left them off
        // responds too.
        widget->addTouchEventListener(handler);
        widget->setTouchEnabled(true);
    }
}

void ShopTools::show(engine::ui::Widget* widget, bool shown)
{
    if (widget != nullptr) {
        widget->setVisible(shown);
    }
}

void ShopTools::setText(engine::ui::Widget* widget, const std::string& text)
{
    // Casts across to the text interface of the same object; null, or a widget that carries no
    // text, falls through without effect.
    if (auto* label = dynamic_cast<engine::LabelProtocol*>(widget)) {
        if (label->getString() != text) {
            label->setString(text);
        }
        // Runs for unchanged text as well, so a text that came with the layout is also fitted to
        // its tile.
        ScreenLayout::keepOnTile(widget);
    }
}

engine::ui::Widget* ShopTools::child(engine::ui::Widget* root, const std::string& name)
{
    return root != nullptr ? engine::ui::WidgetSeek::findByName(root, name) : nullptr;
}

void ShopTools::showWallet(engine::ui::Widget* root)
{
    const UserData* player = UserData::getInstance();
    setText(child(root, "AtlasLabel_wjzssz01"), std::to_string(player->getZuanshi()));
    setText(child(root, "AtlasLabel_jinbi"), std::to_string(player->getJinbi()));
}

engine::ui::Widget* ShopTools::endedOn(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    // Null stands both for another touch phase and for a sender that is no widget, so a handler
    // needs just one test.
    if (type != engine::ui::Widget::TouchEventType::ENDED) {
        return nullptr;
    }
    auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
    if (widget != nullptr) {
        engine::log("savlen: %s ENDED", widget->getName().c_str());
    }
    return widget;
}
