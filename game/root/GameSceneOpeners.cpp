// The root layer's openers: every secondary screen and pop-up, at its z order and under
// the name other screens look it up by.
#include "engine/core/Log.h"
#include "engine/core/__String.h"
#include "engine/director/Director.h"
#include "game/screens/home/BaoXiang.h"
#include "game/screens/start/BeginLayer.h"
#include "game/screens/home/CangKuLayer.h"
#include "game/screens/shop/ChaoZhiTaoCan.h"
#include "game/screens/shop/ChouZuanShi.h"
#include "game/screens/social/EmailLayer.h"
#include "game/screens/shop/EverydayPay.h"
#include "game/core/FrameEndRemoval.h"
#include "game/level/GameLayer.h"
#include "game/root/GameScene.h"
#include "game/core/GameTools.h"
#include "game/screens/menu/GameMenu.h"
#include "game/screens/menu/GongGaoLayer.h"
#include "game/level/PauseLayer.h"
#include "game/tutorial/YinDaoLayer.h"
#include "game/screens/shop/GuangGaoLayer.h"
#include "game/screens/social/HaoYouLayer.h"
#include "game/screens/shop/HuodongLayer.h"
#include "game/screens/shop/JingBibuzu.h"
#include "game/screens/shop/MeiRiDengLu.h"
#include "game/screens/shop/QianDaoLayer.h"
#include "game/screens/shop/ShangDian.h"
#include "game/screens/home/ShengJi.h"
#include "game/screens/shop/ShenmiLayer.h"
#include "game/screens/social/ShiPuLayer.h"
#include "game/screens/shop/ShopScene.h"
#include "game/screens/shop/ShouChongLiBaoLayer.h"
#include "game/data/SXmlManage.h"
#include "game/screens/shop/TiLiLayer.h"
#include "game/player/UserData.h"
#include "game/screens/home/ZhuFuShu.h"
#include "game/screens/home/ZhuangYuanLayer.h"

namespace {

// Creates the screen and adds it to root at z; null when it could not be built.
template <class Screen>
Screen* open(GameScene* root, int z, const char* name = nullptr)
{
    // The name is set before the screen joins the root, so it can be found by name from the moment
    // it is a child. The result may be null, and callers that go on to use the screen have to
    // check it.
    Screen* screen = Screen::create();
    if (screen != nullptr) {
        if (name != nullptr) {
            screen->setName(name);
        }
        root->addChild(screen, z);
    }
    return screen;
}

} // namespace

// Without a source node the position saved earlier stays in force; centrePopPosition() replaces it
// instead.
void GameScene::savePopPosition(engine::Node* from)
{
    if (from != nullptr) {
        GameTools::savePosition(from);
    }
}

// Without a source node the pop-up position becomes the middle of the window, so one left by an
// earlier pop-up is not reused: a 1136 by 640 window gives (568, 320).
void GameScene::centrePopPosition(engine::Node* from)
{
    if (from != nullptr) {
        GameTools::savePosition(from);
        return;
    }
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    GameTools::setPopPosition(engine::Vec2(window.width / 2.0f, window.height / 2.0f));
}

void GameScene::showGongGao()
{
    open<GongGaoLayer>(this, kZGongGao);
}

void GameScene::showShiPu(int page)
{
    ShiPuLayer* book = open<ShiPuLayer>(this, kZShiPu);
    // The handle is set even when the book could not be built, so it does not go on pointing at an
    // earlier one.
    shiPuLayer.set(book);
    if (book != nullptr) {
        book->openShiPu();
        book->setPage(page);
    }
}

// An existing screen, perhaps hidden by closeShengJi(), is made visible again instead of being
// rebuilt.
void GameScene::createShengJi()
{
    // At most one upgrade screen: two would count the same stored upgrades down twice.
    if (ShengJi* upgrades = getShengJi()) {
        upgrades->setVisible(true);
        return;
    }
    shengJi.set(open<ShengJi>(this, kZShengJi));
}

// The level is paused before the screen comes up. createShengJi() alone leaves the level as it is,
// so callers choose between the two.
void GameScene::showShengJi()
{
    pauseGameLayer(true);
    createShengJi();
}

void GameScene::showZhuangYuan()
{
    if (getZhuangYuan() != nullptr) {
        return; // already open
    }
    zhuangYuan.set(open<ZhuangYuanLayer>(this, kZPopup));
}

