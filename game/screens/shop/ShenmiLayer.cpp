/*
 * Shows the market offers held in UserData and keeps them current by asking the server for a new
 * set. init binds the buttons and fills the pages once; onEnter resets the request counters and
 * starts a one-second update that redraws the clock and asks again while the market is stale.
 * Automatic and paid requests share one reply handler, told apart by _replyPaid, which the
 * callback sets just before calling it. That handler stores the offers, redraws the pages and
 * takes the server time before it judges staleness or a payment.
 */
#include "game/screens/shop/ShenmiLayer.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/widgets/ImageView.h"
#include "game/core/PlayerBatch.h"
#include "game/core/PaidButton.h"
#include "game/core/LoadNotice.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/net/NetProblem.h"
#include "game/net/NetManage.h"
#include "game/net/NetReply.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/core/ShopTools.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

using engine::ui::Widget;

const char* const kScreen = "ShenmiLayer";
// The order is the page order: init tags each button with its index here, and tabCallBack hands
// that tag to setPage.
const char* const kTabs[ShenmiLayer::kPages] = {"Button_jssc01", "Button_jsdj01", "Button_jszs01"};
const engine::Color3B kBought(100, 100, 100);
const engine::Color3B kOnSale(255, 255, 255);
const char* const kBoard = "Image_js2";

