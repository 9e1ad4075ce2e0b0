/*
 * Starts the game and carries it through changes of the window. The launch ties the game clock to
 * the director, makes sure there is a GL view, fits the design size to its frame, records the
 * channel and version strings and seeds the random function. Only then does it build the root
 * scene, so whatever that building draws or reads is already set. Going to the background stops
 * the frames and the music and puts a level in play behind the pause menu; coming back restarts
 * both but does not resume the level itself.
 */
#include "game/root/AppDelegate.h"

#include <random>

#include "engine/core/Log.h"
#include "engine/core/Rect.h"
#include "engine/director/Director.h"
#include "engine/platform/GLView.h"
#include "game/net/ChannelFunctions.h"
#include "game/core/CustomManage.h"
#include "game/level/GameLayer.h"
#include "game/base/GameRandom.h"
#include "game/root/GameScene.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"
#include "game/base/VersionStrings.h"
#include "game/base/GameClock.h"

namespace {

// The window of a desktop run without a shell-made view: wider than the design, as on
// the widest devices.
const engine::Rect kDesktopFrame(0.0f, 0.0f, 908.0f, 510.0f);
const float kMinExactFitRatio = 0.75f;

const char* policyName(engine::ResolutionPolicy policy)
{
    return policy == engine::ResolutionPolicy::EXACT_FIT ? "EXACT_FIT" : "FIXED_HEIGHT";
}

} // namespace

engine::ResolutionPolicy AppDelegate::policyForFrame(const engine::Size& frame)
{
    // A frame without height counts as ratio 0, which avoids the division and selects
    // FIXED_HEIGHT. The desktop frame gives 908 / 510 = 1.78 and so EXACT_FIT; a 600 x 1000 frame
    // gives 0.6 and FIXED_HEIGHT.
    const float ratio = frame.height > 0.0f ? frame.width / frame.height : 0.0f;
    return ratio >= kMinExactFitRatio ? engine::ResolutionPolicy::EXACT_FIT : engine::ResolutionPolicy::FIXED_HEIGHT;
}

AppDelegate::~AppDelegate()
{
    GameClock::followDirector(false);
}

bool AppDelegate::applicationDidFinishLaunching()
{
    engine::Director* director = engine::Director::getInstance();
    // Timed upgrades and stamina run on the frames' clock: virtual in a headless run.
    GameClock::followDirector(true);
    // A view that is already set is kept; only without one is the desktop window opened.
    if (director->getOpenGLView() == nullptr) {
        engine::GLView* view = engine::GLView::create("My Game", kDesktopFrame, 1.0f);
        if (view == nullptr) {
            engine::log("AppDelegate: no GL view, the game cannot start");
            return false;
        }
        director->setOpenGLView(view);
    }
    engine::GLView* view = director->getOpenGLView();
    director->setDisplayStats(false);
    const engine::Size frame = view->getFrameSize();
    const engine::ResolutionPolicy policy = policyForFrame(frame);
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, policy);
    engine::log("AppDelegate: frame %.0f x %.0f, design size %.0f x %.0f, policy %s", frame.width, frame.height,
        kDesignWidth, kDesignHeight, policyName(policy));
    director->setAnimationInterval(1.0 / 60.0);
    director->setProjection(engine::Director::Projection::_2D);

    channelString = _options.channel;
    setVersionStrings(getVersionCode(""), getVersionName(""));
    gameTitle = getGameName(kGameTitle);
    if (channelString != kNoPluginChannel) {
        channelLoadPlugins();
    }
    // Layout files may place the game's own widgets from here on.
    CustomManage::getInstance();

    // The optional itself is tested, not its value, so a given seed of 0 still counts as given.
    // The one local value goes to both calls and to the log, so a logged run can be repeated with
    // that seed.
    const unsigned int seed = _options.seed ? *_options.seed : std::random_device()();
    seedGameRandom(seed);
    setFixedGameSeed(_options.seed.has_value(), seed);
    engine::log("AppDelegate: channel %s, version %s, random seed %u", channelString.c_str(), getVersionName().c_str(),
        seed);

    engine::Scene* scene = GameScene::createGameScene();
    if (scene == nullptr) {
        return false;
    }
    director->runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    engine::Director::getInstance()->stopAnimation();
    pauseMusic();
    GameScene* root = GameScene::getInstance();
    // getGameLayer may build a play layer that is still due. It comes out hidden, so the test
    // below leaves it alone.
    GameLayer* level = root != nullptr ? root->getGameLayer() : nullptr;
    // A level in play stops behind the pause menu; a paused one or the menus stay as they are.
    if (level != nullptr && level->isVisible() && !level->getIsPause()) {
        root->pauseGameLayer(true);
        root->showPauseLayer(1);
    }
}

void AppDelegate::applicationWillEnterForeground()
{
    engine::Director::getInstance()->startAnimation();
    resumeMusic();
    UserData::getInstance()->huifuTili();
}
