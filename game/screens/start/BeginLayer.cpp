/*
 * Takes the player from the title picture to the main menu, with small state fields deciding what
 * a tap or a tick may still do. init() builds the screen and initLayer() reads the closing
 * countdown, which update() then runs down. A tap on the start button goes through
 * buttonCallBack() to start(), which either logs in or goes straight to startLoad(). From there
 * loadCallBack() advances _loadStep once a frame, and toGame(), entered() and leave() must follow
 * in that order. _countdown, _loggingIn, _loadStep and _entering keep these phases from starting
 * twice or overlapping.
 */
#include "game/screens/start/BeginLayer.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/LoadingBar.h"
#include "game/net/AccountLogin.h"
#include "game/core/ButtonArmature.h"
#include "game/net/ChannelFunctions.h"
#include "game/screens/start/DengLu.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/net/NetReply.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

const char* const kScreen = "BeginLayer";
const char* const kMusic = "beijing2.mp3";
// Where the cover and the start button go when the layout has no place for them.
const engine::Vec2 kStartButtonFallback(425.0f, 96.0f);
const engine::Color4B kBackdrop(246, 178, 110, 255);
// A negative order draws the colour beneath children that have the default order of 0.
const int kBackdropZ = -1;

// True at the end of a single run and at the end of a round of a looping movement, so the
// listeners below work however the movement is set to repeat.
bool movementEnded(editor::MovementEventType type)
{
    return type == editor::MovementEventType::COMPLETE || type == editor::MovementEventType::LOOP_COMPLETE;
}

} // namespace

BeginLayer* BeginLayer::create()
{
    return engine::createAutoreleased<BeginLayer>();
}

BeginLayer::~BeginLayer() = default;

// The order matters: the armature data and the layout must be there before addCover() and
// initLayer(), which build armatures from the one and look up their places in the other.
bool BeginLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    setKeyboardEnabled(true);
    // addCover() and addStartButton() both build kArmature from this data; leave() gives it up
    // again.
    editor::ArmatureDataManager::getInstance()->addArmatureFileInfo(kArmatureFile);
    _root = ScreenLayout::attach(this, kLayoutFile, engine::Node::INVALID_TAG);
    // A warm ground under the layout: the cover and the start button show on it even
    // when the layout draws no background of its own. Under an opaque one it would
    // only cost a window of pixels every frame.
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    if (!ScreenLayout::coversOpaquely(_root, window)) {
        if (engine::LayerColor* backdrop = engine::LayerColor::create(kBackdrop)) {
            addChild(backdrop, kBackdropZ);
        }
    }
    addCover();
    for (const char* name : {"Button_shezhi", "Button_bangzhu"}) {
        if (engine::ui::Widget* button = widget(name)) {
            button->addTouchEventListener(touchHandler());
        }
    }
    initLayer();
    // The server's state comes with its time, after the screen is up.
    schedule(static_cast<engine::SEL_SCHEDULE>(&BeginLayer::showSign), kSignSeconds);
    // The loading panel waits here, hidden and at zero, until startLoad() shows it.
    showWidget("Panel_ziyuan", false);
    if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(widget("ProgressBar_ziyuan"))) {
        bar->setPercent(0.0f);
    }
    showWidget("Image_tou", false);
    if (_cover != nullptr) {
        _cover->getAnimation()->play("fengchuxian", -1, -1);
        // The end of the entrance movement hands over to playCoverLoop().
        _cover->getAnimation()->setMovementEventCallFunc(
            [this](editor::Armature* armature, editor::MovementEventType type, const std::string& movement) {
                playCoverLoop(armature, type, movement);
            });
    }
    return true;
}

// Image_169 only marks a place in the layout. The cover joins the same parent, so the copied
// position means the same spot, and the marker is hidden. Without it the cover goes to the middle
// of the window, at (480, 320) in one of 960 by 640.
void BeginLayer::addCover()
{
    _cover = editor::Armature::create(kArmature);
    if (_cover == nullptr) {
        engine::log("%s: no cover armature %s", kScreen, kArmature);
        // The screen works on without a cover: _cover stays null, which init() and toGame() test
        // before using it.
        return;
    }
    engine::ui::Widget* place = widget("Image_169");
    if (place != nullptr && place->getParent() != nullptr) {
        _cover->setPosition(place->getPosition());
        place->getParent()->addChild(_cover);
        place->setVisible(false);
    } else {
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        _cover->setPosition(engine::Vec2(window.width / 2.0f, window.height / 2.0f));
        addChild(_cover);
    }
}

