#pragma once

#include <string>

#include "engine/core/EventKeyboard.h"
#include "engine/editor-data/MovementEventType.h"
#include "engine/widgets/Widget.h"
#include "game/base/Liveness.h"
#include "game/core/MenuLayer.h"
#include "game/net/NetManage.h"

namespace editor {
class Armature;
} // namespace editor
class ButtonArmature;

// The title screen: the cover armature comes in and loops, the animated start button,
// the settings, help and switch-account buttons, and the open or closed sign with the
// closing countdown. Start logs in (channel kit, stored account, the account pop-up, or
// offline when the server cannot be reached), then drives the root layer's nine loading
// steps under the loading bar, one a frame; when the cover's closing movement is over
// the main menu takes over and the screen leaves.
class BeginLayer : public MenuLayer {
public:
    static constexpr int kLoadSteps = 9;
    static constexpr int kStartButtonZ = 100;
    static constexpr float kSignSeconds = 0.25f;
    static constexpr const char* kLayoutFile = "SavlenUI_kaishi.ExportJson";
    static constexpr const char* kArmatureFile = "animation/fengmianxin.ExportJson";
    static constexpr const char* kArmature = "fengmianxin";
    static constexpr const char* kStartName = "Button_Kaishi";

    static BeginLayer* create();

    BeginLayer() = default;
    ~BeginLayer() override;

    bool init() override;
    void onEnter() override;
    // Builds the start button on the first call, then shows the open sign, or the closed
    // sign with the countdown.
    void initLayer();
    // The open sign while the server takes players, the offline sign once it is known
    // that it cannot (its time request failed); neither before its state is known.
    void showSign(float dt);
    void buttonCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // The reply of "user/user_login.lua" (the stored account's and the channel kit's).
    void loginCallBack(engine::network::HttpResponse* response, const std::string& sentPassword);
    // loginCallBack bound to this screen and to the password the login sends, dropped
    // once the screen is gone.
    NetManage::ResponseHandler loginHandler(const std::string& sentPassword);
    // Starts the loading (once).
    void startLoad();
    void loadCallBack(float dt);
    // After the last loading step: the cover's closing movement, then the main menu.
    void toGame();
    void setButtonsTouchEnabled(bool enabled);
    // The closing countdown, once a second.
    void update(float dt) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event* event) override;

    int getLoadStep() const { return _loadStep; }
    int getCountdown() const { return _countdown; }
    engine::ui::Widget* getLayoutRoot() const { return _root; }
    editor::Armature* getCover() const { return _cover; }
    ButtonArmature* getStartButton() const { return _startButton; }
    // A login (or the account pop-up) is under way: start does nothing more.
    bool isLoggingIn() const { return _loggingIn; }

private:
    // buttonCallBack for a widget's touches.
    engine::ui::Widget::TouchEventCallback touchHandler();
    engine::ui::Widget* widget(const char* name) const;
    void showWidget(const char* name, bool shown) const;
    void addCover();
    void addStartButton();
    void playCoverLoop(editor::Armature* armature, editor::MovementEventType type, const std::string& movement);
    void start();
    void openAccountPopup(int z);
    void entered();
    void leave();

    engine::ui::Widget* _root = nullptr;          // a child
    editor::Armature* _cover = nullptr;           // a child of the layout (or of this layer)
    ButtonArmature* _startButton = nullptr;       // a child of the layout (or of this layer)
    int _loadStep = 0;
    int _countdown = 0;
    bool _loggingIn = false;
    bool _entering = false;
    Liveness _liveness;
};
