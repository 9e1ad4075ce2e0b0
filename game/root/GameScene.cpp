/*
 * Runs the root layer, which holds the screens, switches between them and gives the services hooks
 * to reach it. Decoding of the first images and armatures starts before init sets up the guides,
 * the player data, the hooks and the start screen. The loading steps do not build the play layer,
 * the pause menu and the shop but mark them as due; each is then built when its getter is first
 * called, or by warmUp, one a frame, once the main menu shows. The menu and the shop are held by a
 * retain of their own, so they outlive being off the scene. Pause panels and dialogue pages open
 * through shared helpers that refuse while their layer does not exist.
 */
#include "game/root/GameScene.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/__String.h"
#include "engine/director/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/editor-data/DataReaderHelper.h"
#include "engine/http/HttpClient.h"
#include "engine/scene/Scene.h"
#include "engine/text/LabelProtocol.h"
#include "hostkit/KeyValueDefaults.h"
#include "game/base/GameRandom.h"
#include "game/core/ActionManage.h"
#include "game/core/DengDaiLayer.h"
#include "game/core/GameTools.h"
#include "game/core/PromptBubble.h"
#include "game/core/Sound.h"
#include "game/data/LevelManage.h"
#include "game/data/SXmlManage.h"
#include "game/guides/ChestGuide.h"
#include "game/guides/GardenGuides.h"
#include "game/guides/LevelGuides.h"
#include "game/guides/MapGuides.h"
#include "game/guides/UpgradeGuides.h"
#include "game/level/GameLayer.h"
#include "game/level/GameOverLayer.h"
#include "game/level/PauseLayer.h"
#include "game/net/NetManage.h"
#include "game/net/NetProblem.h"
#include "game/net/NetReply.h"
#include "game/net/PluginChannel.h"
#include "game/net/TongjiFunctions.h"
#include "game/net/WaitOverlay.h"
#include "game/player/UserData.h"
#include "game/screens/home/ShengJi.h"
#include "game/screens/home/ZhuangYuanLayer.h"
#include "game/screens/menu/GameMenu.h"
#include "game/screens/shop/ShenmiLayer.h"
#include "game/screens/shop/ShopScene.h"
#include "game/screens/social/ShiPuLayer.h"
#include "game/screens/start/BeginLayer.h"
#include "game/tutorial/GuideLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/tutorial/YinDaoLayer.h"

namespace {

// The root layer that getInstance answers with: set in init, cleared by the destructor of that
// same layer, null before and after.
GameScene* instance = nullptr;

const char* const kQiandaoPath = "user/qiandao.lua";
const char* const kMenuMusic = "beijing2.mp3";

// The armature files the root layer itself loads at once.
const char* const kRootArmatureFiles[] = {"animation/dbaoxiang.ExportJson", "animation/dqita.ExportJson"};

// The armature files the first screens load (the root layer's, the start screen's and
// the effect pools'), read and parsed on the decode threads meanwhile.
std::vector<std::string> armatureFilesOfFirstScreens()
{
    std::vector<std::string> files(std::begin(kRootArmatureFiles), std::end(kRootArmatureFiles));
    files.push_back(BeginLayer::kArmatureFile);
    for (std::string& file : ActionManage::armatureFiles()) {
        // A pool file that is already listed is not added a second time.
        if (std::find(files.begin(), files.end(), file) == files.end()) {
            files.push_back(std::move(file));
        }
    }
    return files;
}

// What the start screen and the main menu show, in the order it is first drawn: the
// armatures this layer and the start screen load, the start layout's sheets, then the
// guide's figures and the menu's sheets. They decode beside the building of those
// screens; a name the screens stop using costs only its decode (and is logged).
const std::vector<std::string> kImagesOfFirstScreens = {
    "animation/dbaoxiang0.pvr.txz",
    "animation/dqita0.pvr.txz",
    "animation/fengmianxin0.pvr.txz",
    "kaishi/kaishi.pvr.txz",
    "ui/savlenui.pvr.txz",
    "kaishi/digits_time.png",
    "animation/rwdongzuo0.pvr.txz",
    "ui/yindao.pvr.txz",
    "zhujiemian/zhujiemian.pvr.txz",
    "zhujiemian/digits.png",
};

std::string format(const char* pattern, int value)
{
    // Holds 63 characters and the closing zero; snprintf cuts anything longer. The pattern must
    // take exactly one int: "Button_daoju0%d" with 3 gives "Button_daoju03".
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string word(const char* key)
{
    // A key the table does not have gives an empty string, so callers need no null check.
    const engine::__String* text = SXmlManage::getInstance()->getString("xml/words.xml", key, "name");
    return text != nullptr ? text->getString() : std::string();
}

} // namespace

GameScene::GameScene() = default;

GameScene::~GameScene()
{
    // Balances the retain in keepNewMenu; the release for the shop below balances the one in
    // buildShop.
    if (gameMenu != nullptr) {
        gameMenu->release();
    }
    if (shop != nullptr) {
        shop->release();
    }
    // Cleared only while it still points here, so the end of an old root layer cannot unhook a
    // newer one. The guide manager's pointer below is handled the same way.
    if (instance == this) {
        instance = nullptr;
        setInstance(nullptr);
    }
    GuideManage* guide = GuideManage::peekInstance();
    if (guide != nullptr && guide->getGameScene() == this) {
        guide->setGameScene(nullptr);
    }
    engine::network::HttpClient::destroyInstance();
}

GameScene* GameScene::create()
{
    return engine::createAutoreleased<GameScene>();
}

GameScene* GameScene::getInstance()
{
    return instance;
}

const std::vector<std::string>& GameScene::imagesOfFirstScreens()
{
    return kImagesOfFirstScreens;
}

engine::Scene* GameScene::createGameScene()
{
    if (engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache()) {
        textures->decodeAhead(kImagesOfFirstScreens);
    }
    // After the images: the start screen shows those first.
    editor::DataReaderHelper::getInstance()->readAhead(armatureFilesOfFirstScreens());
    engine::Scene* scene = engine::Scene::create();
    GameScene* root = create();
    // Null goes back to the launch, which then returns false and runs no scene.
    if (scene == nullptr || root == nullptr) {
        engine::log("GameScene: the root layer could not be built");
        return nullptr;
    }
    scene->addChild(root);
    return scene;
}

bool GameScene::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    initMusicSwitch();
    GuideManage::getInstance()->setGameScene(this);
    LevelGuides::registerWith(GuideManage::getInstance());
    MapGuides::registerWith(GuideManage::getInstance());
    UpgradeGuides::registerWith(GuideManage::getInstance());
    GardenGuides::registerWith(GuideManage::getInstance());
    ChestGuide::registerWith(GuideManage::getInstance());
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    UserData::getInstance()->init();
    // From here on getInstance answers. Until now a caller got null, which the hooks take as "no
    // root layer" and do nothing.
    instance = this;
    setInstance(this);
    hookServices();
    setKeyboardEnabled(true);
    editor::ArmatureDataManager* armatures = editor::ArmatureDataManager::getInstance();
    for (const char* file : kRootArmatureFiles) {
        armatures->addArmatureFileInfo(file);
    }
    // A start screen that cannot be made does not fail init: getBeginLayer then has nothing to
    // give, and its callers check for null.
    if (BeginLayer* start = BeginLayer::create()) {
        start->setSavedPosition(engine::Vec2::ZERO);
        addChild(start, kZMenu);
        beginLayer.set(start);
    }
    tellAboutTheSave();
    activityFlags.fill(false);
    UserData::getInstance()->huifuTili();
    return true;
}

