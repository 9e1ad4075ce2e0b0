#pragma once

#include <cstddef>
#include <map>

#include "engine/widgets/Widget.h"
#include "game/base/Liveness.h"
#include "game/core/MenuLayer.h"
#include "game/net/NetState.h"

namespace engine {
class __String;
} // namespace engine

// The value packs: three bundles of items of "xml/chaozhitaocan.xml" for diamonds. The
// server records a purchase and sends the items by mail; the price is taken from the
// player's diamonds when it confirms.
class ChaoZhiTaoCan : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_cztc.ExportJson";
    static constexpr const char* kPath = "user/email_jiangli.lua";
    static constexpr int kLayoutTag = 1;
    static constexpr int kPacks = 3;

    static ChaoZhiTaoCan* create();

    bool init() override;

    void initTaoCan();
    void updateZuanshi(float dt);
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void itemCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // The purchase reply of a pack of that price.
    void onBuyResponse(NetState state, engine::__String* reply, int price);

    int getLastPrice() const { return _lastPrice; }
    engine::ui::Widget* getLayoutRoot() const { return _root; }

private:
    void fillPack(engine::ui::Widget* pack, int row);
    // A slot's x as the layout placed it, before any centring moved it.
    float homeX(engine::ui::Widget* slot);
    void placeSlot(engine::ui::Widget* pack, engine::ui::Widget* slot, size_t k, size_t count);
    void buy(int row);

    engine::ui::Widget* widget(const char* name) const;
    engine::ui::Widget* widgetIn(engine::ui::Widget* under, const char* name) const;

    engine::ui::Widget* _root = nullptr; // a child
    int _lastPrice = 0;
    std::map<const engine::ui::Widget*, float> _slotHomeX;
    Liveness _liveness;
};
