#pragma once

#include <string>

#include "engine/widgets/Widget.h"
#include "game/base/Liveness.h"
#include "game/core/MenuLayer.h"
#include "game/net/NetManage.h"

namespace engine {
namespace ui {
class TextField;
} // namespace ui
} // namespace engine

// The start screen's account pop-up: a login panel (account, password; log in,
// register, play as a guest) and a registration panel (account, password twice, mail).
// A login or guest login that the server accepts closes it and starts the loading;
// a registration fills the login panel with the new account. It has no close button:
// the player leaves it only by logging in.
class DengLu : public MenuLayer {
public:
    static constexpr int kLayoutTag = 123;
    static constexpr const char* kName = "DengLu";
    static constexpr const char* kLayoutFile = "SavlenUI_zhuce.ExportJson";

    static DengLu* create();

    bool init() override;
    void onEnter() override;
    void buttonCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // Takes the keyboard from every field.
    void closeKeyboard();
    // sentPassword: the password the request sent, empty for a guest's login.
    void loginCallBack(engine::network::HttpResponse* response, const std::string& sentPassword);
    void registerCallBack(engine::network::HttpResponse* response, const std::string& sentPassword);

    engine::ui::Widget* getLayoutRoot() const { return _root; }

private:
    engine::ui::Widget* widget(const char* name) const;
    engine::ui::TextField* field(const char* name) const;
    std::string fieldText(const char* name) const;
    void setFieldText(const char* name, const std::string& text) const;
    void showLoginPanel(bool login) const;
    void login();
    void registerAccount();
    void guestLogin();
    NetManage::ResponseHandler handler(
        void (DengLu::*member)(engine::network::HttpResponse*, const std::string&), const std::string& sentPassword);

    engine::ui::Widget* _root = nullptr; // a child
    Liveness _liveness;
};