// The services reach the root layer through these hooks; each asks for the instance
// when it runs, so none outlives the root layer.
void GameScene::hookServices()
{
    UserData::RootHooks player;
    player.startClock = [] {
        if (GameScene* root = getInstance()) {
            root->startClock();
        }
    };
    player.showAnnouncement = [] {
        if (GameScene* root = getInstance()) {
            root->showGongGao();
        }
    };
    // Sends the player back to the start screen first and then tells why; the prompt hangs on the
    // root layer, not on the menu that backToBegin takes off the scene.
    player.uploadRejected = [](const std::string& message) {
        if (GameScene* root = getInstance()) {
            root->backToBegin();
            root->showPrompt(message.c_str(), nullptr, kPromptSeconds);
        }
    };
    player.nameRefused = [](const std::string& text) {
        if (GameScene* root = getInstance()) {
            root->refreshMenu();
            root->showPrompt(text.c_str(), nullptr, kPromptSeconds);
        }
    };
    player.showNotice = [](const std::string& text) {
        if (GameScene* root = getInstance()) {
            root->showPrompt(text.c_str(), nullptr, kResetNoticeSeconds);
        }
    };
    player.dataArrived = [] {
        if (GameScene* root = getInstance()) {
            root->refreshMenu();
        }
    };
    UserData::getInstance()->setRootHooks(player);

    PluginChannel::RootHooks channel;
    channel.hasStartScreen = [] { return getInstance() != nullptr && getInstance()->getBeginLayer() != nullptr; };
    // Without a start screen the caller receives an empty handler, so it has to test the handler
    // before calling it.
    channel.loginReplyHandler = [](const std::string& sentPassword) {
        BeginLayer* start = getInstance() != nullptr ? getInstance()->getBeginLayer() : nullptr;
        return start != nullptr ? start->loginHandler(sentPassword) : NetManage::ResponseHandler();
    };
    channel.startLoad = [] {
        if (BeginLayer* start = getInstance() != nullptr ? getInstance()->getBeginLayer() : nullptr) {
            start->startLoad();
        }
    };
    channel.backToBegin = [] {
        if (GameScene* root = getInstance()) {
            root->backToBegin();
        }
    };
    channel.showPrompt = [](const std::string& text) {
        if (GameScene* root = getInstance()) {
            root->showPrompt(text.c_str(), nullptr, kPromptSeconds);
        }
    };
    PluginChannel::getInstance()->setRootHooks(channel);

    // WaitOverlay decides when the overlay comes and goes; these two functions only put it on the
    // root layer and take it off. Code that wants the overlay calls showDengDai and hideDengDai,
    // which go through WaitOverlay, rather than addWaitOverlay directly.
    WaitOverlay::getInstance()->setPresenter(
        [] {
            if (GameScene* root = getInstance()) {
                root->addWaitOverlay();
            }
        },
        [] {
            if (GameScene* root = getInstance()) {
                root->removeWaitOverlay();
            }
        });
    NetProblem::setTeller([](const std::string& text) {
        if (GameScene* root = getInstance()) {
            root->showPrompt(text.c_str(), nullptr, kPromptSeconds);
        }
    });
}

