#pragma once

#include <string>

#include "engine/widgets/PageView.h"
#include "engine/widgets/Widget.h"
#include "game/base/Liveness.h"
#include "game/core/MenuLayer.h"
#include "game/net/NetState.h"

namespace engine {
class __String;
} // namespace engine

class NetReply;
class SXml;

// The mystery market: three pages of six offers, food materials and props for coins or
// diamonds. The server picks each period's offers and keeps what was bought; a period
// lasts the refresh interval of server time, and 5 diamonds refresh the offers at once.
// Pages 2 and 3 open by VIP privilege. The market itself lives in UserData; this screen
// shows it, asks for a new one while it is stale and sends the purchases.
class ShenmiLayer : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_jishi.ExportJson";
    static constexpr int kLayoutTag = 1;
    static constexpr int kPages = 3;
    static constexpr int kSlots = 6;
    static constexpr int kRefreshPrice = 5;
    static constexpr int kDefaultInterval = 10800;
    // The automatic refresh asks at most once in this many seconds, and gives up after
    // this many replies that brought no new market, until the market is opened again.
    static constexpr int kAskSeconds = 60;
    static constexpr int kEmptyReplies = 3;
    static constexpr const char* kMarketPath = "caipu/shenmi.lua";
    static constexpr const char* kPaidPath = "caipu/shenmishuaxin.lua";
    static constexpr const char* kBuyPath = "caipu/shenmigoumai.lua";

    static ShenmiLayer* create();

    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void tabCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void goumaiCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void pageViewEvent(engine::Ref* sender, engine::ui::PageView::EventType type);

    void setPage(int page);
    void initPage(int page);
    void refreshTop();

    void HttpResponseShuaxin(NetState state, engine::__String* text);
    void HttpResponseGoumai(NetState state, engine::__String* text);

    // The refresh interval in use (the server's, 10800 when it sent none that works).
    static int interval();
    // The period of the server clock now; the market is stale when it is not the
    // market's own.
    static int currentPeriod();
    static bool isStale();
    // Seconds until the next period.
    static int countDown();

    int getPage() const { return _page; }
    bool isRefreshPending() const { return _pendingRefresh; }
    engine::ui::Widget* getLayoutRoot() const { return _root; }

private:
    engine::ui::Widget* widget(const std::string& name) const;
    engine::ui::Widget* slot(int page, int slot) const;
    static SXml* table(int page);
    // An offer's coin and diamond prices, 0 for the currency it does not ask; false,
    // logged, when a cell holds no price or the offer asks neither: it is not sold.
    static bool offerPrice(const SXml* offers, int id, int& jinbi, int& zuanshi);
    void askMarket(const char* path);
    void maybeAskMarket();
    void prompt(const std::string& text);
    // The page's VIP privilege: true when the player may buy there.
    static bool pageOpen(int page);
    void buy(int slot);
    void fly(engine::ui::Widget* picture);
    void close();

    engine::ui::Widget* _root = nullptr; // a child
    int _countDown = 0;
    bool _pendingRefresh = false;
    int _page = 0;
    int _sinceAsk = kAskSeconds;  // seconds since the last automatic request
    int _emptyReplies = 0;        // status-2 replies that left the market stale
    bool _replyPaid = false;      // the reply being read answers the paid refresh
    Liveness _liveness;           // replies after the market closed are dropped
};
