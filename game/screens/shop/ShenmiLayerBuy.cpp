// The market's purchases: the checks before one is sent, the reply, and the flight of the
// bought goods to the storehouse.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/BezierTo.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/Hide.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/RemoveSelf.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Spawn.h"
#include "game/core/PlayerBatch.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/net/NetManage.h"
#include "game/net/NetReply.h"
#include "game/data/SXml.h"
#include "game/screens/shop/ShenmiLayer.h"
#include "game/core/ShopTools.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"
#include "game/base/GameRandom.h"

namespace {

using engine::ui::Widget;

const char* const kScreen = "ShenmiLayer";
// The prefix tells the server the page and the slot number follows: the third slot is sent as
// index=3 from the first page and index=s3 from the second.
const char* const kSlotKeys[ShenmiLayer::kPages] = {"index=", "index=s", "index=ss"};
// Word keys for the prompt on a locked page. The first entry is not reached, because pageOpen lets
// page 0 through.
const char* const kLockedWords[ShenmiLayer::kPages] = {"", "xuyaovip3yishang", "xuyaovip5yishang"};

} // namespace

bool ShenmiLayer::pageOpen(int page)
{
    if (page == 0) {
        return true;
    }
    const UserData* player = UserData::getInstance();
    // Levels 0 and 1 both read row 0, and level 4 reads row 3. The clamp comes before the cast, as
    // a negative number would turn into a huge size_t.
    const size_t row = static_cast<size_t>(std::max(player->vipLevel - 1, 0));
    if (row >= player->vipList.size()) {
        engine::log("%s: no VIP row %zu; page %d stays locked", kScreen, row, page + 1);
        return false;
    }
    const VIPData& vip = player->vipList[row];
    // Every page other than 1 is judged by viptq_8, and a privilege counts only when it is exactly
    // 1.
    return (page == 1 ? vip.viptq_7 : vip.viptq_8) == 1;
}

void ShenmiLayer::goumaiCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    Widget* button = ShopTools::endedOn(sender, type);
    if (button == nullptr) {
        return;
    }
    playClickSound();
    buy(button->getTag());
}

// Checks run from the page lock through the offer and its price to the connection and the purse.
// Nothing changes locally here; the goods are marked bought when the reply arrives.
void ShenmiLayer::buy(int slot)
{
    if (slot < 0 || slot >= kSlots) {
        return;
    }
    RootLayer* root = RootLayer::get();
    if (!pageOpen(_page)) {
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        if (root != nullptr) {
            root->showPrompt(this, engine::Vec2(window.width / 2.0f, window.height / 2.0f),
                GameTools::word(kLockedWords[_page]).c_str(), 0, RootLayer::kPromptSeconds);
        }
        return;
    }
    const marketSlot& goods = UserData::getInstance()->shenmiGoods[_page][slot];
    const SXml* offers = table(_page);
    if (goods.id == 0 || offers == nullptr) {
        return;
    }
    int jinbi = 0;
    int zuanshi = 0;
    if (!offerPrice(offers, goods.id, jinbi, zuanshi)) {
        return;
    }
    if (!NetManage::getInstance()->canAskServer("ShenmiLayer: a purchase")) {
        return;
    }
    // The reply takes both prices, so both are tested first.
    const UserData* player = UserData::getInstance();
    // A price equal to the purse passes. Coins are tested first, so a player short of both is told
    // about the coins.
    if (jinbi >= 1 && player->getJinbi() < jinbi) {
        if (root != nullptr) {
            root->showJinbiBuzu(true);
        }
        return;
    }
    if (zuanshi >= 1 && player->getZuanshi() < zuanshi) {
        if (root != nullptr) {
            root->showShouChongLiBao(2, true, 0);
        }
        return;
    }
    const std::string params = kSlotKeys[_page] + std::to_string(slot + 1);
    NetManage::getInstance()->sendMessageID(kBuyPath, params.c_str(),
        _liveness.guard([this](NetState state, engine::__String* text) { HttpResponseGoumai(state, text); }));
}

