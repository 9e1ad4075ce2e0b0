/*
 * Lets the player log in, register or enter as a guest from two panels of one layout, of which one
 * shows at a time. Touches arrive in buttonCallBack(), which opens the keyboard on a field, swaps
 * the panels or sends a request through AccountLogin. Replies come back through handler() together
 * with the password that was sent. An accepted login starts the loading on the start screen and
 * removes the pop-up, while an accepted registration only fills in the login panel, so the player
 * still has to log in.
 */
#include "game/screens/start/DengLu.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/widgets/TextField.h"
#include "game/net/AccountLogin.h"
#include "game/screens/start/BeginLayer.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/net/NetReply.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

const char* const kScreen = "DengLu";

// Each tap area opens the keyboard on its field.
struct TapArea {
    const char* area;
    const char* field;
};
// Searched by the name of the touched widget, so an area missing here would get no listener and
// open no keyboard.
const TapArea kTapAreas[] = {
    {"Image_dl_zhanghao", "TextField_dl_zhanghao"},
    {"Image_dl_mima", "TextField_dl_mima"},
    {"Image_zc_1", "TextField_zc_1"},
    {"Image_zc_2", "TextField_zc_2"},
    {"Image_zc_3", "TextField_zc_3"},
    {"Image_zc_4", "TextField_zc_4"},
};
// The fields that init() closes to direct touch and closeKeyboard() releases; a new text field
// belongs here and in kTapAreas.
const char* const kFields[] = {"TextField_dl_zhanghao", "TextField_dl_mima", "TextField_zc_1", "TextField_zc_2",
    "TextField_zc_3", "TextField_zc_4"};
// The login password and the two registration fields that registerAccount() hands to
// registrationError() as the password and its repeat.
const char* const kPasswordFields[] = {"TextField_dl_mima", "TextField_zc_2", "TextField_zc_3"};
const char* const kButtons[] = {"Button_dl_zc", "Button_zc_zc", "Button_dl_dl", "Button_ykjl"};

} // namespace

DengLu* DengLu::create()
{
    return engine::createAutoreleased<DengLu>();
}

bool DengLu::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    // Comes before the lookups below, which all search _root.
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    const auto callback = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        buttonCallBack(sender, type);
    };
    if (engine::ui::Widget* back = widget("Button_guanbi")) {
        back->addTouchEventListener(callback);
    }
    for (const TapArea& tap : kTapAreas) {
        if (engine::ui::Widget* area = widget(tap.area)) {
            area->addTouchEventListener(callback);
            area->setTouchEnabled(true);
        }
    }
    for (const char* name : kButtons) {
        if (engine::ui::Widget* button = widget(name)) {
            button->addTouchEventListener(callback);
            button->setTouchEnabled(true);
        }
    }
    // Modal: the start screen beneath takes no touch while the pop-up is open.
    GameTools::swallowTouches(this);
    showLoginPanel(true);
    for (const char* name : kFields) {
        if (engine::ui::TextField* text = field(name)) {
            // The fields take no touch themselves; the tap areas around them do, and
            // buttonCallBack() then opens the keyboard.
            text->setTouchEnabled(false);
        }
    }
    // Passwords never show, whatever the layout says.
    for (const char* name : kPasswordFields) {
        if (engine::ui::TextField* text = field(name)) {
            text->setPasswordEnabled(true);
        }
    }
    if (AccountLogin::hasStoredAccount()) {
        setFieldText("TextField_dl_zhanghao", AccountLogin::storedName());
        setFieldText("TextField_dl_mima", UserData::getInstance()->getStringForKey("password", ""));
    }
    return true;
}

void DengLu::onEnter()
{
    MenuLayer::onEnter();
}

void DengLu::buttonCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    auto* button = dynamic_cast<engine::ui::Widget*>(sender);
    if (type != engine::ui::Widget::TouchEventType::ENDED || button == nullptr) {
        return;
    }
    // Comes before the new field is opened, so only one holds the keyboard: a tap on Image_zc_2
    // while TextField_zc_1 is being edited releases the first and then attaches TextField_zc_2.
    closeKeyboard();
    playClickSound();
    const std::string& name = button->getName();
    engine::log("savlen: %s ENDED", name.c_str());
    for (const TapArea& tap : kTapAreas) {
        if (name == tap.area) {
            if (engine::ui::TextField* text = field(tap.field)) {
                text->attachWithIME();
            }
            return;
        }
    }
    if (name == "Button_dl_zc") {
        showLoginPanel(false);
    } else if (name == "Button_guanbi") {
        // Leads back from registration to login; the pop-up itself stays open.
        showLoginPanel(true);
    } else if (name == "Button_zc_zc") {
        registerAccount();
    } else if (name == "Button_dl_dl") {
        login();
    } else if (name == "Button_ykjl") {
        guestLogin();
    }
}

// Nothing records which field is being edited, so each one is detached.
void DengLu::closeKeyboard()
{
    for (const char* name : kFields) {
        if (engine::ui::TextField* text = field(name)) {
            text->detachWithIME();
        }
    }
}

// The name is checked before anything is sent; whether the password fits is left to the server's
// reply.
void DengLu::login()
{
    const std::string name = fieldText("TextField_dl_zhanghao");
    if (!AccountLogin::isPlainName(name)) {
        AccountLogin::prompt("yinwenhuoshuzi");
        return;
    }
    const std::string password = fieldText("TextField_dl_mima");
    AccountLogin::sendLogin(name, password, handler(&DengLu::loginCallBack, password));
}