BeginLayer* GameScene::getBeginLayer()
{
    return beginLayer.get(this);
}

DengDaiLayer* GameScene::getDengDai()
{
    return dengDai.get(this);
}

ShiPuLayer* GameScene::getShiPuLayer()
{
    return shiPuLayer.get(this);
}

ShengJi* GameScene::getShengJi()
{
    return shengJi.get(this);
}

ZhuangYuanLayer* GameScene::getZhuangYuan()
{
    return zhuangYuan.get(this);
}

ShenmiLayer* GameScene::getShenmi()
{
    return shenmi.get(this);
}

// More than a plain getter: it builds the play layer if that is due. It returns null before
// loading step 1, while the layer is being built and after a failed build, so callers check the
// result. Code that must not trigger the building reads the gameLayer field instead.
GameLayer* GameScene::getGameLayer()
{
    buildGameLayer();
    return gameLayer;
}

PauseLayer* GameScene::getPauseLayer()
{
    buildPauseLayer();
    return pauseLayer;
}

ShopScene* GameScene::getShopScene()
{
    buildShop();
    return shop;
}

// Makes a due screen, or returns null when there is nothing to make: it exists already, is not
// due, or is being built further up the call stack. Null therefore does not mean failure, and the
// caller looks at its own field to see whether the screen is there. The caller stores the result
// and adds or retains it.
template <class DueScreen>
DueScreen* GameScene::makeDue(Deferred& screen, DueScreen* existing, const char* what)
{
    if (existing != nullptr) {
        screen.due = false;
    }
    if (!screen.due || screen.building) {
        return nullptr;
    }
    // While create runs, code inside it may ask for the same screen through its getter. The flag
    // makes that inner request return null instead of starting a second build without end.
    screen.building = true;
    DueScreen* made = DueScreen::create();
    screen.building = false;
    // Cleared after a failed build too, so the failure is logged once and not repeated every
    // frame; a later loading step may mark the screen due again.
    screen.due = false;
    if (made == nullptr) {
        engine::log("GameScene: %s could not be built", what);
    }
    return made;
}

void GameScene::buildGameLayer()
{
    GameLayer* level = makeDue(levelDue, gameLayer, "the play layer");
    if (level == nullptr) {
        return;
    }
    // The field is set before addChild, so code that runs during the adding and asks for the play
    // layer finds it.
    gameLayer = level;
    gameLayer->setSavedPosition(engine::Vec2::ZERO);
    gameLayer->setTouchEnabled(false);
    addChild(gameLayer, kZGameLayer);
    // Building late would put the layer behind later siblings in the order of arrival. The number
    // noted by markDue gives it back the place of its loading step; 0 means none was noted.
    if (levelDue.arrival != 0) {
        gameLayer->setOrderOfArrival(levelDue.arrival);
    }
    // Starts hidden and paused, so nothing of the level is seen or runs until a level is started.
    gameLayer->setVisible(false);
    gameLayer->setIsPause(true);
}

void GameScene::buildPauseLayer()
{
    if (pauseLayer == nullptr && pauseDue.due && !pauseDue.building) {
        getGameLayer(); // the pause menu drives the play layer: it is built first
    }
    PauseLayer* pause = makeDue(pauseDue, pauseLayer, "the pause menu");
    if (pause == nullptr) {
        return;
    }
    pauseLayer = pause;
    pauseLayer->setGameScene(this);
    pauseLayer->setGameLayer(gameLayer);
    pauseLayer->setVisible(false);
    addChild(pauseLayer, kZPause);
    if (pauseDue.arrival != 0) {
        pauseLayer->setOrderOfArrival(pauseDue.arrival);
    }
}

// The shop is not added to the scene here. The retain alone keeps it alive across the times it is
// off the scene, until the destructor releases it.
void GameScene::buildShop()
{
    ShopScene* made = makeDue(shopDue, shop, "the shop");
    if (made == nullptr) {
        return;
    }
    shop = made;
    shop->retain();
}

// Builds at most one branch's screen per frame, to spread the cost while the menu is already on
// show. The play layer comes first because the pause menu needs it. makeDue clears the mark even
// when a build fails, so the schedule comes to its end either way.
void GameScene::warmUp(float)
{
    if (levelDue.due) {
        buildGameLayer();
    } else if (pauseDue.due) {
        buildPauseLayer();
    } else if (shopDue.due) {
        buildShop();
    }
    if (!anyDue()) {
        unschedule(static_cast<engine::SEL_SCHEDULE>(&GameScene::warmUp));
    }
}

void GameScene::clearBeginLayer()
{
    beginLayer.reset();
}

void GameScene::clearZhuangYuan()
{
    zhuangYuan.reset();
}

void GameScene::clearShenmi()
{
    shenmi.reset();
}