// Acts once. The loop starts at the first end reported, and the listener is then taken off, since
// otherwise the end of each round would start the loop again from its first frame.
void BeginLayer::playCoverLoop(editor::Armature*, editor::MovementEventType type, const std::string&)
{
    if (!movementEnded(type) || _cover == nullptr) {
        return;
    }
    _cover->getAnimation()->play("fengxunhuan", -1, -1);
    _cover->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
}

void BeginLayer::onEnter()
{
    MenuLayer::onEnter();
    // Decided on each entry rather than in init(), so the button follows whether an account is
    // stored by now. With the channel plugins loaded it stays hidden and gets no listener.
    if (engine::ui::Widget* change = widget("Button_qhzh01")) {
        change->setVisible(false);
        if (!channelPluginsLoaded) {
            change->addTouchEventListener(touchHandler());
            change->setVisible(AccountLogin::hasStoredAccount());
        }
    }
    playMusic(kMusic, true);
}

void BeginLayer::addStartButton()
{
    _startButton = ButtonArmature::create(kArmature, "anniuxunhuan", "", "");
    if (_startButton == nullptr) {
        engine::log("%s: no start button armature %s", kScreen, kArmature);
        return;
    }
    _startButton->play("anniuchuxian");
    ButtonArmature* button = _startButton;
    // The listener stays on after the entrance movement, so a reported end of anniuxunhuan plays
    // it again too.
    _startButton->setMovementEventCallFunc(
        [button](editor::Armature*, editor::MovementEventType type, const std::string&) {
            if (movementEnded(type)) {
                button->play("anniuxunhuan");
            }
        });
    // The button takes the name of the layout's own start widget, because buttonCallBack() tells
    // the buttons apart by name.
    _startButton->setName(kStartName);
    _startButton->addTouchEventListener(touchHandler());
    // Looked up before the new button joins the tree; afterwards two nodes could answer to this
    // name.
    engine::ui::Widget* place = widget(kStartName);
    if (place != nullptr && place->getParent() != nullptr) {
        place->setVisible(false);
        _startButton->setPosition(place->getPosition());
        place->getParent()->addChild(_startButton, kStartButtonZ);
    } else {
        _startButton->setPosition(kStartButtonFallback);
        addChild(_startButton, kStartButtonZ);
    }
}

// Runs in init() and again from update() when the countdown is over. It reads the closing time
// afresh, so a value that is still not zero simply starts another countdown.
void BeginLayer::initLayer()
{
    if (_startButton == nullptr) {
        addStartButton();
    }
    _countdown = UserData::getInstance()->getDayang();
    if (_countdown != 0) {
        showWidget("Image_tingzhi", true);
        showWidget("Image_kaishi", false);
        showWidget("Image_lixian", false);
        if (auto* digits = dynamic_cast<engine::LabelProtocol*>(widget("AtlasLabel_daojishi"))) {
            digits->setString(GameTools::getTimeString(_countdown));
        }
        // One tick a second, because update() takes one off _countdown each time.
        schedule(static_cast<engine::SEL_SCHEDULE>(&BeginLayer::update), 1.0f);
    } else {
        unschedule(static_cast<engine::SEL_SCHEDULE>(&BeginLayer::update));
        showWidget("Image_tingzhi", false);
        // Called directly so that the sign is right at once, without waiting for the next
        // quarter-second tick.
        showSign(0.0f);
    }
}

// Polled, because the server state can change while the screen is up. State 2 counts as online,
// and state 3 does so only when isOnlineVersion() holds. State 0 hides both signs, and other
// values show Image_lixian.
void BeginLayer::showSign(float)
{
    if (_countdown != 0) {
        return; // the closed sign and its countdown
    }
    const int state = UserData::getInstance()->getServerState();
    const bool online = state == 2 || (state == 3 && isOnlineVersion());
    showWidget("Image_kaishi", online);
    showWidget("Image_lixian", state != 0 && !online);
}

void BeginLayer::update(float)
{
    // before keeps the value from ahead of the decrement. From 2, the first tick shows 1; on the
    // next, before is 1 and _countdown is 0, so the ticking stops and initLayer() reads the
    // closing time again.
    const int before = _countdown--;
    if (before <= 1) {
        unschedule(static_cast<engine::SEL_SCHEDULE>(&BeginLayer::update));
        initLayer();
        return;
    }
    if (auto* digits = dynamic_cast<engine::LabelProtocol*>(widget("AtlasLabel_daojishi"))) {
        digits->setString(GameTools::getTimeString(_countdown));
    }
}

