/*
 * Runs the menu between levels, apart from the map itself: wires the layout's buttons, keeps the
 * counters, badges and calendar page current, and sends a tap to the screen it opens. init()
 * attaches the layout first, because getWidgetByName() searches under _root, and then adds the
 * map; onEnter() starts the per-frame update and refreshes what depends on the player's progress.
 * A finished tap reaches buttonCallBack(), which tries the widget's name and leaves the rest to
 * openScreen(), which goes by tag. Player values are read from UserData afresh each time rather
 * than kept here.
 */
#include "game/screens/menu/GameMenu.h"

#include <ctime>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/editor-data/Armature.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/RepeatForever.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/ImageView.h"
#include "game/net/ChannelFunctions.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/core/ReturnGate.h"
#include "game/tutorial/GuideManage.h"
#include "game/net/NetManage.h"
#include "game/net/NetReply.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/net/TongjiFunctions.h"
#include "game/player/UserData.h"
#include "game/base/GameClock.h"
#include "game/data/WordsFormat.h"

namespace {

const char* const kScreen = "GameMenu";
const char* const kQitianPath = "user/qitiandenglu.lua";
const int kBackKey = 6;
const int kUpgradeFromLevel = 3;
const int kGardenFromLevel = 2;
const int kLastSevenDayCount = 6;

// Tags of the buttons the handler tells apart when their names do not.
enum MenuTag {
    // The values 1, 2, 3, 6, 8 and 11 double as the digits in the Button_menu_%d names: init()
    // tags those buttons with its loop variable, so renumbering one here breaks its match in
    // openScreen().
    kUpgrade = 1,
    kSettings = 2,
    kFriends = 3,
    kMail = 6,
    kShop = 8,
    kSevenDay = 9,
    kFirstTopUp = 10,
    kItemShop = 11,
    kActivities = 101,
    kComingSoon = 102,
    kChestDraw = 103,
};

RootLayer* root()
{
    return RootLayer::get();
}

// b may be null for a widget with a single name; comparing a std::string with a null pointer is
// undefined, hence the test before the second comparison.
bool named(const std::string& name, const char* a, const char* b)
{
    return name == a || (b != nullptr && name == b);
}

} // namespace

GameMenu* GameMenu::create()
{
    return engine::createAutoreleased<GameMenu>();
}

GameMenu::~GameMenu()
{
    // Gives back the reference taken in mapTemplates(); the pointer is still null if the map file
    // could not be read.
    if (_mapTemplates != nullptr) {
        _mapTemplates->release();
    }
}

// Sets up what lasts for the menu's life. Level stones and chests are not built here but on
// entering the scene, through refreshMenu() and initGuanKa().
bool GameMenu::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    setName(RootLayer::kMenuName);
    setKeyboardEnabled(true);
    _root = ScreenLayout::attach(this, kLayoutFile, engine::Node::INVALID_TAG);
    findCounters();
    addMap();

    listen("Button_hd03", kFirstTopUp);
    listen("Button_hd04", kSevenDay);
    for (const int i : {1, 2, 3, 6, 8, 11}) {
        listen(engine::formatString("Button_menu_%d", i), i);
        // For these three the picture takes the tap as well, under the same tag, so button and
        // picture open the same screen.
        if (i == kFriends || i == kMail || i == kItemShop) {
            listen(engine::formatString("Image_menu_%d", i), i);
        }
    }
    applyUpgradeVisibility();
    if (engine::ui::Widget* dot = getWidgetByName("Image_110")) {
        // The pulse is started once; from then on update() only switches the dot's visibility.
        dot->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::ScaleTo::create(0.3f, 1.0f), engine::ScaleTo::create(0.3f, 0.9f), nullptr)));
        dot->setVisible(false);
    }
    listen("Button_hd01", kActivities);
    listen("Button_hd02", kComingSoon);
    // buttonCallBack() matches this name before any tag is looked at, which is why openScreen()
    // has no case for kChestDraw.
    listen("Button_cdbx01", kChestDraw);
    listen("Image_cdbx01", kChestDraw);
    // These are told apart by name, so INVALID_TAG leaves them the tag the layout gave them.
    for (const char* name : {"Button_sc011", "Button_js_011", "Button_ck_011", "Button_guanka"}) {
        listen(name, engine::Node::INVALID_TAG);
    }
    listen("Image_tx01", engine::Node::INVALID_TAG);
    if (engine::ui::Widget* avatar = getWidgetByName("Image_tx01")) {
        avatar->setTouchEnabled(true);
    }
    UserData* player = UserData::getInstance();
    if (auto* avatar = dynamic_cast<engine::ui::ImageView*>(getWidgetByName("Image_tx01"))) {
        avatar->loadTexture(engine::formatString("touxiang/touxiang_%d.png", player->getTouXiang()));
    }
    showName();
    showWidget("Panel_touche", false);
    // The upgrade screen's way back lies over the avatar, and other screens' buttons over
    // the menu's: a hurried second tap must not open another screen.
    ReturnGate::attach(this);
    return true;
}