// An index below 0 or from kActivityFlags up answers false instead of reading outside the array.
bool GameScene::getActivityFlag(int index) const
{
    return index >= 0 && index < kActivityFlags && activityFlags[static_cast<size_t>(index)];
}

// One step of the loading; numbers without a case, such as 3 and 4, do nothing. The loading can
// run again after a return to the start screen, so the steps that make screens first check whether
// the screen exists and then only hide or keep it.
void GameScene::loadStep(int step)
{
    switch (step) {
    case 1:
        if (BeginLayer* start = getBeginLayer()) {
            if (engine::Node* head = findNamed(start, "Image_tou")) {
                head->setVisible(true);
            }
        }
        if (gameLayer != nullptr) {
            gameLayer->setVisible(false);
            gameLayer->setIsPause(true);
        } else {
            // The arrival number is still 0 only on the first run of this step, since markDue
            // hands it out just below. A second loading therefore does not seed again.
            if (levelDue.arrival == 0) {
                // The game's draws start from the level seed when the play layer is first
                // due: a run with a fixed seed draws the same whenever the play layer
                // itself is built.
                seedGameRandomAtLevelStart();
            }
            markDue(levelDue);
        }
        // The answer is handled in onQiandaoResponse and the loading does not wait for it.
        NetManage::getInstance()->sendMessageID(kQiandaoPath, "qiandao_id=1",
            _liveness.guard([this](NetState state, engine::__String* text) { onQiandaoResponse(state, text); }));
        break;
    case 2:
        if (pauseLayer == nullptr) {
            markDue(pauseDue);
        }
        break;
    case 5:
        // Runs update once a second, not once a frame.
        schedule(static_cast<engine::SEL_SCHEDULE>(&GameScene::update), 1.0f);
        break;
    case 6:
        // The result is not used: the call is here so that the first access falls into the loading
        // and not into play.
        ActionManage::getInstance();
        break;
    case 7:
        if (yinDaoLayer == nullptr && (yinDaoLayer = YinDaoLayer::create()) != nullptr) {
            yinDaoLayer->setName(kYinDaoName);
            // The layer's own position is kept as the base for openYinDao. Each page is placed
            // from this base, so the offsets of successive pages do not add up.
            dialoguePosition = yinDaoLayer->getPosition();
            addChild(yinDaoLayer, kZYinDao);
        }
        if (yinDaoLayer != nullptr) {
            yinDaoLayer->setVisible(false);
        }
        break;
    case 8:
        // One shop for the run: loading again after a return to the start keeps it.
        if (shop == nullptr) {
            markDue(shopDue);
        }
        break;
    case 9:
        if (gameMenu == nullptr) {
            keepNewMenu();
            if (gameMenu != nullptr) {
                addChild(gameMenu, kZMenu);
            }
        }
        if (gameMenu != nullptr) {
            gameMenu->setVisible(false);
        }
        // Has to follow the making of the menu: the menu's sheets are among the images decoded
        // ahead, and dropping them earlier would throw that work away.
        dropImagesDecodedAhead();
        if (BeginLayer* start = getBeginLayer()) {
            // The last act of the loading, when the menu has been made and the other screens are
            // at least marked as due.
            start->toGame();
        }
        break;
    default:
        break;
    }
}

void GameScene::dropImagesDecodedAhead()
{
    // The first screens are built: what they did not take would only hold memory.
    engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
    if (textures == nullptr) {
        return;
    }
    for (const std::string& path : textures->dropDecodedAhead()) {
        engine::log("GameScene: %s was decoded for the first screens but none showed it", path.c_str());
    }
    editor::DataReaderHelper::getInstance()->dropReadAhead();
}

void GameScene::markDue(Deferred& screen)
{
    screen.due = true;
    // Its place among siblings of the same z order is that of its step, as when it was
    // built there.
    if (screen.arrival == 0) {
        // Taken once. Marking the same screen again in a later loading keeps the first number, and
        // with it the screen's place among its siblings.
        screen.arrival = nextOrderOfArrival();
    }
}

// Makes the menu and keeps it, but leaves adding it to the scene to the callers. On failure
// gameMenu stays null, and both callers test for that.
void GameScene::keepNewMenu()
{
    gameMenu = GameMenu::create();
    if (gameMenu == nullptr) {
        engine::log("GameScene: the main menu could not be built");
        return;
    }
    gameMenu->setSavedPosition(engine::Vec2::ZERO);
    gameMenu->setName(kMenuName);
    // This extra reference lets hideGameMenu take the menu off the scene without destroying it.
    gameMenu->retain();
}

void GameScene::pauseGameLayer(bool pause)
{
    // Reads the field and not the getter: a play layer that is not built has nothing to pause, and
    // asking for it here would build it.
    if (gameLayer == nullptr) {
        return;
    }
    if (pause) {
        // Pausing works on a hidden level too, but resuming needs a visible one, so a level behind
        // the menu or the start screen cannot be set running by pauseGameLayer(false).
        gameLayer->setIsPause(true);
    } else if (gameLayer->isVisible()) {
        gameLayer->setIsPause(false);
    }
}

void GameScene::startGuanka()
{
    // The start of a level goes through the pause menu's restart, so this call builds the pause
    // menu, and the play layer before it, if they are still due.
    if (PauseLayer* pause = getPauseLayer()) {
        pause->restartGuanKa();
    }
}

