#pragma once

#include <string>
#include <vector>

#include "engine/core/Vec2.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/Widget.h"
#include "game/core/MenuLayer.h"
#include "game/core/ShopTools.h"

namespace engine::ui {
class ScrollView;
class Text;
} // namespace engine::ui

class SXml;

// A row of the props shelf ("xml/sdProp.xml"). id 9 stands for a bag of coins;
// buyrestrictions 1 marks a prop with a daily allowance.
struct propData {
    int id = 0;
    int buyrestrictions = 0;
    int price = 0;
    int buynumber = 0;
    int threegains = 0;
    std::string name;
    std::string icon; // a sprite frame
    std::string note;
};

// A row of the food shelf ("xml/sdFoodmaterial.xml"): type is the food material, amount
// the units one purchase gives.
struct foodData {
    int id = 0;
    int type = 0;
    int price = 0;
    int amount = 0;
    std::string name;
    std::string icon; // a picture file
    std::string note;
};

// A row of today's decoration shelf ("xml/sdDecoration.xml"): time is rental days per
// unit, yuanjia the former price.
struct decorationData {
    int id = 0;
    int type = 0;
    int price = 0;
    int time = 0;
    int yuanjia = 0;
    std::string zcname;
    std::string name;
    std::string icon; // a picture file
    std::string note;
};

// The item shop: props, food materials and the day's decorations for diamonds, on three
// shelves under three tabs, with a purchase panel that counts 1 to 99 (or the day's
// allowance). A purchase charges and grants at once. Opened from a level's prop button
// it shows only the purchase panel over the paused level and resumes the level when it
// goes.
class ShangDian : public MenuLayer {
public:
    enum class Kind { Prop, Food, Decoration };

    static constexpr const char* kLayoutFile = "SavlenUI_shangdian.ExportJson";
    static constexpr int kLayoutTag = 1;
    static constexpr int kPages = 3;
    static constexpr int kSlots = 20;
    static constexpr int kMaxCount = 99;
    static constexpr int kPropCap = 99;
    static constexpr int kFoodCap = 9999;
    static constexpr int kCoinProp = 9;
    static constexpr int kCoinsPerUnit = 20000;
    static constexpr int kDaySeconds = 86400;

    static ShangDian* create();

    bool init() override;
    void onEnter() override;

    // Shows that page at once, its tab lit.
    void setPage(int page);
    // A purchase from a level: the panel of that props row alone.
    void showGouMai(int row);

    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void tabCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void daojuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void shicaiCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void zhuangshiCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void pageViewEvent(engine::Ref* sender, engine::ui::PageView::EventType type);

    int getPage() const { return _page; }
    int getCount() const { return _count; }
    int getMaxCount() const { return _maxCount; }
    int getUnitPrice() const { return _unitPrice; }
    bool isDirect() const { return _direct; }
    const std::vector<propData>& getProps() const { return _props; }
    const std::vector<foodData>& getFoods() const { return _foods; }
    const std::vector<decorationData>& getDecorations() const { return _decorations; }
    engine::ui::Widget* getLayoutRoot() const { return _root; }

private:
    void readTables();
    void initDaojuPage();
    void initShicaiPage();
    void initZhuangshiPage();
    // The row's buy button carries its index to the handler; its picture, name and price.
    void fillRow(engine::ui::Widget* row, int index, const ShopTools::Handler& handler, const std::string& icon,
        bool frame, const std::string& name, int price);
    // Clones the page's template row count times onto the slots; the rows in order.
    std::vector<engine::ui::Widget*> buildRows(const char* scrollView, int count, float lineHeight, float extra,
        float firstY);
    void selectPage(int page);
    void openGouMai(Kind kind, int row);
    void fillGouMai(const std::string& unit, const std::string& note, const std::string& name, int price);
    void changeCount(int step);
    // The row or confirm button whose touch ended, with the row its tag names; null (the
    // row logged when it names none) otherwise. A row button's click sounds.
    const engine::ui::Widget* pressedRow(engine::Ref* sender, engine::ui::Widget::TouchEventType type, size_t rows,
        int& row) const;
    // A food or decoration row's buy button opens the panel, the confirm button buys.
    void rowButton(engine::Ref* sender, engine::ui::Widget::TouchEventType type, Kind kind, size_t rows);
    void confirm(Kind kind, int row);
    bool buyProp(const propData& prop, int total);
    void buyFood(const foodData& food, int total);
    void buyDecoration(const decorationData& decoration, int total);
    // Back to the level after a purchase from it: labels, resume, gone.
    void leaveToLevel(bool refresh);
    void close();
    void updateLabels(float dt);

    engine::ui::Widget* widget(const std::string& name) const;

    engine::ui::Widget* _root = nullptr; // a child
    std::vector<propData> _props;
    std::vector<foodData> _foods;
    std::vector<decorationData> _decorations;
    std::vector<engine::Vec2> _slots;
    std::vector<engine::ui::Text*> _allowanceLabels; // in the props rows
    SXml* _zhuangshi = nullptr;                       // kept by SXmlManage
    int _page = 0;
    int _count = 1;
    int _unitPrice = 0;
    int _maxCount = kMaxCount;
    bool _direct = false;
    engine::Vec2 _home;
};
