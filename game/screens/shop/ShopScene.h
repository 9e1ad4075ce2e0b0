#pragma once

#include <vector>

#include "engine/core/Vec2.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/Widget.h"
#include "game/core/MenuLayer.h"

namespace engine {
namespace ui {
class Button;
} // namespace ui
} // namespace engine

struct VIPData;

// The VIP screen: the player's VIP level, the diamonds accumulated towards the next
// level, and a page per VIP level with its privileges and its level gift, bought once
// for diamonds when the level is reached. One screen lives for the whole run: the root
// layer keeps it, adds it on each opening and it only leaves its parent when closed.
class ShopScene : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_vip1.ExportJson";
    static constexpr int kLayoutTag = 1;
    static constexpr int kTequanEffectTag = 1231;
    static constexpr int kLingquEffectTag = 1232;
    static constexpr const char* kCelebrationName = "guoguan";
    static constexpr float kSlideSeconds = 0.3f;
    // The panel on show.
    static constexpr int kSummary = 1;
    static constexpr int kPrivileges = 2;

    static ShopScene* create();

    bool init() override;
    void onEnter() override;

    void buttonEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void itemCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void pageViewEvent(engine::Ref* sender, engine::ui::PageView::EventType type);

    int getShownPanel() const { return _shownPanel; }
    int getCurrentPage() const { return _currentPage; }
    engine::ui::Widget* getLayoutRoot() const { return _root; }
    const std::vector<engine::ui::Button*>& getLingquButtons() const { return _lingquButtons; }

private:
    // ShopScenePages.cpp: the privilege pages, the page shown, the claim effects.
    void initPrivilegePages();
    void fillPrivilegePage(engine::ui::Widget* page, int index, const VIPData& record);
    void fillPrivilegeLines(engine::ui::Widget* page, const VIPData& record);
    // The gift's items in the slots "Image_dj0<n>" of container, the count in countName
    // (";<n>" on the summary, "<n>" on the pages); slots beyond the gift are hidden.
    void fillGift(engine::ui::Widget* container, const VIPData& record, const char* countName, bool summary);
    void showPrivilegePage(int index);
    void refreshLingquEffects();
    static void addLingquEffect(engine::ui::Widget* button, int tag);
    void claim(engine::ui::Widget* button);
    int lastPage() const;
    int pageViewIndex() const;

    // ShopScene.cpp: the summary, the opening and the buttons.
    void initJieMian();
    static float percentOf(int have, int needed);
    static void setBar(engine::ui::Widget* bar, float percent);
    void playCelebration();
    void prepareShow();
    void updateLabels(float dt);
    void openPrivileges(engine::ui::Widget* tequan);
    void slideTo(int panel);
    void close(engine::ui::Widget* button);

    engine::ui::Widget* widget(const char* name) const;
    engine::ui::Widget* widgetIn(engine::ui::Widget* under, const char* name) const;
    void showWidget(const char* name, bool visible) const;
    void bind(engine::ui::Widget* button);
    void bind(const char* name);

    engine::ui::Widget* _root = nullptr;       // a child
    engine::ui::PageView* _pageView = nullptr; // in _root
    int _shownPanel = kSummary;
    int _currentPage = 0;
    engine::Vec2 _home;
    // Rest places of the summary's panel (the one on show) and of the other one.
    engine::Vec2 _panelHome;
    engine::Vec2 _panelAside;
    // One per page, the page index as tag; children of the pages.
    std::vector<engine::ui::Button*> _lingquButtons;
};