void GameScene::resetGameLayer()
{
    if (GameLayer* level = getGameLayer()) {
        level->resetGame();
    }
}

void GameScene::continueGame()
{
    if (GameLayer* level = getGameLayer()) {
        // The revival comes first, while the level is still paused; only then does play go on.
        level->fuhuo();
        level->setIsPause(false);
    }
}

void GameScene::setGuideNpcId(int dish)
{
    if (GameLayer* level = getGameLayer()) {
        level->scriptedDish = dish;
    }
}

void GameScene::setGuideNpcArg(int guest)
{
    if (GameLayer* level = getGameLayer()) {
        level->scriptedGuest = guest;
    }
}

// A due play layer not built yet would be hidden and paused: the answers hold for it.
bool GameScene::getGameLayerState() const
{
    return gameLayer == nullptr || gameLayer->getIsPause();
}

bool GameScene::isGameLayerVisible() const
{
    return gameLayer != nullptr && gameLayer->isVisible();
}

void GameScene::refreshZhuangxiu()
{
    if (GameLayer* level = getGameLayer()) {
        level->updateZhuangShi();
    }
}

void GameScene::refreshMenu()
{
    // A menu off the scene (a level runs) refreshes itself as it enters: refreshed now, it
    // would take the walk to a newly opened level away from the player.
    if (gameMenu != nullptr && gameMenu->isRunning()) {
        gameMenu->refreshMenu();
    }
}

void GameScene::refreshZuanshi()
{
    // Without a play layer the null root passes through setText and findNamed, and nothing is
    // written.
    setText(getGameLayer(), "AtlasLabel_zhuanshi1_4", format("%d", UserData::getInstance()->getZuanshi()));
}

void GameScene::refreshDaoju()
{
    GameLayer* level = getGameLayer();
    for (int number = 1; number <= GameLayer::kPropButtons; ++number) {
        // The button number is also the prop id asked of getDaoju, so button "Button_daoju03"
        // shows the count of prop 3. Prop 0 has no button here.
        engine::Node* button = findNamed(level, format("Button_daoju0%d", number));
        if (button == nullptr) {
            continue;
        }
        // The search starts at the button: from the level, findNamed would return the first
        // Image_djs01 it meets, the same one for every button.
        setText(findNamed(button, "Image_djs01"), "AtlasLabel_djs02",
            format("%d", UserData::getInstance()->getDaoju(number)));
        if (engine::Node* mark = findNamed(button, "Image_82")) {
            mark->setVisible(false);
        }
    }
}

// Every pause panel opens through here. A true result promises that pauseLayer is set, so callers
// fill the panel only after it. Opening a panel does not pause the level; a caller that needs that
// calls pauseGameLayer itself.
bool GameScene::openPausePanel(int panel)
{
    if (getPauseLayer() == nullptr) {
        // Before loading step 2 there is no pause menu to open.
        engine::log("GameScene: panel %d asked for before the pause menu exists", panel);
        return false;
    }
    pauseLayer->setLayer(panel);
    pauseLayer->setVisible(true);
    return true;
}

void GameScene::showPauseLayer(int panel)
{
    // Panel 2 needs its contents set up each time it opens; the other panels opened through this
    // call get nothing further here.
    if (openPausePanel(panel) && panel == 2) {
        pauseLayer->initSheZhi();
    }
}

void GameScene::showGuankaInfo(int index)
{
    if (openPausePanel(14)) {
        pauseLayer->setGuanKaInfo(&LevelManage::getInstance()->getLevelData(index));
    }
}

void GameScene::showGuanKaLayer(int page)
{
    if (openPausePanel(18)) {
        pauseLayer->setGuanKaLayer(page);
    }
}

void GameScene::showFuhuo(int coins, int satisfied, int unsatisfied, int levelId, int goalKind)
{
    if (openPausePanel(15)) {
        pauseLayer->setFuHuo(coins, satisfied, unsatisfied, levelId, goalKind);
    }
}

void GameScene::showBuchong(int shicai)
{
    // Returns before the pause below: otherwise the level would stand still with no panel on show
    // to leave it by.
    if (!openPausePanel(19)) {
        return;
    }
    pauseGameLayer(true);
    pauseLayer->setBuChong(shicai);
    tongjiEvent("shengjicishu", word("tongjibcsjcdtccishu").c_str());
}