void ShenmiLayer::HttpResponseGoumai(NetState state, engine::__String* text)
{
    if (getParent() == nullptr || !isVisible()) {
        engine::log("%s: a purchase reply after the market closed is dropped", kScreen);
        return;
    }
    // No local change was made when the request was sent, so there is nothing to undo.
    if (state != NetState::Success) {
        return;
    }
    const NetReply reply(kBuyPath, text);
    const ReplyObject answer = reply.first();
    int status = 0;
    if (!answer.valid() || !answer.getInt("status", status)) {
        engine::log("%s: a purchase reply without a status is ignored", kScreen);
        return;
    }
    std::string message;
    answer.getString("message", message);
    // The reply counts from 1. A missing field becomes 0 - 1 = -1, which the range check below
    // rejects before the array is indexed.
    const int page = answer.intOr("type", 0) - 1;
    const int slot = answer.intOr("index", 0) - 1;
    // A purchase the store drops is not called bought: the player hears it is not saved.
    bool stored = true;
    // The range matters only for status 1; other statuses touch no slot and go straight to the
    // message.
    if (status == 1 && (page < 0 || page >= kPages || slot < 0 || slot >= kSlots)) {
        engine::log("%s: a purchase of page %d, slot %d does not exist; nothing changes", kScreen, page + 1, slot + 1);
    } else if (status == 1) {
        engine::log("%s: bought page %d slot %d", kScreen, page + 1, slot + 1);
        UserData* player = UserData::getInstance();
        marketSlot& goods = player->shenmiGoods[page][slot];
        // Set before the redraws below, which grey the box and disable its button from this mark.
        goods.isbuy = 1;
        // The server booked price and goods together: they are stored as it booked them.
        stored = PlayerBatch::storeBooked("the market's purchase", answer);
        const SXml* offers = table(page);
        const int kind = offers != nullptr ? offers->getInt(goods.id, "type", 0) : 0;
        // The local slot hides the method of the same name, hence this->.
        Widget* box = this->slot(page, slot);
        // The flight starts only for a stored purchase, and before the redraw, while the box still
        // shows the bought goods.
        if (stored && kind == 2) {
            fly(ShopTools::child(box, "Image_79"));
        } else if (stored && kind == 1) {
            fly(ShopTools::child(box, "Image_zstu01"));
        }
        // The player may have turned the page while the request was under way, so the open page
        // and the page of the purchase are both redrawn.
        initPage(_page);
        initPage(page);
    }
    // Still true for statuses other than 1, so the server's refusal text is shown as well.
    if (stored) {
        prompt(message);
    }
}

void ShenmiLayer::fly(Widget* picture)
{
    Widget* storehouse = widget("Button_ck011");
    // The storehouse button appears for the flight and is hidden again at the end of the bounce.
    ShopTools::show(storehouse, true);
    if (picture == nullptr || storehouse == nullptr) {
        return;
    }
    Widget* copy = picture->clone();
    if (copy == nullptr) {
        return;
    }
    // The picture's centre in world coordinates is used as a position in this layer, which matches
    // as long as the layer itself is neither moved nor scaled.
    const engine::Vec2 start = picture->convertToWorldSpace(
        engine::Vec2(picture->getContentSize().width / 2.0f, picture->getContentSize().height / 2.0f));
    copy->setPosition(start);
    // White removes any tint the clone took over from the picture.
    copy->setColor(engine::Color3B(255, 255, 255));
    addChild(copy, 10);
    const int r1 = gameRandBetween(0, 29);
    const int r2 = gameRandBetween(0, 29);
    const int r3 = gameRandBetween(0, 29);
    const int r4 = gameRandBetween(0, 29);
    // Both points climb with a little scatter. With r1 = 10 and r2 = 5, p1 lies 10 right of and 35
    // above the start; with r3 = 0 and r4 = 5, p2 lies 15 left of and 55 above p1.
    const engine::Vec2 p1 = start + engine::Vec2(static_cast<float>(r1), static_cast<float>(r2 + 30));
    const engine::Vec2 p2 = p1 + engine::Vec2(static_cast<float>(r3 - 15), static_cast<float>(r4 + 50));
    // getPosition is relative to the button's parent, so the parent converts it to the coordinates
    // the copy flies in.
    const engine::Vec2 end = storehouse->getParent() != nullptr
        ? storehouse->getParent()->convertToWorldSpace(storehouse->getPosition())
        : storehouse->getPosition();
    // The end point comes first, then the two control points. p1 is also where the curve begins,
    // so the copy leaves it heading for p2.
    engine::BezierConfig path{end, p1, p2};
    // The copy and the storehouse belong to this screen: the call never outlives either.
    auto* bounce = engine::CallFunc::create([storehouse] {
        storehouse->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.5f),
            engine::ScaleTo::create(0.2f, 1.0f), engine::Hide::create(), nullptr));
    });
    // The copy grows while rising for 0.3 seconds, then shrinks along the curve for 0.5. The
    // bounce only starts the storehouse's own action, so the copy is removed at once, without
    // waiting for it.
    copy->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(0.3f, 1.5f), engine::MoveTo::create(0.3f, p1), nullptr),
        engine::Spawn::create(engine::ScaleTo::create(0.5f, 0.5f), engine::BezierTo::create(0.5f, path), nullptr),
        bounce, engine::RemoveSelf::create(), nullptr));
}
