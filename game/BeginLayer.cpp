/*
 * Takes the player from the start button to the main menu. The button leads either to the channel
 * login, whose reply comes back through loginCallBack, or straight to an offline start. Both ways
 * meet in startLoad, which schedules loadCallBack to pass the root scene one numbered step per
 * tick, and toGame then hands the screen over.
 */
#include "game/BeginLayer.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/__String.h"
#include "engine/http/HttpResponse.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RemoveSelf.h"
#include "game/ChannelFunctions.h"
#include "game/GameScene.h"
#include "game/NetReply.h"
#include "game/SXmlManage.h"
#include "game/UserData.h"
#include "game/WaitOverlay.h"

namespace {

const char* const kLoginPath = "user/user_login.lua";

// Shows nothing when the word or the root scene is missing, so callers need no check of their own.
void promptWord(const char* key)
{
    const engine::__String* text = SXmlManage::getInstance()->getString("xml/words.xml", key, "name");
    GameScene* root = GameScene::getInstance();
    if (text != nullptr && root != nullptr) {
        root->showPrompt(text->getCString(), nullptr, GameScene::kPromptSeconds);
    }
}

} // namespace

BeginLayer* BeginLayer::create()
{
    return engine::createAutoreleased<BeginLayer>();
}

bool BeginLayer::init()
{
    if (!initStandIn("BeginLayer", StandInScreen::kFullPanel, engine::Color4B(200, 90, 50, 255))) {
        return false;
    }
    addButton("Button_Kaishi", engine::Vec2(377.0f, 120.0f), [this] { start(); });
    engine::LayerColor* head = engine::LayerColor::create(engine::Color4B(255, 230, 120, 255), 20.0f, 20.0f);
    if (head != nullptr) {
        head->setName("Image_tou");
        head->setPosition(engine::Vec2(415.0f, 60.0f));
        head->setVisible(false);
        panel()->addChild(head);
    }
    return true;
}

void BeginLayer::start()
{
    UserData* player = UserData::getInstance();
    const int state = player->getServerState();
    if (state == 0) {
        // The button stays visible, so the player can press it again later.
        return; // the server has not told its state yet
    }
    // State 2 counts as online for everyone, state 3 only where isOnlineVersion() holds, and other
    // states start offline.
    const bool online = state == 2 || (state == 3 && isOnlineVersion());
    if (online && channelPluginsLoaded) {
        record("channel login");
        channelLogin();
        return;
    }
    // An unreachable server plays offline; so does a player without the channel kit
    // until the account pop-up is built.
    record("offline start");
    // toGame reads this flag again after loading.
    player->setIsLianwang(false);
    startLoad();
}

NetManage::ResponseHandler BeginLayer::loginHandler()
{
    // The lambda captures a bare this, so it must go out through the guard: a reply can arrive
    // after the screen has been destroyed.
    return _liveness.guard([this](engine::network::HttpClient* client, engine::network::HttpResponse* response) {
        loginCallBack(client, response);
    });
}

void BeginLayer::loginCallBack(engine::network::HttpClient*, engine::network::HttpResponse* response)
{
    // Hidden before any check, so that no early return below leaves the overlay up.
    WaitOverlay::getInstance()->hide();
    if (response == nullptr) {
        return;
    }
    if (!response->isSucceed()) {
        engine::log("response failed");
        promptWord("lianjiechaoshi");
        return;
    }
    const std::vector<char>* data = response->getResponseData();
    const NetReply reply(kLoginPath, std::string(data->begin(), data->end()));
    int status = -1;
    if (!reply.status(status)) {
        return;
    }
    // Status 0 prompts and leaves the screen as it is, 1 goes on to loading, and any other value
    // is ignored.
    if (status == 0) {
        promptWord("yonghumingmimabuzhengqu");
    } else if (status == 1) {
        loginAccepted(reply.first());
    }
}

void BeginLayer::loginAccepted(const ReplyObject& answer)
{
    UserData* player = UserData::getInstance();
    // Read before setUserID overwrites it, because the test for a changed account below needs the
    // old id.
    const int before = player->getUserID();
    int userID = before;
    answer.getObject("userData").getInt("userID", userID);
    player->setIntForKey("zhuce", 1);
    player->setUserID(userID);
    player->setIsLianwang(true);
    // Stays true when the account changed or the answer has no "newdata". With 12 stored, a reply
    // for 15 gives true whatever "newdata" says, while a reply for 12 with "newdata" false gives
    // false.
    bool newData = true;
    if (userID == before && answer.has("newdata")) {
        bool flag = false;
        newData = answer.getBool("newdata", flag) && flag;
    }
    record(std::string("login accepted, ") + (newData ? "new data" : "data"));
    player->login(newData);
    startLoad();
}

void BeginLayer::startLoad()
{
    // A second call while the steps are running must not schedule them again. The step count is
    // not reset here either.
    if (isScheduled(static_cast<engine::SEL_SCHEDULE>(&BeginLayer::loadCallBack))) {
        return;
    }
    if (engine::Node* button = panel()->getChildByName("Button_Kaishi")) {
        button->setVisible(false);
    }
    schedule(static_cast<engine::SEL_SCHEDULE>(&BeginLayer::loadCallBack));
}

void BeginLayer::loadCallBack(float)
{
    GameScene* root = GameScene::getInstance();
    // After step 9 the next tick ends up here and stops the schedule, unless toGame has already
    // done so.
    if (root == nullptr || _loadStep >= kLoadSteps) {
        unschedule(static_cast<engine::SEL_SCHEDULE>(&BeginLayer::loadCallBack));
        return;
    }
    // Counted before the call, so the root gets 1 to 9 and getLoadStep() already reports the
    // current step while it runs.
    ++_loadStep;
    root->loadStep(_loadStep);
}

void BeginLayer::toGame()
{
    unschedule(static_cast<engine::SEL_SCHEDULE>(&BeginLayer::loadCallBack));
    record("toGame");
    GameScene* root = GameScene::getInstance();
    if (root == nullptr) {
        return;
    }
    // No cover animation yet: the main menu takes over at once, and this screen leaves
    // after the frame (never from inside its own scheduled step).
    root->showGameMenu();
    // An offline start clears getIsLianwang() and an accepted login sets it, so this call is meant
    // for logged-in players with getIsYinDao() false.
    if (!UserData::getInstance()->getIsYinDao() && UserData::getInstance()->getIsLianwang()) {
        root->showGuangGao();
    }
    root->clearBeginLayer();
    runAction(engine::RemoveSelf::create());
}