void GameScene::showShenmi()
{
    if (getShenmi() != nullptr) {
        return; // already open
    }
    shenmi.set(open<ShenmiLayer>(this, kZShortage));
}

// The shop is kept in a member and may exist without being on show, so there are three cases: not
// built yet, built but without a parent, and already a child of the root. Under any other parent
// it is left where it is.
void GameScene::showShopScene(engine::Node* from)
{
    savePopPosition(from);
    if (shop == nullptr) {
        shopDue.due = true; // built now, on the deferred build's one road
        buildShop();
    }
    // The build can fail, so the pointer is tested a second time before its parent is asked for.
    if (shop == nullptr) {
        return;
    }
    if (shop->getParent() == nullptr) {
        addChild(shop, kZPopup);
    } else if (shop->getParent() == this) {
        // Shown already (a pop-up over it led here again): one screen, brought to the front.
        reorderChild(shop, kZPopup);
    }
}

void GameScene::showMeiRiDengLu(engine::Node* from)
{
    savePopPosition(from);
    open<MeiRiDengLu>(this, kZPopup);
}

// The position is saved before the screen is created, as in the other openers that take a source
// node. Without toPage1 the shop keeps the page it opens on.
void GameScene::showShangDian(engine::Node* from, bool toPage1)
{
    savePopPosition(from);
    ShangDian* items = open<ShangDian>(this, kZPopup);
    if (items != nullptr && toPage1) {
        items->setPage(1);
    }
}

void GameScene::showHuodong(engine::Node* from)
{
    savePopPosition(from);
    open<HuodongLayer>(this, kZPopup);
}

void GameScene::showEverydayPay()
{
    open<EverydayPay>(this, kZPopup);
}

// Shares kLibaoName with showShouChongLiBao(), so one gift pop-up stands at a time whichever
// opener came first. Here an existing one is left untouched, its current kind included.
void GameScene::showShouChong()
{
    if (getChildByName(kLibaoName) != nullptr) {
        return; // already shown
    }
    if (ShouChongLiBaoLayer* gift = open<ShouChongLiBaoLayer>(this, kZPopup, kLibaoName)) {
        gift->setLayer(2, true);
    }
}

void GameScene::showChaoZhiTaoCan()
{
    open<ChaoZhiTaoCan>(this, kZPopup);
}

void GameScene::showQianDao()
{
    open<QianDaoLayer>(this, kZPopup);
}

void GameScene::showZhuFuShu()
{
    open<ZhuFuShu>(this, kZPopup);
}

void GameScene::showChouZuanShi()
{
    open<ChouZuanShi>(this, kZPopup);
}

// Callers get the pop-up either way, the one already on show or a new one; null means that it
// could not be built.
engine::Node* GameScene::showTiLi()
{
    if (engine::Node* shown = getChildByName(kTiLiName)) {
        return shown;
    }
    return open<TiLiLayer>(this, kZPopupHigh, kTiLiName);
}

HaoYouLayer* GameScene::showHaoYou(engine::Node* from)
{
    centrePopPosition(from);
    return open<HaoYouLayer>(this, kZPopupHigh);
}

EmailLayer* GameScene::showEmail(engine::Node* from)
{
    centrePopPosition(from);
    return open<EmailLayer>(this, kZPopupHigh);
}

void GameScene::showGuangGao(bool daily)
{
    if (GuangGaoLayer* promotion = open<GuangGaoLayer>(this, kZGuangGao)) {
        promotion->initLayer(daily);
    }
}

// Found by name and type: a child of another type under that name casts to null and counts as no
// pop-up. With tell false, a pop-up already on show is left as it is.
void GameScene::showJinbiBuzu(bool tell)
{
    // A shortage pop-up already shown is not stacked again; it only says it once more.
    auto* shortage = dynamic_cast<JingBibuzu*>(getChildByName(kJinbiName));
    if (shortage == nullptr) {
        shortage = open<JingBibuzu>(this, kZShortage, kJinbiName);
    }
    if (shortage != nullptr && tell) {
        shortage->showTiShi();
    }
}