void BeginLayer::buttonCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    auto* button = dynamic_cast<engine::ui::Widget*>(sender);
    // Only a finished touch counts; the other touch phases come through the same listener and are
    // dropped.
    if (type != engine::ui::Widget::TouchEventType::ENDED || button == nullptr) {
        return;
    }
    playClickSound();
    const std::string& name = button->getName();
    engine::log("savlen: %s ENDED", name.c_str());
    RootLayer* root = RootLayer::get();
    if (name == kStartName) {
        start();
    } else if (name == "Button_shezhi") {
        if (root != nullptr) {
            root->showPauseLayer(2);
        }
    } else if (name == "Button_bangzhu") {
        if (root != nullptr) {
            root->showShiPu(3);
        }
    } else if (name == "Button_qhzh01") {
        openAccountPopup(RootLayer::kZDengLuSwitch);
    }
}

// The order of the tests decides. With the channel plugins and state 2, a countdown of 30 does not
// stop the login; without the plugins the same countdown ends the tap here. With no countdown,
// state 1 starts offline, while state 2 uses the stored account or opens the pop-up.
void BeginLayer::start()
{
    showWidget("Button_qhzh01", false);
    if (_loadStep > 0 || _loggingIn) {
        return; // already logging in or loading
    }
    UserData* player = UserData::getInstance();
    const int state = player->getServerState();
    const bool online = state == 2 || (state == 3 && isOnlineVersion());
    // The channel kit logs in whatever the closing countdown says, but only when the game
    // server can take its login; an unreachable server plays offline either way.
    if (channelPluginsLoaded && online) {
        engine::log("%s: channel login", kScreen);
        channelLogin();
        return;
    }
    if (_countdown != 0 || state == 0) {
        return; // closed for now, or the server has not told its state yet
    }
    if (!online) {
        engine::log("%s: offline start", kScreen);
        // Set before the loading starts; entered() later asks for this flag before it calls
        // showGuangGao().
        player->setIsLianwang(false);
        startLoad();
        return;
    }
    if (AccountLogin::hasStoredAccount()) {
        engine::log("%s: login with the stored account", kScreen);
        // Taps are blocked only if the call returns true; loginCallBack() lifts the block when the
        // reply comes.
        _loggingIn = AccountLogin::sendStoredLogin(loginHandler(AccountLogin::storedPassword()));
    } else {
        openAccountPopup(RootLayer::kZDengLu);
    }
}

// The order given is a minimum. With z 50 and this screen at 80 the pop-up goes to 81; with this
// screen at 20 it stays at 50.
void BeginLayer::openAccountPopup(int z)
{
    RootLayer* root = RootLayer::get();
    if (root == nullptr || root->node()->getChildByName(DengLu::kName) != nullptr) {
        return; // one pop-up at a time
    }
    DengLu* popup = DengLu::create();
    if (popup == nullptr) {
        engine::log("%s: the account pop-up could not be built", kScreen);
        return;
    }
    engine::log("%s: account pop-up", kScreen);
    popup->setName(DengLu::kName);
    // Never beneath this screen, which lies higher after a return to the start.
    root->node()->addChild(popup, std::max(z, getLocalZOrder() + 1));
}

// The password is copied into the handler, so the reply is matched with what was really sent. The
// guard is the inner wrapper, so the outer hidingOverlay() does not depend on this screen still
// being there.
NetManage::ResponseHandler BeginLayer::loginHandler(const std::string& sentPassword)
{
    return AccountLogin::hidingOverlay(_liveness.guard(
        [this, sentPassword](engine::network::HttpClient*, engine::network::HttpResponse* response) {
            loginCallBack(response, sentPassword);
        }));
}

void BeginLayer::loginCallBack(engine::network::HttpResponse* response, const std::string& sentPassword)
{
    // Cleared before the reply is examined, so that after a failure the player can tap start
    // again.
    _loggingIn = false;
    // Starts at a value other than 1, so a status that was never filled in cannot pass for
    // success.
    int status = -1;
    const std::unique_ptr<NetReply> reply =
        AccountLogin::readStatus(AccountLogin::kLoginPath, response, "yonghumingmimabuzhengqu", status);
    if (reply != nullptr && status == 1 && AccountLogin::accept(reply->first(), true, sentPassword)) {
        engine::log("%s: login accepted", kScreen);
        startLoad();
    }
}

// Reached from start(), from loginCallBack() and from the account pop-up, so it must stand being
// called twice. _loadStep is still 0 until the first frame's step; the schedule test covers that
// gap.
void BeginLayer::startLoad()
{
    if (_loadStep > 0 || isScheduled(static_cast<engine::SEL_SCHEDULE>(&BeginLayer::loadCallBack))) {
        return; // the loading runs once
    }
    _loggingIn = false;
    if (_startButton != nullptr) {
        _startButton->setVisible(false);
    }
    showWidget(kStartName, false);
    showWidget("Panel_ziyuan", true);
    schedule(static_cast<engine::SEL_SCHEDULE>(&BeginLayer::loadCallBack));
}

