// libFuzzer target: any bytes (after one byte choosing the handler) as the game server's
// reply to a screen's own request, handed to that screen's reply handler: the friends
// pop-up (list, removal, search, friend request, nearby players), the mail box (the
// lists, answers, stamina asks, claims), the mystery market (the market, a purchase),
// the treasure chests' draws, the garden (collect, upgrade) and the blessing tree. The
// screens stay open over the root layer in a headless scene for the whole run, as in a
// long session, and time moves on after every reply so prompts and flights play out; a
// screen that closed itself is opened again. The player's values stay within the
// game's ranges. Needs the fuzz tree's bundle (its target "bundle"); every refused
// member logs a line: run with -close_fd_mask=1.

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Configuration.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/core/Scheduler.h"
#include "engine/core/__String.h"
#include "engine/director/Director.h"
#include "engine/http/HttpRequest.h"
#include "engine/http/HttpResponse.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/core/Sound.h"
#include "game/net/NetState.h"
#include "game/player/UserData.h"
#include "game/root/GameScene.h"
#include "game/screens/home/BaoXiang.h"
#include "game/screens/home/ZhuFuShu.h"
#include "game/screens/home/ZhuangYuanLayer.h"
#include "game/screens/shop/ShenmiLayer.h"
#include "game/screens/social/EmailLayer.h"
#include "game/screens/social/HaoYouLayer.h"
#include "hostkit/Bundle.h"
#include "hostkit/Folders.h"
#include "hostkit/GLSurface.h"
#include "tests/support/RecordingTransport.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The game's sounds go nowhere: no audio device is opened, so none is left open at exit.
class SilentAudioEngine : public audio::SimpleAudioEngine {
public:
    void playBackgroundMusic(const std::string&, bool) override {}
    void stopBackgroundMusic(bool) override {}
    uint32_t playEffect(const std::string&, bool, float, float, float) override { return 1; }
    void stopAllEffects() override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
};

// The headless scene with the root layer, made once for the run.
struct Session {
    std::unique_ptr<hostkit::GLSurface> surface;
    testsupport::RecordingTransport* net = nullptr;
    GameScene* root = nullptr;
    engine::network::HttpRequest* request = nullptr;
};

void advance(float seconds)
{
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    for (float done = 0.0f; done < seconds; done += 0.25f) {
        scheduler->update(0.25f);
    }
    scheduler->update(kFrame);
}

void drain()
{
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
}

Session* startSession()
{
    auto* session = new Session();
    hostkit::Folders::setDataDir("/dev/null/screen-reply-fuzz");
    hostkit::Bundle::setResourceRoot(ENGINE_BUNDLE_RESOURCES);
    static SilentAudioEngine silence;
    setSoundEngine(&silence);
    session->surface = hostkit::createHeadlessSurface(hostkit::GLSurfaceConfig());
    if (session->surface == nullptr || !session->surface->makeCurrent()) {
        __builtin_trap(); // no headless GL: nothing here can run
    }
    glBindFramebuffer(GL_FRAMEBUFFER, session->surface->framebuffer());
    glViewport(0, 0, session->surface->width(), session->surface->height());
    engine::Director* director = engine::Director::getInstance();
    director->setWinSize(engine::Size(850.0f, 510.0f));
    engine::Configuration::getInstance()->gatherGPUInfo();
    engine::GL::invalidateStateCache();
    director->getRenderer()->initGLView();
    director->setProjection(engine::Director::Projection::_2D);
    session->net = new testsupport::RecordingTransport();
    UserData::getInstance()->setUserID(7);
    // Far enough for every screen here to open (the chests open from level 10).
    UserData::getInstance()->setGuankaTh(20);
    engine::Scene* scene = GameScene::createGameScene();
    if (scene == nullptr) {
        __builtin_trap();
    }
    director->runWithScene(scene);
    director->setNextScene();
    session->root = GameScene::getInstance();
    for (int step = 1; step <= 9; ++step) {
        session->root->loadStep(step);
        advance(kFrame);
    }
    advance(10.0f);
    session->root->hideDengDai();
    session->request = new engine::network::HttpRequest();
    drain();
    return session;
}

template <class Screen>
Screen* openScreen(GameScene* root)
{
    for (engine::Node* child : root->getChildren()) {
        if (auto* screen = dynamic_cast<Screen*>(child)) {
            return screen;
        }
    }
    return nullptr;
}