// The market in the player's data has an offer on some page.
bool hasGoods()
{
    // An id of 0 marks an empty slot. Bought offers still count as goods, since isbuy is not
    // looked at.
    for (const auto& page : UserData::getInstance()->shenmiGoods) {
        for (const marketSlot& goods : page) {
            if (goods.id != 0) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

ShenmiLayer* ShenmiLayer::create()
{
    return engine::createAutoreleased<ShenmiLayer>();
}

bool ShenmiLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    // The layout comes first because widget() searches under _root.
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    const auto menu = [this](engine::Ref* sender, Widget::TouchEventType type) { menuCallBack(sender, type); };
    Widget* refresh = widget("Button_jssx01");
    ShopTools::bind(refresh, menu);
    PaidButton::guard(refresh);
    ShopTools::setText(ShopTools::child(refresh, "AtlasLabel_152"), std::to_string(kRefreshPrice));
    ShopTools::bind(widget("Button_guanbi"), menu);
    const auto tab = [this](engine::Ref* sender, Widget::TouchEventType type) { tabCallBack(sender, type); };
    for (int page = 0; page < kPages; ++page) {
        if (Widget* button = widget(kTabs[page])) {
            button->setTag(page);
            ShopTools::bind(button, tab);
        }
    }
    if (auto* pages = dynamic_cast<engine::ui::PageView*>(widget("PageView_list"))) {
        pages->setClippingEnabled(true);
        pages->addEventListener(
            [this](engine::Ref* sender, engine::ui::PageView::EventType type) { pageViewEvent(sender, type); });
    }
    // Offline there is no request to count down to, so the clock is hidden and the refresh button
    // takes no touches.
    if (!UserData::getInstance()->getIsLianwang()) {
        ShopTools::show(widget("Label_jsjs01"), false);
        if (refresh != nullptr) {
            refresh->setTouchEnabled(false);
        }
    }
    // All pages are filled now, so a swipe shows a neighbour's offers before setPage has run for
    // it.
    for (int page = 0; page < kPages; ++page) {
        initPage(page);
    }
    GameTools::swallowTouches(this);
    return true;
}

void ShenmiLayer::onEnter()
{
    MenuLayer::onEnter();
    // Set before setPage below, whose initPage prints this value through refreshTop.
    _countDown = countDown();
    // Starting at the full wait lets the first request go out at once instead of after a minute.
    _sinceAsk = kAskSeconds;
    _emptyReplies = 0;
    maybeAskMarket();
    setPage(0);
    schedule(static_cast<engine::SEL_SCHEDULE>(&ShenmiLayer::update), 1.0f);
    GameTools::popAction(nullptr, widget("Image_js2"), true);
}

void ShenmiLayer::update(float)
{
    // Derived from the server clock on each tick rather than counted down, so a clock corrected by
    // a reply shows on the next tick.
    _countDown = countDown();
    refreshTop();
    ++_sinceAsk;
    maybeAskMarket();
}

int ShenmiLayer::interval()
{
    const int seconds = UserData::getInstance()->getShenmiJiange();
    // A zero or negative interval from the server would divide by zero: the usual one.
    return seconds > 0 ? seconds : kDefaultInterval;
}

int ShenmiLayer::currentPeriod()
{
    // Integer division numbers the periods: with an interval of 10800, a server time of 25000
    // falls in period 2, which runs from 21600 to 32399.
    return UserData::getInstance()->serverTime / interval();
}

bool ShenmiLayer::isStale()
{
    // Any difference counts as stale, also a market id ahead of the clock.
    return currentPeriod() != UserData::getInstance()->getShenmiId();
}

int ShenmiLayer::countDown()
{
    // At 25000 with an interval of 10800 the remainder is 3400, so 7400 seconds are left. Exactly
    // on a boundary the result is the full interval, not 0.
    return interval() - UserData::getInstance()->serverTime % interval();
}

void ShenmiLayer::maybeAskMarket()
{
    // One automatic request may be under way at a time. After three fruitless replies the asking
    // stops until onEnter clears the count.
    if (_pendingRefresh || !isStale() || _sinceAsk < kAskSeconds || _emptyReplies >= kEmptyReplies) {
        return;
    }
    askMarket(kMarketPath);
}

void ShenmiLayer::askMarket(const char* path)
{
    // This return must stay ahead of _pendingRefresh = true: with no request sent, no reply would
    // clear the flag and automatic asking would stop.
    if (!UserData::getInstance()->getIsLianwang()) {
        return; // offline: the market shows what it has
    }
    // Compares pointers, not text, so callers must pass the class constant itself.
    const bool paid = path == kPaidPath;
    if (!paid) {
        _pendingRefresh = true;
        _sinceAsk = 0;
    }
    NetManage::getInstance()->sendMessageID(path,
        _liveness.guard([this, paid](NetState state, engine::__String* text) {
            _replyPaid = paid;
            HttpResponseShuaxin(state, text);
        }));
}

void ShenmiLayer::refreshTop()
{
    const std::string left = UserData::getInstance()->getTimeString(_countDown);
    ShopTools::setText(widget("Label_jsjs01"), GameTools::fillIn(GameTools::word("shuaxin"), left));
    ShopTools::showWallet(_root);
}

void ShenmiLayer::setPage(int page)
{
    if (page < 0 || page >= kPages) {
        engine::log("%s: no page %d", kScreen, page);
        return;
    }
    // Set before scrollToPage, because pageViewEvent ignores a turn to the page already in _page.
    // In the other order the scroll could call setPage again.
    _page = page;
    // Every tab is reset first, so the highlight and its mark end up on the chosen one alone.
    for (const char* name : kTabs) {
        Widget* tab = widget(name);
        ShopTools::show(ShopTools::child(tab, "Image_126"), false);
        if (tab != nullptr) {
            tab->setHighlighted(false);
        }
    }
    if (Widget* tab = widget(kTabs[page])) {
        tab->setHighlighted(true);
        ShopTools::show(ShopTools::child(tab, "Image_126"), true);
    }
    if (auto* pages = dynamic_cast<engine::ui::PageView*>(widget("PageView_list"))) {
        pages->scrollToPage(page);
    }
    initPage(page);
}

void ShenmiLayer::tabCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    if (Widget* tab = ShopTools::endedOn(sender, type)) {
        setPage(tab->getTag());
    }
}

void ShenmiLayer::pageViewEvent(engine::Ref* sender, engine::ui::PageView::EventType type)
{
    auto* pages = dynamic_cast<engine::ui::PageView*>(sender);
    // Passes on the player's own swipes; a turn started by setPage already matches _page and stops
    // here.
    if (type == engine::ui::PageView::EventType::TURNING && pages != nullptr && pages->getCurPageIndex() != _page) {
        setPage(static_cast<int>(pages->getCurPageIndex()));
    }
}

Widget* ShenmiLayer::widget(const std::string& name) const
{
    return ScreenLayout::find(_root, name, kScreen);
}

SXml* ShenmiLayer::table(int page)
{
    // Tables are numbered from 1: page 0 reads xml/jishi_1.xml.
    return SXmlManage::getInstance()->getXml(engine::formatString("xml/jishi_%d.xml", page + 1));
}

// Layout names count from 1 as well: page 1, slot 3 is Image_jsg04 inside Panel_js02. Null when
// the panel is not found.
Widget* ShenmiLayer::slot(int page, int slot) const
{
    Widget* panel = widget(engine::formatString("Panel_js0%d", page + 1));
    return panel != nullptr ? ShopTools::child(panel, engine::formatString("Image_jsg0%d", slot + 1)) : nullptr;
}

// Redraws a page from UserData and its offer table. It runs again after replies and purchases on
// the same widgets, so each state is set both ways, such as shown or hidden and grey or white.
void ShenmiLayer::initPage(int page)
{
    if (page < 0 || page >= kPages) {
        return;
    }
    const SXml* offers = table(page);
    const auto buyHandler = [this](engine::Ref* sender, Widget::TouchEventType type) { goumaiCallBack(sender, type); };
    for (int k = 0; k < kSlots; ++k) {
        Widget* box = slot(page, k);
        if (box == nullptr) {
            continue;
        }
        const marketSlot& goods = UserData::getInstance()->shenmiGoods[page][k];
        // An empty slot is only hidden; its old texts and pictures stay until an offer fills it
        // again.
        box->setVisible(goods.id != 0);
        if (goods.id == 0) {
            continue;
        }
        // Lets the grey of a bought offer reach the pictures and labels inside the box, not just
        // its background.
        box->setCascadeColorEnabled(true);
        box->setColor(goods.isbuy == 1 ? kBought : kOnSale);
        box->setEnabled(goods.isbuy != 1);
        const int kind = offers != nullptr ? offers->getInt(goods.id, "type", 0) : 0;
        const int propid = offers != nullptr ? offers->getInt(goods.id, "propid", 0) : 0;
        // Shown for an offer of neither kind, which includes a missing table, where kind falls
        // back to 0.
        ShopTools::show(ShopTools::child(box, "Image_127"), kind != 1 && kind != 2);
        Widget* food = ShopTools::child(box, "Image_zstu01");
        Widget* prop = ShopTools::child(box, "Image_zstu02");
        ShopTools::show(food, kind == 1);
        ShopTools::show(prop, kind == 2);
        // The number is not padded: propid 7 loads jishi/js07.png and 12 loads jishi/js012.png.
        if (auto* picture = dynamic_cast<engine::ui::ImageView*>(food); picture != nullptr && kind == 1) {
            picture->loadTexture(engine::formatString("jishi/js0%d.png", propid));
        }
        const SXml* props = SXmlManage::getInstance()->getXml("xml/daojubiao.xml");
        if (auto* icon = dynamic_cast<engine::ui::ImageView*>(ShopTools::child(prop, "Image_79"));
            icon != nullptr && kind == 2 && props != nullptr) {
            // A prop's icon name comes from the props table and is a sprite frame, whereas the
            // food picture above is loaded from a file of its own.
            icon->loadTexture(props->getCString(propid, "tubiao", ""), Widget::TextureResType::SPRITE_FRAME);
        }
        ShopTools::setText(ShopTools::child(box, "Label_jsmz01"), offers != nullptr ? offers->getCString(goods.id, "name", "") : "");
        ShopTools::setText(ShopTools::child(box, "Label_jssx01"),
            "x" + std::to_string(offers != nullptr ? offers->getInt(goods.id, "num", 0) : 0));
        Widget* button = ShopTools::child(box, "Button_jsgm01");
        if (button == nullptr) {
            continue;
        }
        // The tag carries only the slot; buy takes the page from _page.
        button->setTag(k);
        button->addTouchEventListener(buyHandler);
        button->setTouchEnabled(true);
        PaidButton::guard(button);
        button->setEnabled(goods.isbuy != 1);
        int jinbi = 0;
        int zuanshi = 0;
        // An offer without a usable price keeps its box but loses its button. buy runs the same
        // check before it sends anything.
        const bool priced = offerPrice(offers, goods.id, jinbi, zuanshi);
        ShopTools::show(button, priced);
        ShopTools::show(ShopTools::child(button, "Image_jsjglx01"), zuanshi >= 1);
        ShopTools::show(ShopTools::child(button, "Image_jsjglx02"), jinbi >= 1);
        // With both prices the coins take the label.
        const int shown = jinbi >= 1 ? jinbi : zuanshi;
        // An offer of 500 coins and 3 diamonds shows both currency icons but the label 500.
        ShopTools::setText(ShopTools::child(button, "AtlasLabel_jsjg01"), priced ? std::to_string(shown) : "");
    }
    refreshTop();
}

void ShenmiLayer::menuCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    Widget* button = ShopTools::endedOn(sender, type);
    if (button == nullptr) {
        return;
    }
    playClickSound();
    if (button->getName() == "Button_guanbi") {
        close();
        return;
    }
    if (button->getName() != "Button_jssx01") {
        return;
    }
    // Exactly 5 diamonds are enough. Nothing is deducted here; the price is booked from the reply.
    if (UserData::getInstance()->getZuanshi() < kRefreshPrice) {
        if (RootLayer* root = RootLayer::get()) {
            root->showShouChongLiBao(2, true, 0);
        }
        return;
    }
    askMarket(kPaidPath);
}

