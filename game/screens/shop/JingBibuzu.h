#pragma once

#include "engine/widgets/Widget.h"
#include "game/core/MenuLayer.h"

// The coin shortage pop-up: one deal, a bag of 20000 coins for 10 diamonds, as often a
// day as the coin allowance "djgmsxid_9" says. It stays open after a purchase; its
// labels follow the player's values every frame.
class JingBibuzu : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_jblb.ExportJson";
    static constexpr int kLayoutTag = 1;
    static constexpr int kCoinProp = 9;
    static constexpr int kCoins = 20000;
    static constexpr int kPrice = 10;

    static JingBibuzu* create();

    bool init() override;
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // The "jinbibuzu" prompt on the root layer.
    void showTiShi();

    engine::ui::Widget* getLayoutRoot() const { return _root; }

private:
    void buy();
    void updateLabels(float dt);

    engine::ui::Widget* _root = nullptr; // a child
};