// Brings the main menu to the front, both after the loading and after a level. The play layer and
// the pause menu are read through their fields, so hiding them does not build screens that are
// still due.
void GameScene::showGameMenu()
{
    playMusic(kMenuMusic, true);
    if (gameLayer != nullptr) {
        gameLayer->setVisible(false);
    }
    if (pauseLayer != nullptr) {
        pauseLayer->setVisible(false);
    }
    if (gameMenu == nullptr) {
        // Normally loading step 9 has made the menu; this is a second try if it is not there.
        keepNewMenu();
    }
    if (gameMenu != nullptr) {
        gameMenu->setVisible(true);
    }
    // The old guide is ended and its dialogue hidden before the map guide starts. In the other
    // order, hideYinDao would take away a line the new guide has just shown.
    GuideManage::getInstance()->resetGuide();
    hideYinDao();
    startMapGuide();
    // The screens due from the loading follow, one a frame, after this frame is shown.
    if (anyDue() && !isScheduled(static_cast<engine::SEL_SCHEDULE>(&GameScene::warmUp))) {
        schedule(static_cast<engine::SEL_SCHEDULE>(&GameScene::warmUp));
    }
    // After hideGameMenu the menu has no parent and is added again; a menu that is still on the
    // scene must not get a second parent.
    if (gameMenu != nullptr && gameMenu->getParent() == nullptr) {
        addChild(gameMenu, kZMenu);
    }
    UserData* player = UserData::getInstance();
    // The hint after a lost level shows once, as the flag is cleared with it. If the dialogue
    // layer does not exist, the flag stays set for the next time the menu opens. The lower z order
    // used here lasts until openYinDao sets kZYinDao again.
    if (!player->getIsYinDao() && player->getShibaiTishi() && yinDaoLayer != nullptr) {
        yinDaoLayer->showLostHint(player->getShibaiChayidian());
        yinDaoLayer->setVisible(true);
        yinDaoLayer->setLocalZOrder(kZYinDaoHint);
        player->setShibaiTishi(false);
    }
}

void GameScene::hideGameMenu()
{
    if (gameMenu == nullptr) {
        return;
    }
    gameMenu->setVisible(false);
    // Off the scene the menu is no longer running, which is what makes refreshMenu pass it over.
    gameMenu->removeFromParent(); // still kept
}

// Returns to the start screen from anywhere. The play layer, the pause menu and the menu are
// hidden but kept, and the next loading finds them again.
void GameScene::backToBegin()
{
    hideGameMenu();
    // A level in progress ends here: nothing of it may run behind the start screen.
    if (gameLayer != nullptr) {
        gameLayer->setIsPause(true);
        gameLayer->setVisible(false);
    }
    if (pauseLayer != nullptr) {
        pauseLayer->setVisible(false);
    }
    // Two returns in a row, for instance from two services reporting trouble, leave one start
    // screen and not a stack of them.
    if (getBeginLayer() == nullptr) {
        if (BeginLayer* start = BeginLayer::create()) {
            start->setSavedPosition(engine::Vec2::ZERO);
            addChild(start, kZBeginAgain);
            beginLayer.set(start);
        }
    }
    GuideManage::getInstance()->resetGuide();
    // The player's data is not uploaded further from the start screen.
    UserData::getInstance()->stopUpload();
}

void GameScene::startMapGuide()
{
    GuideManage::getInstance()->startMapGuide(UserData::getInstance()->getGuankaTh());
}

// Shows the dialogue layer on a page, for the showYinDao forms to fill with text. False means the
// layer does not exist yet, before loading step 7, and nothing was shown.
bool GameScene::openYinDao(int page, const engine::Vec2& offset)
{
    if (yinDaoLayer == nullptr) {
        engine::log("GameScene: dialogue page %d asked for before the dialogue layer exists", page);
        return false;
    }
    yinDaoLayer->setVisible(true);
    // Above the guide's mask again, even after the lost-level hint lowered it.
    yinDaoLayer->setLocalZOrder(kZYinDao);
    // Set from the kept base, not from the current position: opening twice with an offset of (0,
    // 50) leaves the layer 50 above the base, not 100.
    yinDaoLayer->setPosition(dialoguePosition + offset);
    yinDaoLayer->setLayer(page);
    return true;
}

void GameScene::showYinDao(bool hint, const char* text, int page, const engine::Vec2& offset)
{
    if (openYinDao(page, offset)) {
        // The text goes in before the prompts are moved, because the boxes they have to avoid come
        // from what the dialogue then shows.
        yinDaoLayer->showDuiHua(hint, orEmpty(text), page);
        movePromptsClear(this);
    }
}

void GameScene::showYinDao(bool hint, const char* plain, const char* marked, const char* after, int page,
    const engine::Vec2& offset)
{
    if (openYinDao(page, offset)) {
        yinDaoLayer->showDuiHua(hint, orEmpty(plain), orEmpty(marked), orEmpty(after));
        movePromptsClear(this);
    }
}

// The form with two texts is tied to page 4.
void GameScene::showYinDao(bool hint, const char* plain, const char* marked, const engine::Vec2& offset)
{
    if (openYinDao(4, offset)) {
        yinDaoLayer->showDuiHua(hint, orEmpty(plain), orEmpty(marked));
        movePromptsClear(this);
    }
}

// The form with four texts is tied to page 6 and to the base position.
void GameScene::showYinDao(bool hint, const char* movement, const char* plain, const char* marked, const char* after)
{
    if (openYinDao(6, engine::Vec2::ZERO)) {
        yinDaoLayer->showDuiHua(hint, orEmpty(movement), orEmpty(plain), orEmpty(marked), orEmpty(after));
        movePromptsClear(this);
    }
}

// Walks the whole tree below the node, since showPrompt can hang a prompt on any parent. Called
// when a dialogue opens, for prompts already on show; a new prompt is checked by showPrompt
// itself.
void GameScene::movePromptsClear(engine::Node* under) const
{
    for (engine::Node* child : under->getChildren()) {
        if (auto* prompt = dynamic_cast<PromptBubble*>(child)) {
            keepClearOfDialogue(prompt);
        }
        movePromptsClear(child);
    }
}