bool ShenmiLayer::offerPrice(const SXml* offers, int id, int& jinbi, int& zuanshi)
{
    // Cleared first, so that every false return leaves both prices at 0.
    jinbi = 0;
    zuanshi = 0;
    if (offers == nullptr) {
        return false;
    }
    const int coins = offers->getPrice(id, "jinbi", 0);
    const int diamonds = offers->getPrice(id, "zuanshi", 0);
    // Tested before the zero check, since a cell without a price must not pass as a currency the
    // offer does not ask.
    if (coins == SXml::kNoPrice || diamonds == SXml::kNoPrice) {
        return false; // the table logged the cell
    }
    if (coins == 0 && diamonds == 0) {
        engine::log("%s: offer %d asks neither coins nor diamonds; it is not sold", kScreen, id);
        return false;
    }
    jinbi = coins;
    zuanshi = diamonds;
    return true;
}

void ShenmiLayer::close()
{
    if (RootLayer* root = RootLayer::get()) {
        root->clearShenmi();
    }
    // Hiding makes both reply handlers drop whatever arrives between now and the removal.
    setVisible(false);
    // The removal is put off because close runs inside the touch callback of a button that belongs
    // to this layer.
    FrameEndRemoval::schedule(this);
}

void ShenmiLayer::prompt(const std::string& text)
{
    if (text.empty()) {
        return; // an empty bubble says nothing
    }
    if (RootLayer* root = RootLayer::get()) {
        root->showPrompt(text.c_str(), nullptr, RootLayer::kPromptSeconds);
    }
}