// Unlike showShouChong(), this reuses a gift pop-up already on show and switches it to the
// requested kind. A reused one keeps the z order it was opened with; kZLibaoTop applies to a new
// one.
void GameScene::showShouChongLiBao(int kind, bool tell, int arg)
{
    auto* gift = dynamic_cast<ShouChongLiBaoLayer*>(getChildByName(kLibaoName));
    if (gift == nullptr) {
        gift = open<ShouChongLiBaoLayer>(this, kZLibaoTop, kLibaoName);
    }
    if (gift == nullptr) {
        return;
    }
    // The kind is set before the message, so the text shown for it appears on the matching layer.
    gift->setLayer(kind, arg != 0);
    if (tell) {
        gift->showTiShi(kind);
    }
}

void GameScene::removeLibao()
{
    engine::Node* gift = getChildByName(kLibaoName);
    if (gift == nullptr) {
        return;
    }
    // Its own buttons call this: it leaves at the end of the frame, and from now on it
    // counts as closed.
    gift->setName("");
    // The node stays a child until the frame ends, so it has to be hidden here to disappear at
    // once.
    gift->setVisible(false);
    FrameEndRemoval::schedule(gift);
}

CangKuLayer* GameScene::showCangKu(engine::Node* from)
{
    savePopPosition(from);
    return open<CangKuLayer>(this, kZCangKu);
}

// Two checks come before the build: the level, and then the layer's name, which keeps a second
// chest screen from being stacked on the first.
void GameScene::showBaoXiang()
{
    if (UserData::getInstance()->getGuankaTh() < BaoXiang::kFromLevel) {
        // A missing text drops the prompt and nothing else; the return below still keeps the
        // screen shut.
        if (const engine::__String* text = SXmlManage::getInstance()->getString("xml/words.xml", "dishiguankaiqi", "name")) {
            showPrompt(text->getCString(), nullptr, kPromptSeconds);
        }
        return;
    }
    if (getChildByName(BaoXiang::kLayerName) != nullptr) {
        return; // already open
    }
    open<BaoXiang>(this, kZPopup, BaoXiang::kLayerName);
}

// Passing no source node makes showHaoYou() put the pop-up position at the centre of the window.
void GameScene::showFriendsAdd()
{
    HaoYouLayer* friends = showHaoYou(nullptr);
    if (friends == nullptr) {
        engine::log("GameScene: the friends list could not be opened");
        return;
    }
    friends->showAddPanel(true);
}

// A negative page means "no wish": the mail screen stays on the page it opened with.
void GameScene::showMail(engine::Node* from, int page)
{
    EmailLayer* mail = showEmail(from);
    if (mail != nullptr && page >= 0) {
        mail->setPage(page);
    }
}

// The shop goes into the given level node and not into the root, so it does not use the open()
// helper or the root's z orders, and it leaves together with that node.
void GameScene::showDaojuShop(engine::Node* level, int row)
{
    if (level == nullptr) {
        return;
    }
    if (ShangDian* shop = ShangDian::create()) {
        level->addChild(shop);
        shop->showGouMai(row);
    }
}

// Does nothing when no upgrade screen is registered. The screen is hidden before close() runs, so
// it is out of sight however long the closing takes.
void GameScene::closeShengJi()
{
    if (ShengJi* upgrades = getShengJi()) {
        upgrades->setVisible(false);
        upgrades->close();
    }
}

void GameScene::refreshQitian()
{
    if (gameMenu != nullptr) {
        gameMenu->setQitianSent(false);
    }
}

// The layer can exist while hidden, so the pointer alone does not tell whether the pause screen is
// up.
bool GameScene::isPauseLayerShown() const
{
    return pauseLayer != nullptr && pauseLayer->isVisible();
}

// Gives the live screen or null, so callers check the result. There is no default label, which
// lets a compiler warn when a new Screen value gets no case here; the return after the switch
// covers values outside the enum.
engine::Node* GameScene::screen(Screen which)
{
    switch (which) {
    case Screen::Start:
        return getBeginLayer();
    case Screen::Menu:
        return gameMenu;
    case Screen::Pause:
        return getPauseLayer();
    case Screen::Level:
        return getGameLayer();
    case Screen::Dialogue:
        return yinDaoLayer;
    case Screen::Upgrades:
        return getShengJi();
    case Screen::Garden:
        return getZhuangYuan();
    }
    return nullptr;
}