void BeginLayer::loadCallBack(float)
{
    RootLayer* root = RootLayer::get();
    if (root == nullptr || _loadStep >= kLoadSteps) {
        unschedule(static_cast<engine::SEL_SCHEDULE>(&BeginLayer::loadCallBack));
        return;
    }
    ++_loadStep;
    // Whole-number division: step 1 gives 11, step 5 gives 55 and step 9 exactly 100.
    const int percent = 100 * _loadStep / kLoadSteps;
    if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(widget("ProgressBar_ziyuan"))) {
        bar->setPercent(static_cast<float>(percent));
        if (engine::ui::Widget* head = widget("Image_tou")) {
            const float width = bar->getContentSize().width;
            // Treats the bar's position as its middle. With a width of 400, 11 percent puts the
            // head 156 to the left of it and 100 percent puts it 200 to the right.
            head->setPositionX(bar->getPositionX() + static_cast<float>(percent - 50) * width / 100.0f);
        }
    }
    // Comes last, so that _loadStep and the bar already count this step when the root layer does
    // its work.
    root->loadStep(_loadStep);
}

void BeginLayer::toGame()
{
    unschedule(static_cast<engine::SEL_SCHEDULE>(&BeginLayer::loadCallBack));
    // A second call must not restart the closing movement or bring up the menu twice.
    if (_entering) {
        return;
    }
    _entering = true;
    engine::log("%s: toGame", kScreen);
    showWidget(kStartName, false);
    showWidget("Panel_ziyuan", false);
    setButtonsTouchEnabled(false);
    if (_cover == nullptr) {
        // Run as an action, so that entered() comes after toGame() has returned.
        runAction(engine::CallFunc::create([this] { entered(); }));
        return;
    }
    _cover->getAnimation()->play("fengjinru", -1, -1);
    // Replaces the listener from init() if that is still set; otherwise the end of this movement
    // would make playCoverLoop() start the idle loop.
    _cover->getAnimation()->setMovementEventCallFunc(
        [this](editor::Armature*, editor::MovementEventType type, const std::string&) {
            if (movementEnded(type)) {
                // Taken off first, so a further end event cannot call entered() again.
                _cover->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
                entered();
            }
        });
}

// Undoes the touch lock of toGame() and brings up the menu while this screen still exists; the
// removal follows in leave().
void BeginLayer::entered()
{
    setButtonsTouchEnabled(true);
    RootLayer* root = RootLayer::get();
    if (root != nullptr) {
        root->showGameMenu();
        const UserData* player = UserData::getInstance();
        if (!player->getIsYinDao() && player->getIsLianwang()) {
            root->showGuangGao();
        }
    }
    // Never removed from inside the armature's own callback: after it, on the next step.
    runAction(engine::CallFunc::create([this] { leave(); }));
}

void BeginLayer::leave()
{
    RootLayer* root = RootLayer::get();
    // Only the screen that the root layer still holds as its start screen may clear that entry; a
    // newer one in its place is left alone.
    if (root != nullptr && root->screen(RootLayer::Screen::Start) == this) {
        root->clearBeginLayer();
    }
    editor::ArmatureDataManager::getInstance()->removeArmatureFileInfo(kArmatureFile);
    removeFromParent(); // last: this screen may be gone after it
}

void BeginLayer::setButtonsTouchEnabled(bool enabled)
{
    if (_startButton != nullptr) {
        _startButton->setTouchEnabled(enabled);
    }
    for (const char* name : {"Button_shezhi", "Button_bangzhu"}) {
        if (engine::ui::Widget* button = widget(name)) {
            button->setTouchEnabled(enabled);
            button->addTouchEventListener(touchHandler());
        }
    }
}

void BeginLayer::onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event*)
{
    // A hidden title screen ignores the back key.
    if (keyCode == engine::EventKeyboard::KeyCode::KEY_BACK && isVisible()) {
        exitGame(0);
    }
}

// Captures this without a guard, as the widgets that hold it are part of this screen's own tree. A
// network reply can outlive the screen, which is why loginHandler() uses _liveness.
engine::ui::Widget::TouchEventCallback BeginLayer::touchHandler()
{
    return [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { buttonCallBack(sender, type); };
}

engine::ui::Widget* BeginLayer::widget(const char* name) const
{
    return ScreenLayout::find(_root, name, kScreen);
}

// A name that the layout lacks is skipped, so callers need no test of their own.
void BeginLayer::showWidget(const char* name, bool shown) const
{
    if (engine::ui::Widget* found = widget(name)) {
        found->setVisible(shown);
    }
}