void ShenmiLayer::HttpResponseShuaxin(NetState state, engine::__String* text)
{
    if (getParent() == nullptr || !isVisible()) {
        engine::log("%s: a market reply after the market closed is dropped", kScreen);
        return;
    }
    // Whatever came back, the request is over: the automatic one may ask again later (a
    // failed one counts as a reply that brought nothing).
    const bool automatic = !_replyPaid;
    // Cleared ahead of the early returns below; a failed reply would otherwise block automatic
    // requests for good.
    if (automatic) {
        _pendingRefresh = false;
    }
    const NetReply reply(kMarketPath, text);
    const ReplyObject answer = reply.first();
    int status = 0;
    if (state != NetState::Success || !answer.valid() || !answer.getInt("status", status)) {
        engine::log("%s: the market request brought no usable reply", kScreen);
        _emptyReplies += automatic ? 1 : 0;
        NetProblem::tellNetwork();
        // A market with no offers to show says it could not load rather than look sold out.
        LoadNotice::show(widget(kBoard), !hasGoods());
        return;
    }
    LoadNotice::show(widget(kBoard), false);
    UserData* player = UserData::getInstance();
    const ReplyObject market = answer.getObject("shenmi");
    // A reply may come without offers; the ones on show then stay as they are.
    if (market.valid()) {
        player->parseShenmi(market);
        for (int page = 0; page < kPages; ++page) {
            initPage(page);
        }
    }
    double time = 0.0;
    // The bounds keep the cast within int, and a NaN fails both comparisons. A missing or rejected
    // time leaves the clock unchanged.
    if (answer.getNumber("time", time) && time >= 0.0 && time < 2147483647.0) {
        player->serverTime = static_cast<int>(time);
    }
    if (status == 2) {
        // Checked after the new offers and time are stored, so a reply that did renew the market
        // is not counted as empty.
        if (automatic && isStale()) {
            ++_emptyReplies;
        }
        return;
    }
    if (status == 0) {
        NetProblem::tell(state, reply);
        return;
    }
    // A paid restock whose price the store drops is not called done: the player hears
    // that the progress is not saved instead, and the purse shows what the store holds.
    // The price is stored as the server booked it; a reply without a booking stores
    // nothing (the next login brings the server's copy).
    const bool paid = status != 1 || automatic || PlayerBatch::run("the market's restock", [player, &answer] {
        if (!player->takeBooked(answer)) {
            engine::log("%s: the restock's reply books nothing; nothing stored", kScreen);
        }
    });
    if (paid) {
        std::string message;
        answer.getString("message", message);
        prompt(message);
    }
    refreshTop();
}