void DengLu::registerAccount()
{
    const std::string name = fieldText("TextField_zc_1");
    const std::string password = fieldText("TextField_zc_2");
    // A null result means that the input is acceptable; otherwise it is the key of the message to
    // show, and nothing is sent. The fourth field takes no part in this check.
    if (const char* error = AccountLogin::registrationError(name, password, fieldText("TextField_zc_3"))) {
        AccountLogin::prompt(error);
        return;
    }
    AccountLogin::sendRegistration(name, password, fieldText("TextField_zc_4"), handler(&DengLu::registerCallBack, password));
}

// A stored account comes first, so a new guest login is requested only when none is stored.
void DengLu::guestLogin()
{
    if (AccountLogin::hasStoredAccount()) {
        AccountLogin::sendStoredLogin(handler(&DengLu::loginCallBack, AccountLogin::storedPassword()));
    } else {
        AccountLogin::sendGuestLogin(handler(&DengLu::loginCallBack, ""));
    }
}

// The member pointer picks the method that takes the reply, so login and registration share one
// binding. The password is copied, since the field may be edited before the reply arrives, and the
// guard drops the reply once the pop-up is gone.
NetManage::ResponseHandler DengLu::handler(
    void (DengLu::*member)(engine::network::HttpResponse*, const std::string&), const std::string& sentPassword)
{
    return AccountLogin::hidingOverlay(_liveness.guard(
        [this, member, sentPassword](engine::network::HttpClient*, engine::network::HttpResponse* response) {
            (this->*member)(response, sentPassword);
        }));
}

void DengLu::loginCallBack(engine::network::HttpResponse* response, const std::string& sentPassword)
{
    int status = -1;
    const std::unique_ptr<NetReply> reply =
        AccountLogin::readStatus(AccountLogin::kLoginPath, response, "yonghumingmimabuzhengqu", status);
    // The tests run from left to right, so accept() sees only a reply that exists and has status
    // 1. On failure the pop-up stays open for another try.
    if (reply == nullptr || status != 1 || !AccountLogin::accept(reply->first(), false, sentPassword)) {
        return;
    }
    engine::log("%s: login accepted", kScreen);
    RootLayer* root = RootLayer::get();
    // Null when there is no root layer or no start screen of this type; the pop-up then closes
    // without starting the loading.
    BeginLayer* start = root != nullptr ? dynamic_cast<BeginLayer*>(root->screen(RootLayer::Screen::Start)) : nullptr;
    if (start != nullptr) {
        start->startLoad();
    }
    removeFromParent(); // last: this pop-up may be gone after it
}

// Status 0 is a refusal with a message of its own and 1 is success; other values change nothing on
// the screen.
void DengLu::registerCallBack(engine::network::HttpResponse* response, const std::string& sentPassword)
{
    int status = -1;
    const std::unique_ptr<NetReply> reply = AccountLogin::readReply(AccountLogin::kRegisterPath, response);
    if (reply == nullptr || !reply->status(status)) {
        return;
    }
    if (status == 0) {
        // The server names the rule that failed (a password too long in bytes, say).
        AccountLogin::promptRefusal(reply->first(), "yonghumingyijingcunzai");
        return;
    }
    if (status != 1) {
        return;
    }
    AccountLogin::storeRegistered(reply->first(), sentPassword);
    AccountLogin::prompt("zhucechenggong");
    // Starts as the typed name, which stands unless the reply puts its own username in its place.
    // It must be read before the loop below empties the field.
    std::string name = fieldText("TextField_zc_1");
    reply->first().getObject("userData").getString("username", name);
    setFieldText("TextField_dl_zhanghao", name);
    // Uses the password that was sent, not the field's text, which may have changed while the
    // request was under way.
    setFieldText("TextField_dl_mima", sentPassword);
    showLoginPanel(true);
    for (const char* name : {"TextField_zc_1", "TextField_zc_2", "TextField_zc_3", "TextField_zc_4"}) {
        setFieldText(name, "");
    }
}

engine::ui::Widget* DengLu::widget(const char* name) const
{
    return ScreenLayout::find(_root, name, kScreen);
}

// Null both when the layout has no such widget and when the widget is not a text field, so callers
// test just once.
engine::ui::TextField* DengLu::field(const char* name) const
{
    return dynamic_cast<engine::ui::TextField*>(widget(name));
}

// A missing field reads as empty text, so the checks before sending still get a valid string.
std::string DengLu::fieldText(const char* name) const
{
    const engine::ui::TextField* text = field(name);
    return text != nullptr ? text->getStringValue() : std::string();
}

void DengLu::setFieldText(const char* name, const std::string& text) const
{
    if (engine::ui::TextField* target = field(name)) {
        target->setText(text);
    }
}

// Both panels are set from the one flag, so they never show together.
void DengLu::showLoginPanel(bool login) const
{
    if (engine::ui::Widget* panel = widget("Panel_dl")) {
        panel->setVisible(login);
    }
    if (engine::ui::Widget* panel = widget("Panel_yhzc")) {
        panel->setVisible(!login);
    }
}
