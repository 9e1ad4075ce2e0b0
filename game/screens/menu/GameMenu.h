#pragma once

#include <string>

#include "engine/core/EventKeyboard.h"
#include "engine/core/Vector.h"
#include "engine/widgets/Widget.h"
#include "game/base/Liveness.h"
#include "game/core/MenuLayer.h"
#include "game/net/NetState.h"

namespace engine {
class __String;
} // namespace engine
namespace editor {
class Armature;
} // namespace editor
class ButtonArmature;

// The screen between levels: the level map under the player's avatar, name and counters,
// and the buttons that open the other screens. The root layer keeps it for the whole run
// and shows it after the start screen and after every level; each time it enters the
// scene the map is built again, and the avatar marker walks to a newly unlocked level.
// The map's chests open when the player's star total reaches their threshold.
class GameMenu : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_mainlayer.ExportJson";
    static constexpr const char* kMapFile = "SavlenduUI.json";
    static constexpr const char* kChestFile = "SavlenUI_baoxiang01.ExportJson";
    static constexpr const char* kChestArmatureFile = "animation/dbaoxiang.ExportJson";
    static constexpr const char* kChestArmature = "dbaoxiang";
    static constexpr const char* kChestTable = "xml/ditubaoxiang.xml";
    static constexpr int kUpgradeSlots = 20;
    static constexpr int kMarkerZ = 1000;

    static GameMenu* create();

    GameMenu() = default;
    ~GameMenu() override;

    bool init() override;
    void onEnter() override;
    // Hidden, the menu does nothing each frame; shown again, its counters catch up at once.
    void update(float dt) override;
    void setVisible(bool visible) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event* event) override;

    // Every button of the menu; the tutorial calls it with the menu's widgets too.
    void buttonCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // The unlock-dependent buttons, the avatar, the nickname and the map.
    void refreshMenu();
    void updateLabels();
    void updateMailBadge();
    // The seven-day button's calendar page: the month and the day of the game's clock.
    void updateCalendar();
    // The reply of "user/qitiandenglu.lua".
    void qitiandengluCallBack(NetState state, engine::__String* text);
    // The first widget of that name under the layout; null (logged) when there is none.
    engine::ui::Widget* getWidgetByName(const std::string& name) const;
    // The tutorial's older entries: no building armatures exist in this menu, so they
    // only pulse the upgrade button and open the chapter page.
    void playMain1TeXiao();
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // The map.
    void initGuanKa();
    void guankaCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void baoxiangCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // The chest pop-up for chest k (1-based); refused while one is open.
    void showBaoXiang(int k);

    engine::ui::Widget* getLayoutRoot() const { return _root; }
    engine::ui::Widget* getMarker() const { return _marker; }
    ButtonArmature* getCurrentButton() const { return _currentButton; }
    engine::ui::Widget* getChestPopup() const { return _chestPopup; }
    const engine::Vector<editor::Armature*>& getChestArmatures() const { return _chestArmatures; }
    int getLastShownLevel() const { return _lastShownLevel; }
    bool getQitianSent() const { return _qitianSent; }
    void setQitianSent(bool sent) { _qitianSent = sent; }

private:
    engine::ui::Widget::TouchEventCallback handler(void (GameMenu::*member)(engine::Ref*, engine::ui::Widget::TouchEventType));
    void listen(const std::string& name, int tag);
    void showWidget(const std::string& name, bool shown) const;
    void setLabel(engine::ui::Widget* widget, const std::string& text) const;
    // The player's name, scaled down to fit its bar.
    void showName();
    void prompt(const char* key, engine::Node* parent);
    void openScreen(engine::ui::Widget* sender);
    void openUpgrades();
    void applyUpgradeVisibility();
    bool anyUpgradeDone() const;
    void sendQitian();
    void findCounters();

    // The map's parts (GameMenuMap.cpp).
    // The map file's templates, read once for the menu's life; null when unreadable.
    engine::ui::Widget* mapTemplates();
    void addMap();
    void buildLevels(engine::ui::Widget* templates);
    void showLevel(engine::ui::Widget* levels, engine::ui::Widget* templates, int n, int id, int highest);
    void showCurrentLevel(engine::ui::Widget* levels, engine::ui::Widget* templates, engine::ui::Widget* level,
        engine::ui::Widget* place, int highest);
    void walkMarker(engine::ui::Widget* level, const engine::Vec2& target, int highest);
    void scrollTo(const engine::Vec2& place);
    void buildChests(engine::ui::Widget* templates);
    void claimChest(int k);
    void closeChestPopup();

    engine::ui::Widget* _root = nullptr;           // a child
    // The counters and the mail badge, found once: they are read every frame.
    engine::ui::Widget* _coins = nullptr;          // under _root, as the four below
    engine::ui::Widget* _diamonds = nullptr;
    engine::ui::Widget* _stamina = nullptr;
    engine::ui::Widget* _vip = nullptr;
    engine::ui::Widget* _mailDot = nullptr;
    engine::ui::Widget* _calendarMonth = nullptr; // under _root, as the one below
    engine::ui::Widget* _calendarDay = nullptr;
    int _calendarDate = -1;                        // month * 100 + day shown, -1 for none
    bool _qitianSent = false;
    int _lastShownLevel = 0;
    engine::ui::Widget* _marker = nullptr;         // a child of the level panel
    ButtonArmature* _currentButton = nullptr;      // a child of the level panel
    engine::Vector<engine::ui::Widget*> _chestPanels;
    engine::Vector<editor::Armature*> _chestArmatures;
    engine::ui::Widget* _chestPopup = nullptr;     // a child while open
    engine::ui::Widget* _mapTemplates = nullptr;   // retained, never shown: only clones join the menu
    int _prizeType = 0;
    int _prizeId = 0;
    int _prizeCount = 0;
    int _prizeDiamonds = 0;
    Liveness _liveness;
};
