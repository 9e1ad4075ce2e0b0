#pragma once

#include "engine/core/Vec2.h"
#include "engine/widgets/Widget.h"
#include "game/base/Liveness.h"
#include "game/core/MenuLayer.h"
#include "game/net/NetState.h"

namespace engine {
class __Dictionary;
class __String;
} // namespace engine

// The monthly sign-in calendar: the month's rewards of "xml/qiandao.xml" in an 8-column
// grid, the sign-ins of this month greyed, and a sign-in button offered once a day. The
// server keeps the count; a sign-in it confirms grants the reward of the day reached.
class ReplyObject;

class QianDaoLayer : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_qdlj.ExportJson";
    static constexpr const char* kPath = "user/qiandao.lua";
    static constexpr int kLayoutTag = 1;
    static constexpr int kColumns = 8;

    static QianDaoLayer* create();

    bool init() override;
    void onEnter() override;
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void HttpResponseChaxun(NetState state, engine::__String* text);
    void HttpResponseQianDao(NetState state, engine::__String* text);
    // Redraws the grid of month group (1 to 3) up to days; it only shows.
    void refreshRili(int group, int days);

    // Days of a month (1 to 12); February always 29, any other value 30.
    static int monthDays(int month);

    engine::ui::Widget* getLayoutRoot() const { return _root; }
    int getQiandaoCishu() const { return _cishu; }
    int getShifouQiandao() const { return _signed; }

private:
    // The reply's counts and the grid; false when the reply is not a good one.
    bool readReply(const char* path, NetState state, const engine::__String* text, bool grant);
    engine::ui::Widget* cellOf(engine::ui::Widget* grid, int day) const;
    void fillCell(engine::ui::Widget* cell, const engine::__Dictionary& row) const;
    // Stores the reward the server booked with the sign-in; false (told) when the reply
    // booked none or the store dropped it.
    static bool storeReward(const ReplyObject& answer);
    // The calendar page: month 1 to 12 and day 1 to 31 of the answer, blank otherwise.
    void showDate(int month, int day);
    void sendQianDao();

    engine::ui::Widget* _root = nullptr; // a child
    engine::Vec2 _home;
    int _cishu = 0;
    int _signed = 0;
    bool _signing = false; // a sign-in is out
    Liveness _liveness;
};