// Joins a widget to buttonCallBack(). A name the layout lacks is skipped, so only that button
// stays dead and the rest of init() goes on.
void GameMenu::listen(const std::string& name, int tag)
{
    engine::ui::Widget* widget = getWidgetByName(name);
    if (widget == nullptr) {
        return;
    }
    if (tag != engine::Node::INVALID_TAG) {
        widget->setTag(tag);
    }
    widget->addTouchEventListener(handler(&GameMenu::buttonCallBack));
}

engine::ui::Widget::TouchEventCallback GameMenu::handler(
    void (GameMenu::*member)(engine::Ref*, engine::ui::Widget::TouchEventType))
{
    // The closure holds a bare this, which suits widgets that live under the menu; given to
    // anything that outlives the menu, it would call into a destroyed object.
    return [this, member](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { (this->*member)(sender, type); };
}

void GameMenu::onEnter()
{
    MenuLayer::onEnter();
    scheduleUpdate();
    refreshMenu();
}

void GameMenu::applyUpgradeVisibility()
{
    // At level 2 the button is hidden, at level 3 it appears.
    const bool shown = UserData::getInstance()->getGuankaTh() >= kUpgradeFromLevel;
    if (engine::ui::Widget* button = getWidgetByName("Button_menu_1")) {
        button->setVisible(shown);
        // A holder around the button is hidden and shown with it. The layout root is excluded, or
        // the whole menu would vanish below level 3.
        if (button->getParent() != nullptr && button->getParent() != _root) {
            button->getParent()->setVisible(shown);
        }
    }
}

void GameMenu::refreshMenu()
{
    UserData* player = UserData::getInstance();
    applyUpgradeVisibility();
    // The button's visibility is decided only here, so a change of either condition shows at the
    // next refresh, not at the next frame.
    showWidget("Button_hd04", player->getIsLianwang() && player->isNewPlayerPeriod);
    if (auto* avatar = dynamic_cast<engine::ui::ImageView*>(getWidgetByName("Image_tx01"))) {
        avatar->loadTexture(engine::formatString("touxiang/touxiang_%d.png", player->getTouXiang()));
    }
    showName();
    initGuanKa();
}

void GameMenu::buttonCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
    // A touch is reported in several phases; acting on ENDED alone gives one action per tap.
    if (type != engine::ui::Widget::TouchEventType::ENDED || widget == nullptr) {
        return;
    }
    playClickSound();
    GameTools::savePosition(widget);
    engine::log("savlen: %s ENDED", widget->getName().c_str());
    const std::string& name = widget->getName();
    UserData* player = UserData::getInstance();
    if (named(name, "Button_sc011", "Image_sc011")) {
        // On level 1 the tap only brings up a message; from level 2 on it opens the screen.
        if (player->getGuankaTh() >= kGardenFromLevel) {
            root()->showZhuangYuan();
        } else {
            prompt("dierguankaiqi", this);
        }
    } else if (named(name, "Button_js_011", "Image_js_011")) {
        root()->showShenmi();
    } else if (named(name, "Button_ck_011", "Image_ck_011")) {
        root()->showStorehouse(widget);
    } else if (named(name, "Button_cdbx01", "Image_cdbx01")) {
        root()->showBaoXiang();
    } else if (name == "Image_tx01") {
        root()->showPauseLayer(2);
    } else if (name == "Button_guanka") {
        // The start button: the panel of the level the marker stands on.
        player->setDangqianGuanka(player->getGuankaTh());
        root()->showGuankaInfo(player->getGuankaTh());
    } else {
        openScreen(widget);
    }
}

