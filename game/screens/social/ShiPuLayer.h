#pragma once

#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/widgets/Widget.h"
#include "game/data/NPCData.h"
#include "game/data/caipuData.h"

// The book of recipes and customers: the dishes four a page, the customer kinds two a
// page (each standing still in its first pose) and a help page, under three tabs. It only
// shows data: the dishes and kinds are copies taken when it is built. Closing it resumes
// the level beneath, if one runs.
class ShiPuLayer : public engine::Layer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_shipu.ExportJson";
    static constexpr const char* kFigureArmature = "rwdongzuo";
    static constexpr int kFigureTag = 123;
    static constexpr int kDishesPerPage = 4;
    static constexpr int kGuestsPerPage = 2;
    static constexpr float kOpenSeconds = 0.3f;
    static constexpr float kOpenDistance = 500.0f;
    static constexpr float kTabDelay = 0.1f;

    static ShiPuLayer* create();

    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    // The two halves of the book close in from above and below.
    void openShiPu();
    // 1 recipes, 2 customers, 3 help; any other value only clears the tabs.
    void setPage(int tab);
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    int getTab() const { return _tab; }
    int getCaipuPage() const { return _caipuPage; }
    int getCaipuPages() const { return _caipuPages; }
    int getGukePage() const { return _gukePage; }
    int getGukePages() const { return _gukePages; }
    engine::ui::Widget* getLayoutRoot() const { return _root; }

private:
    void initLayer();
    void refreshCaipu();
    void refreshGuke();
    void clearTabs();
    void selectTabBox(float dt);
    void fillCaipuSlot(int slot, const caipuData& dish);
    void fillGukeSlot(int slot, const NPCData& guest);
    // Pages one way; step is +1 or -1.
    void turnPage(engine::ui::Widget* pressed, int step);
    void closeBook();

    engine::ui::Widget* widget(const std::string& name) const;
    void show(const std::string& name, bool visible) const;
    void setText(const std::string& name, const std::string& text) const;
    void setFrame(const std::string& name, const std::string& frame) const;

    std::vector<caipuData> _caipu;
    std::vector<NPCData> _guke;
    engine::ui::Widget* _root = nullptr; // a child
    int _caipuPage = 1;
    int _caipuPages = 0;
    int _gukePage = 1;
    int _gukePages = 0;
    int _tab = 1;
};