void GameScene::keepClearOfDialogue(PromptBubble* prompt) const
{
    // Lets showPrompt pass on the result of GameTools::prompt without a check of its own.
    if (prompt == nullptr) {
        return;
    }
    std::vector<engine::Rect> boxes;
    if (yinDaoLayer != nullptr && yinDaoLayer->isVisible()) {
        boxes = yinDaoLayer->shownBoxes();
    }
    // Nor does it cover what a running guide lights.
    const GuideManage* guide = GuideManage::getInstance();
    const GuideLayer* layer = guide->getRunning() ? guide->getGuideLayer() : nullptr;
    // A hole equal to the zero rectangle or to clearRect() is taken as lighting nothing in
    // particular, so it does not push the prompt away.
    if (layer != nullptr && layer->isVisible() && !layer->getHole().equals(engine::Rect::ZERO)
        && !layer->getHole().equals(GuideManage::clearRect())) {
        boxes.push_back(layer->getHole());
    }
    // With no dialogue and no lit area the prompt stays where it was put.
    if (!boxes.empty()) {
        prompt->keepClearOf(boxes);
    }
}

void GameScene::hideYinDao()
{
    if (yinDaoLayer != nullptr) {
        yinDaoLayer->setVisible(false);
    }
}

void GameScene::showGameOverWin(int oldStars, int stars, int coins, int satisfied, int unsatisfied, int levelId,
    int staminaReward, const std::vector<int>& chestPrizes)
{
    // Marks the current level in the player's stored values: for level 12 the key is
    // "normalGuide_12".
    UserData::getInstance()->setIntForKey(format("normalGuide_%d", UserData::getInstance()->getDangqianGuanka()), 1);
    // getChildByName gives one child at a time, so the loop goes on until no earlier result of
    // that name is left.
    while (engine::Node* old = getChildByName(kResultName)) {
        old->removeFromParent();
    }
    if (GameOverLayer* result = GameOverLayer::create()) {
        result->setName(kResultName);
        // The chest prizes are handed over before initLayer, so they are in place while the result
        // is laid out.
        result->chestRows = chestPrizes;
        result->initLayer(oldStars, true, stars, coins, satisfied, unsatisfied, levelId, staminaReward, 0);
        addChild(result, kZResult);
    }
}

void GameScene::showGameOverLose(int oldStars, int coins, int satisfied, int unsatisfied, int levelId, int failKind)
{
    if (GameOverLayer* result = GameOverLayer::create()) {
        // A loss passes 0 for the stars and for the stamina reward; the fail kind takes the last
        // place, where a win passes 0.
        result->initLayer(oldStars, false, 0, coins, satisfied, unsatisfied, levelId, 0, failKind);
        addChild(result, kZResult);
    }
}

void GameScene::showDengDai()
{
    WaitOverlay::getInstance()->show();
}

void GameScene::hideDengDai()
{
    WaitOverlay::getInstance()->hide();
}

void GameScene::addWaitOverlay()
{
    // A second request while the overlay is up changes nothing, so one removal is enough to take
    // it away.
    if (getDengDai() != nullptr) {
        return;
    }
    if (DengDaiLayer* overlay = DengDaiLayer::create()) {
        addChild(overlay, kZDengDai);
        dengDai.set(overlay);
    }
}

void GameScene::removeWaitOverlay()
{
    if (DengDaiLayer* overlay = getDengDai()) {
        overlay->removeLayer();
    }
    // The reference is dropped at once, so that the next request makes a new overlay.
    dengDai.reset();
}

void GameScene::showZheZhao()
{
    GameTools::setZheZhao(this, false);
    // The cover takes itself away after one second; nobody has to call removeZheZhao. In
    // setZheZhao the flag false puts it up and true removes it.
    scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&GameScene::removeZheZhao), 1.0f);
}

void GameScene::removeZheZhao(float)
{
    GameTools::setZheZhao(this, true);
}

// Shows at most one prompt a second, whoever asks. A prompt that comes too early is dropped, not
// queued: with one shown at 0.0 s, another at 0.4 s is lost and one at 1.1 s appears. Text that
// must not be missed needs another way. A null parent means the root layer.
void GameScene::showPrompt(engine::Node* parent, const engine::Vec2& position, const char* text, int piece,
    float seconds)
{
    if (!promptReady) {
        return;
    }
    promptReady = false;
    scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&GameScene::promptReadyAgain), 1.0f);
    // A guide's line stays readable: the prompt goes where it covers none of it.
    keepClearOfDialogue(GameTools::prompt(parent != nullptr ? parent : this, position, seconds, text, piece));
}

void GameScene::showPrompt(const char* text, engine::Node* parent, float seconds)
{
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // Puts the prompt in the middle of the window.
    showPrompt(parent, engine::Vec2(window.width / 2.0f, window.height / 2.0f), text, 0, seconds);
}