void GameMenu::openScreen(engine::ui::Widget* sender)
{
    // Reached for widgets whose name buttonCallBack() does not know. A tag without a case does
    // nothing.
    switch (sender->getTag()) {
    case kUpgrade:
        openUpgrades();
        break;
    case kSettings:
        root()->showPauseLayer(2);
        break;
    case kFriends:
        root()->showFriends(sender);
        break;
    case kMail:
        root()->showMail(sender);
        break;
    case kShop:
        root()->showShopScene(sender);
        break;
    case kSevenDay:
        root()->showMeiRiDengLu(sender);
        break;
    case kFirstTopUp:
        root()->showShouChongLiBao(2, false, 1);
        break;
    case kItemShop:
        root()->showShangDian(sender, false);
        break;
    case kActivities:
        root()->showHuodong(sender);
        break;
    case kComingSoon:
        prompt("jingqingqidai", this);
        break;
    default:
        break;
    }
}

void GameMenu::openUpgrades()
{
    UserData* player = UserData::getInstance();
    // A one-time hint: the value 1 is put back to 0 as soon as the player opens the upgrades.
    if (player->getShengjiTishi() == 1) {
        player->setShengjiTishi(0);
        showWidget("Image_110", false);
    }
    if (GameTools::getIntForKey("yindaoshengji_first", 0) != 0) {
        const engine::__String* label = SXmlManage::getInstance()->getString("xml/words.xml", "shengjicishu", "name");
        // A missing text is sent as an empty string, since the pointer must not be followed when
        // null.
        tongjiEvent("shengjicishu", label != nullptr ? label->getCString() : "");
    }
    root()->createShengJi();
}

void GameMenu::findCounters()
{
    _coins = getWidgetByName("AtlasLabel_jinbi");
    _diamonds = getWidgetByName("AtlasLabel_zuanshi");
    _stamina = getWidgetByName("AtlasLabel_tili");
    _vip = getWidgetByName("Label_vipcd03");
    engine::ui::Widget* holder = getWidgetByName("Image_menu_6");
    // A dot under the seven-day button is called Image_th01 too, so the search starts at the mail
    // button's picture and not at the root, where the other one might be found first.
    _mailDot = holder != nullptr ? ScreenLayout::find(holder, "Image_th01", kScreen) : nullptr;
    _calendarMonth = getWidgetByName("Label_rili_yue");
    _calendarDay = getWidgetByName("Label_rili_ri");
}

void GameMenu::setVisible(bool visible)
{
    if (visible == isVisible()) {
        return;
    }
    MenuLayer::setVisible(visible);
    if (visible) {
        updateLabels();
        updateMailBadge();
    }
}

void GameMenu::update(float)
{
    if (!isVisible()) {
        return;
    }
    updateLabels();
    updateMailBadge();
    showWidget("Image_110", anyUpgradeDone());
    // Tested on each visible frame, so the request goes out whenever the new-player period is
    // found to hold, even if that is after the menu entered.
    if (!_qitianSent && UserData::getInstance()->isNewPlayerPeriod) {
        sendQitian();
    }
}

void GameMenu::updateLabels()
{
    UserData* player = UserData::getInstance();
    setLabel(_coins, engine::formatString("%d", player->getJinbi()));
    setLabel(_diamonds, engine::formatString("%d", player->getZuanshi()));
    // The amount stands before a fixed 30: 12 reads "12:30".
    setLabel(_stamina, engine::formatString("%d:30", player->getTili()));
    setLabel(_vip, engine::formatString("%d", player->getVipLevel()));
    updateCalendar();
}

void GameMenu::updateCalendar()
{
    const time_t now = UserData::getInstance()->deviceTime();
    tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return;
    }
    const int month = local.tm_mon + 1;
    // Month and day in one number: 5 March gives 3 * 100 + 5 = 305. A day stays below 100, so two
    // dates cannot share a value, and the starting -1 equals none, so the first call fills the
    // page. Later calls on the same day stop at the comparison instead of formatting text every
    // frame.
    const int date = month * 100 + local.tm_mday;
    if (date == _calendarDate) {
        return;
    }
    _calendarDate = date;
    setLabel(_calendarMonth, WordsFormat::format("riliyue", {std::to_string(month)}));
    setLabel(_calendarDay, std::to_string(local.tm_mday));
}

void GameMenu::updateMailBadge()
{
    if (_mailDot != nullptr) {
        _mailDot->setVisible(isEmailFlag);
    }
}

