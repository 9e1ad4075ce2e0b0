#pragma once

#include "engine/widgets/Widget.h"
#include "game/base/Liveness.h"
#include "game/core/MenuLayer.h"
#include "game/net/NetState.h"

namespace engine {
class __String;
namespace ui {
class Button;
} // namespace ui
} // namespace engine

struct everydaypayData;

// The daily top-up rewards: one row per tier of "xml/richonglibao.xml" with the amount
// to top up today, the reward's worth, its items and a claim button. A reached tier is
// claimed from the server, which sends the items by mail; a tier not yet reached leads
// to the VIP screen.
class EverydayPay : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_mrjl.ExportJson";
    static constexpr const char* kPath = "user/email_jiangli.lua";
    static constexpr int kLayoutTag = 1;
    static constexpr float kRowStep = 105.0f;
    static constexpr float kItemStep = 80.0f;
    // The tiers whose states a claim reply carries.
    static constexpr int kReplyTiers = 3;

    static EverydayPay* create();

    bool init() override;

    void lingquCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void tipCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void initList();
    void HttpResponseLingqu(NetState state, engine::__String* reply);

    engine::ui::Widget* getLayoutRoot() const { return _root; }

private:
    void fillRow(engine::ui::Widget* row, int index, const everydaypayData& tier);
    void fillItems(engine::ui::Widget* row, const everydaypayData& tier);
    void sendClaim(engine::ui::Button* button, const everydaypayData& tier, int number);
    static void setClaimsLeft(engine::ui::Widget* row, int left);

    engine::ui::Widget* widget(const char* name) const;
    engine::ui::Widget* widgetIn(engine::ui::Widget* under, const char* name) const;

    engine::ui::Widget* _root = nullptr; // a child
    // The claim button last tapped (in a row of _root), null until a claim is sent.
    engine::ui::Button* _lingquButton = nullptr;
    Liveness _liveness;
};