namespace {

// The local date of a moment as the notices write it ("2026年12月15日").
std::string noticeDate(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    // tm_year counts from 1900 and tm_mon from 0, so the values 126, 11 and 15 become
    // "2026年12月15日".
    return std::to_string(local.tm_year + 1900) + "年" + std::to_string(local.tm_mon + 1) + "月"
        + std::to_string(local.tm_mday) + "日";
}

// What the player hears of a damaged store: what could not be read, and what the last
// good copy gave back.
std::string damageText(const hostkit::KeyValueDefaults::Notice& notice)
{
    using Damage = hostkit::KeyValueDefaults::Damage;
    const bool partly = notice.damage == Damage::PartlyRead;
    // A copy time of 0 means that no good copy was used, so the text says only what was lost or
    // reset and carries no date.
    if (notice.copyTime == 0) {
        if (notice.foreignSchema) {
            return GameTools::word(partly ? "cundangbeigaidong" : "cundangbeigaidongchongzhi");
        }
        return GameTools::word(partly ? "cundangbufensunhuai" : "cundangchongzhi");
    }
    const char* restored = partly ? "cundangbufenhuifubeifen" : "cundanghuifubeifen";
    // A foreign schema decides the wording before "partly" does: with a copy restored there is one
    // text for it, whether or not part of the store was read.
    std::string text = GameTools::word(notice.foreignSchema ? "cundangbeigaidongbeifen" : restored);
    // The date is put in by search and replace, not by printf, so a wording without "%s" is left
    // as it is and other percent signs do no harm.
    const size_t date = text.find("%s");
    if (date != std::string::npos) {
        text.replace(date, 2, noticeDate(notice.copyTime));
    }
    return text;
}

} // namespace

// Builds the whole message from two independent parts: what happened to the stored data, and why
// new data cannot be saved. Either may be absent; an empty result means there is nothing to tell.
std::string GameScene::saveNoticeText(const hostkit::KeyValueDefaults::Notice& notice)
{
    using Damage = hostkit::KeyValueDefaults::Damage;
    using Unsaved = hostkit::KeyValueDefaults::Unsaved;
    std::string text;
    if (notice.damage != Damage::None) {
        text = damageText(notice);
    }
    const char* why = nullptr;
    // There is no default case: a value added to Unsaved without a case here leaves why null and
    // adds no text.
    switch (notice.unsaved) {
    case Unsaved::None:
        break;
    case Unsaved::FileNotWritable:
        why = "cundangbunengxieru";
        break;
    case Unsaved::FileNotReadable:
        why = "cundangbunengduqu";
        break;
    case Unsaved::SymbolicLink:
        why = "cundangshilianjie";
        break;
    case Unsaved::FolderNotWritable:
        why = "cundangmulubunengxieru";
        break;
    case Unsaved::NotAFile:
        why = "cundangweizhibeizhanyong";
        break;
    case Unsaved::CannotOpen:
        why = "cundangwufadakai";
        break;
    }
    if (why != nullptr) {
        // The line break stands only between two parts, never in front of a single one.
        text += (text.empty() ? "" : "\n") + GameTools::word(why);
    }
    return text;
}

void GameScene::tellAboutTheSave()
{
    const std::string text = saveNoticeText(hostkit::KeyValueDefaults::standardDefaults()->takeNotice());
    if (text.empty()) {
        return;
    }
    engine::log("the player is told about the save: %s", text.c_str());
    // Uses up the prompt slot like any other prompt, so another one asked for within the next
    // second is dropped.
    showPrompt(text.c_str(), nullptr, kResetNoticeSeconds);
}

void GameScene::promptReadyAgain(float)
{
    promptReady = true;
}

void GameScene::onQiandaoResponse(NetState state, engine::__String* text)
{
    // A failed request, an unreadable status or a status other than 1 leaves qiandaoState as it
    // was.
    if (state != NetState::Success) {
        return;
    }
    const NetReply reply(kQiandaoPath, text);
    int status = 0;
    if (!reply.status(status) || status != 1) {
        return;
    }
    int signedIn = 0;
    reply.first().getInt("shifouqiandao", signedIn);
    // The value 1 in the reply becomes state 2, anything else state 1. signedIn starts at 0, so if
    // getInt writes nothing the state is 1.
    UserData::getInstance()->qiandaoState = signedIn == 1 ? 2 : 1;
}

// Searches depth first: a child, then everything below it, then its next sibling, and returns the
// first match. The root's own name is not compared. A null root gives null, so a result can be
// passed straight into another search.
engine::Node* RootLayer::findNamed(engine::Node* root, const std::string& name)
{
    if (root == nullptr) {
        return nullptr;
    }
    for (engine::Node* child : root->getChildren()) {
        if (child->getName() == name) {
            return child;
        }
        if (engine::Node* found = findNamed(child, name)) {
            return found;
        }
    }
    return nullptr;
}

void GameScene::setText(engine::Node* root, const char* name, const std::string& text)
{
    // The cast gives null both when no node has the name and when the node is not a label, so in
    // either case nothing is written.
    auto* label = dynamic_cast<engine::LabelProtocol*>(findNamed(root, name));
    if (label != nullptr) {
        label->setString(text);
    }
}

std::string GameScene::orEmpty(const char* text)
{
    // Making a std::string from a null pointer is undefined behaviour, so absent dialogue texts
    // become empty ones here.
    return text != nullptr ? text : "";
}