// The screen of that class on the root layer, opened through the root's opener when
// it is not there (its own first request is left unanswered).
template <class Screen, class Open>
Screen* screen(Session& session, Open open)
{
    Screen* found = openScreen<Screen>(session.root);
    if (found == nullptr) {
        open(session.root);
        advance(0.5f);
        found = openScreen<Screen>(session.root);
    }
    return found;
}

// A finished transfer of HTTP 200 with the body, for the handlers that read the
// response themselves.
engine::network::HttpResponse* response(Session& session, const std::string& body)
{
    auto* made = new engine::network::HttpResponse(session.request);
    made->setResponseCode(200);
    made->setSucceed(true);
    made->setResponseData(std::vector<char>(body.begin(), body.end()));
    made->autorelease();
    return made;
}

void reply(Session& session, unsigned choice, const std::string& body)
{
    engine::__String* text = engine::__String::create(body);
    switch (choice) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        if (HaoYouLayer* friends = screen<HaoYouLayer>(session, [](GameScene* r) { r->showFriends(nullptr); })) {
            if (choice == 0) {
                friends->onContactList(NetState::Success, text);
            } else if (choice == 1) {
                friends->onRemoveResponse(nullptr, response(session, body));
            } else if (choice == 2) {
                friends->onSearchResponse(nullptr, response(session, body));
            } else if (choice == 3) {
                friends->onAddResponse(nullptr, response(session, body));
            } else {
                friends->onNearbyResponse(NetState::Success, text);
            }
        }
        break;
    case 5:
    case 6:
    case 7:
    case 8:
        if (EmailLayer* mail = screen<EmailLayer>(session, [](GameScene* r) { r->showMail(nullptr); })) {
            if (choice == 5) {
                mail->onEmailResponse(NetState::Success, text);
            } else if (choice == 6) {
                mail->onCaozuoResponse(NetState::Success, text);
            } else if (choice == 7) {
                mail->onFasongResponse(NetState::Success, text);
            } else {
                mail->onLingquResponse(NetState::Success, text);
            }
        }
        break;
    case 9:
    case 10:
        if (ShenmiLayer* market = screen<ShenmiLayer>(session, [](GameScene* r) { r->showShenmi(); })) {
            if (choice == 9) {
                market->HttpResponseShuaxin(NetState::Success, text);
            } else {
                market->HttpResponseGoumai(NetState::Success, text);
            }
        }
        break;
    case 11:
        if (UserData::getInstance()->getGuankaTh() < BaoXiang::kFromLevel) {
            UserData::getInstance()->setGuankaTh(BaoXiang::kFromLevel);
        }
        if (BaoXiang* chests = screen<BaoXiang>(session, [](GameScene* r) { r->showBaoXiang(); })) {
            chests->onChoujiangResponse(NetState::Success, text);
            if (chests->getPrizeCount() < 0 || chests->getPrizeCount() > BaoXiang::kMaxPrizes) {
                __builtin_trap();
            }
        }
        break;
    case 12:
    case 13:
        if (ZhuangYuanLayer* garden = screen<ZhuangYuanLayer>(session, [](GameScene* r) { r->showZhuangYuan(); })) {
            if (choice == 12) {
                garden->HttpResponseShouji(NetState::Success, text);
            } else {
                garden->HttpResponseShengji(NetState::Success, text);
            }
        }
        break;
    default:
        if (ZhuFuShu* tree = screen<ZhuFuShu>(session, [](GameScene* r) { r->showZhuFuShu(); })) {
            tree->HttpResponseZhuFu(NetState::Success, text);
        }
        break;
    }
}

void checkPlayer(UserData* user)
{
    if (user->getGuankaTh() < 1 || user->getGuankaTh() > UserData::kMaxLevel || user->getJinbi() < 0
        || user->getZuanshi() < 0 || user->getTili() < 0) {
        __builtin_trap();
    }
    for (int id = 0; id < UserData::kProps; ++id) {
        if (user->getDaoju(id) < 0) {
            __builtin_trap();
        }
    }
    for (const cailiaoData& material : user->getCailiaoList()) {
        if (material.num < 0) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Session* session = startSession();
    if (size < 1) {
        return 0;
    }
    session->net->clear();
    UserData::getInstance()->setIsLianwang(true);
    reply(*session, data[0] % 15u, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    advance(3.0f);
    checkPlayer(UserData::getInstance());
    session->net->clear();
    drain();
    return 0;
}
