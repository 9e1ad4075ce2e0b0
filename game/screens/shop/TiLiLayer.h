#pragma once

#include "engine/widgets/Widget.h"
#include "game/core/MenuLayer.h"

// The stamina shortage pop-up: the player's stamina and the time until it is full, the
// small item (prop 6, +1) with the way to the mail box's free stamina, the large item
// (prop 5, +30) with its purchase at the item shop's price, and the way back to the level
// start.
// An item's stamina is granted at the tap; the picture that flies to the stamina
// counter only shows it.
class TiLiLayer : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_tilibuzu.ExportJson";
    static constexpr int kLayoutTag = 1;
    static constexpr int kSmallItem = 6;
    static constexpr int kLargeItem = 5;
    static constexpr int kSmallStamina = 1;
    static constexpr int kLargeStamina = 30;
    static constexpr int kMinTili = 4;
    static constexpr int kFlightZ = 100;
    static constexpr float kFlightSeconds = 0.3f;

    static TiLiLayer* create();

    bool init() override;
    void update(float dt) override;
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    engine::ui::Widget* getLayoutRoot() const { return _root; }
    // The large item's price in diamonds; -1 when it is not sold.
    int getLargePrice() const { return _largePrice; }

private:
    void buyLarge();
    void useItem(const char* panel, int item, int stamina);
    // The picture of the panel flies to the stamina counter.
    void flyFrom(engine::ui::Widget* picture);
    void showCount(const char* panel, int item);
    // The large item's price from the shop's table; without one it is not offered.
    void showLargePrice(engine::ui::Widget* large);
    void leave();
    void updateCountdown();

    engine::ui::Widget* _root = nullptr; // a child
    int _largePrice = -1;
};
