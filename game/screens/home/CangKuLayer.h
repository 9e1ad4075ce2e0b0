#pragma once

#include <vector>

#include "engine/widgets/PageView.h"
#include "engine/widgets/Widget.h"
#include "game/screens/home/CangKuCells.h"
#include "game/core/MenuLayer.h"

// The storehouse over the main menu: the player's food materials, props and decorations on
// three pages. A touched item shows its tip, whose button opens the sell panel (any
// quantity up to the stock; a decoration whole) that pays coins at once. On the decoration
// page each owned decoration shows its state and rental time, and its check box places it
// in its slot or takes it out. Everything stays on the device: nothing goes to the server.
class CangKuLayer : public MenuLayer {
public:
    static constexpr int kZOrder = 10;
    static constexpr uint8_t kExpiredGrey = 170;

    static CangKuLayer* create();

    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    void initShicai();
    void initDaoju();
    void initZhuangshi();
    void setPage(int page);
    void showChushou(int itemId);

    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void chushouCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void yeqianCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void itemCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void zhuangbeiCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void pageViewEvent(engine::Ref* sender, engine::ui::PageView::EventType type);

    engine::ui::Widget* getLayoutRoot() const { return layoutRoot; }
    int getPage() const { return page; }
    int getSaleItem() const { return saleItem; }
    int getSaleQuantity() const { return saleQuantity; }
    int getUnitPrice() const { return unitPrice; }
    const std::vector<engine::ui::Widget*>& getZhuangshiCells() const { return zhuangshiCells; }

private:
    void showDecorationState(engine::ui::Widget* cell);
    void sell();
    void showSaleAmount();
    engine::ui::Widget* widget(const std::string& name) const;
    // A touch callback that runs the member handler on this screen.
    engine::ui::Widget::TouchEventCallback touch(void (CangKuLayer::*handler)(engine::Ref*, engine::ui::Widget::TouchEventType));

    engine::ui::Widget* layoutRoot = nullptr;
    int page = 0;
    int saleItem = 0;
    int saleQuantity = 1;
    int unitPrice = 0;
    std::vector<engine::ui::Widget*> zhuangshiCells;
    // Read once from the templates: the clones move the templates' neighbours no more.
    CangKuGrid shicaiGrid;
    CangKuGrid daojuGrid;
    CangKuGrid zhuangshiGrid;
};