bool GameMenu::anyUpgradeDone() const
{
    const int now = GameClock::now();
    for (int slot = 0; slot < kUpgradeSlots; ++slot) {
        // A slot whose stored index is 0 is passed over; its start and duration are not read.
        if (GameTools::getIntForKey(engine::formatString("shengji_index_%d", slot).c_str(), 0) == 0) {
            continue;
        }
        // Widened: stored values are outside data and may be anything.
        const long long due =
            static_cast<long long>(GameTools::getIntForKey(engine::formatString("shengji_kaishi_%d", slot).c_str(), 0))
            + GameTools::getIntForKey(engine::formatString("shengji_time_%d", slot).c_str(), 0);
        // Done from the due second on: a start of 1000 and a duration of 60 give 1060, so at 1059
        // the difference is 1 and the slot still runs, at 1060 it is 0 and the slot counts as
        // done.
        if (due - now < 1) {
            return true;
        }
    }
    return false;
}

void GameMenu::sendQitian()
{
    // Set before the reply is known, so a failed request is not repeated on the next frame;
    // setQitianSent(false) allows another one.
    _qitianSent = true;
    NetManage::getInstance()->sendMessageID(kQitianPath, "qiandao_id=1",
        _liveness.guard([this](NetState state, engine::__String* text) { qitiandengluCallBack(state, text); }));
}

void GameMenu::qitiandengluCallBack(NetState state, engine::__String* text)
{
    if (state != NetState::Success) {
        return;
    }
    const NetReply reply(kQitianPath, text);
    int status = 0;
    if (!reply.status(status) || status != 1) {
        return;
    }
    const ReplyObject answer = reply.first();
    const int count = answer.intOr("qitiandenglucishu", 0);
    int signedIn = 0;
    // Without the signed-in field the dot is left as it is. A count of 6 still goes on and 7 stops
    // here, while a missing count reads as 0 and goes on.
    if (!answer.getInt("shifouqiandao", signedIn) || count > kLastSevenDayCount) {
        return;
    }
    engine::ui::Widget* holder = ScreenLayout::find(getWidgetByName("Button_hd04"), "Image_hdtp01", kScreen);
    if (engine::ui::Widget* dot = ScreenLayout::find(holder, "Image_th01", kScreen)) {
        dot->setVisible(signedIn == 0);
    }
}

void GameMenu::onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event*)
{
    // Without the visibility test the key would also leave the game while the menu is hidden
    // behind another screen.
    if (static_cast<int>(keyCode) == kBackKey && isVisible()) {
        exitGame(0);
    }
}

engine::ui::Widget* GameMenu::getWidgetByName(const std::string& name) const
{
    return ScreenLayout::find(_root, name, kScreen);
}

void GameMenu::playMain1TeXiao()
{
    if (engine::ui::Widget* button = getWidgetByName("Button_menu_1")) {
        button->runAction(engine::Sequence::create(
            engine::ScaleTo::create(0.15f, 1.15f), engine::ScaleTo::create(0.15f, 1.0f), nullptr));
    }
}

void GameMenu::menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
    if (type != engine::ui::Widget::TouchEventType::ENDED || widget == nullptr) {
        return;
    }
    playSound("dianpu", false);
    GuideManage* guide = GuideManage::getInstance();
    const int id = guide->getGuideId();
    // When the running guide stands on one of these ids, the tap moves it on before the chapter
    // page opens.
    if (guide->getRunning() && (id == 1 || id == 2 || id == 10001 || id == 10002 || id == 10003)) {
        guide->nextStep();
    }
    root()->showGuanKaLayer(widget->getTag());
}

void GameMenu::showWidget(const std::string& name, bool shown) const
{
    if (engine::ui::Widget* widget = getWidgetByName(name)) {
        widget->setVisible(shown);
    }
}

void GameMenu::showName()
{
    engine::ui::Widget* name = getWidgetByName("Label_wjcdm01");
    setLabel(name, UserData::getInstance()->getName());
    // Comes after the text is set, because the fit depends on the width of the new name.
    GameTools::fitOnBar(name);
}

void GameMenu::setLabel(engine::ui::Widget* widget, const std::string& text) const
{
    // The cast goes sideways from Widget to the text interface, so one method serves every kind of
    // label. A null widget fails the cast and passes both branches silently.
    if (auto* label = dynamic_cast<engine::LabelProtocol*>(widget)) {
        label->setString(text);
    } else if (widget != nullptr) {
        engine::log("%s: \"%s\" shows no text", kScreen, widget->getName().c_str());
    }
}

// Looks the message up in words.xml by key; a key without an entry shows nothing.
void GameMenu::prompt(const char* key, engine::Node* parent)
{
    const engine::__String* text = SXmlManage::getInstance()->getString("xml/words.xml", key, "name");
    if (text != nullptr && root() != nullptr) {
        root()->showPrompt(text->getCString(), parent, RootLayer::kPromptSeconds);
    }
}
