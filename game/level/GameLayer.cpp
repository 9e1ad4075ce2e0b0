/*
 * Builds the level screen from its layout, empties the board between levels, loads a level record
 * into the HUD and the dish lists, and redraws utensils and decorations. init loads the figures
 * and the widget tree, keeps pointers to the widgets a running level touches and ends with a
 * cleared board. For a new level resetLevel has to run before setLevelData, since clearing zeroes
 * the time limit and star marks that the record then fills in. The dish lists and the guest list
 * are globals shared with other screens, so their contents change with every reset. Widgets are
 * found by name, and one the layout lacks is logged and passed over.
 */
#include "game/level/GameLayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/base/GameRandom.h"
#include "game/core/RootLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/data/LevelManage.h"
#include "game/data/NPCManage.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/player/UserData.h"

// clearBoard empties activeGuests and, through loadCaipuData, levelCaipu, and cuts levelShiCai
// back to the soup bases. It leaves knownCaipu alone, so until setLevelData runs that list still
// holds the recipes of the level before.
std::vector<NPCData> activeGuests;
std::vector<int> levelShiCai;
std::vector<caipuData> levelCaipu;
std::vector<caipuData> knownCaipu;
SXml* caipuXml = nullptr;

namespace {

using engine::ui::Widget;

const char* const kLevelTable = "xml/guanka.xml";
const char* const kUtensilTable = "xml/daoju.xml";
const char* const kDecorationTable = "xml/zhuangshi.xml";
const char* const kWordTable = "xml/words.xml";
const char* const kCookParticle = "animation/effect/zhizuot.plist";
const char* const kPlainWall = "daojushengji/zhuangxiu01_b.jpg";
const char* const kStarMarkPicture = "guanka/gk027_1.png";
// A unit of the belt speed: 13 plate steps span the window.
const double kBeltUnits = 1024.0;
const float kCookParticleOffset = 68.0f;
// Pieces of each belt strip.
const int kBeltPieces = 8;
// The drinks come with level 3.
const int kDrinksLevel = 3;
const int kFirstDrink = 5;
const int kLastDrink = 7;
// An unlock id below this is not looked up as a dish when the known recipes are gathered.
const int kFirstDish = 100;
const float kReviveSeconds = 20.0f;

// The pattern must take exactly one int. A result longer than 63 characters is cut off by
// snprintf.
std::string named(const char* pattern, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// A key without a row gives an empty string, so a label built from it still shows its number.
std::string word(const char* key)
{
    const engine::__String* text = SXmlManage::getInstance()->getString(kWordTable, key, "name");
    return text != nullptr ? text->getString() : std::string();
}

// Removes every child of that name.
void removeChildrenNamed(engine::Node* parent, const std::string& name)
{
    // Looks the name up again after each removal, because one lookup yields a single child and
    // several coins may share a name.
    while (engine::Node* child = parent->getChildByName(name)) {
        child->removeFromParentAndCleanup(true);
    }
}

} // namespace

GameLayer* GameLayer::create()
{
    return engine::createAutoreleased<GameLayer>();
}

GameLayer::GameLayer() = default;

// The guide was handed this layer in init and would otherwise keep a pointer to a destroyed
// object. A null from peekInstance means there is no guide to tell.
GameLayer::~GameLayer()
{
    if (GuideManage* guide = GuideManage::peekInstance()) {
        guide->forgetGameLayer(this);
    }
}

bool GameLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    setTouchMode(ONE_BY_ONE);
    setKeyboardEnabled(true);
    loadArmatures();
    rootWidget = loadRootWidget();
    // loadRootWidget already falls back to an empty panel, so null here means that not even the
    // panel could be made.
    if (rootWidget == nullptr) {
        engine::log("GameLayer: no widget tree for the level; nothing to play on");
        return false;
    }
    addChild(rootWidget);
    // Has to come before clearBoard, which hides the cooking bar through the pointer found here.
    bindLayout();
    setTouchEnabled(false);
    // Depends on loadArmatures having registered the "dqita" file. The pointer may stay null, so
    // its users check it.
    hintPointer = editor::Armature::create("dqita");
    if (hintPointer != nullptr) {
        hintPointer->setPosition(engine::Vec2::ZERO);
        addChild(hintPointer, kHintPointerZ);
        hintPointer->getAnimation()->play("dzhishi");
        hintPointer->setVisible(false);
    }
    clearBoard();
    updateZhuangShi();
    GuideManage::getInstance()->setGameLayer(this);
    if (Widget* banner = seek("Image_tsgk")) {
        // Keeps the place the layout gives the banner, read before a level can move it.
        tsgkHome = banner->getPosition();
    }
    return true;
}

void GameLayer::loadArmatures()
{
    editor::ArmatureDataManager* armatures = editor::ArmatureDataManager::getInstance();
    armatures->addArmatureFileInfo("animation/dhuoguo_02.ExportJson");
    armatures->addArmatureFileInfo("animation/rwdongzuo.ExportJson");
    armatures->addArmatureFileInfo("animation/dqita.ExportJson");
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("animation/dhuoguo_010.plist");
    // The figures are created once and reused by every level; this list keeps them alive while
    // they sit on no chair. One that cannot be created is left out, so the list may be shorter
    // than kSeats and an index into it need not equal a seat.
    npcArmatures.clear();
    for (int seat = 0; seat < kSeats; ++seat) {
        if (editor::Armature* figure = editor::Armature::create(kNpcArmature)) {
            npcArmatures.pushBack(figure);
        }
    }
}

engine::ui::Widget* GameLayer::loadRootWidget()
{
    if (Widget* root = editor::GUIReader::getInstance()->widgetFromJsonFile(kLayoutFile)) {
        return root;
    }
    // The reader logged why; an empty panel lets the level run without its pictures.
    return engine::ui::Layout::create();
}

void GameLayer::bindLayout()
{
    potBase = seek("Image_112_huoguodi");
    const Widget* plateRow = seek("Image_movehuoguo");
    // One plate step beyond the window's right edge, so a plate enters from out of sight: in a
    // window 1300 wide a step is 100 and the entry lies at 1400.
    beltEntry = engine::Vec2(visibleSize.width / kPlateSteps * (kPlateSteps + 1),
        plateRow != nullptr ? plateRow->getPositionY() : 0.0f);
    cookBar = seek("ProgressBar_zhizuo");
    if (cookBar != nullptr) {
        if (engine::ParticleSystemQuad* steam = engine::ParticleSystemQuad::create(kCookParticle)) {
            steam->setTag(kCookParticleTag);
            cookBar->addChild(steam, 1);
            steam->setPosition(cookBar->getPosition() + engine::Vec2(kCookParticleOffset, 0.0f));
        } else {
            engine::log("GameLayer: the cooking steam %s is missing", kCookParticle);
        }
    }
    beltStrip = seek("Panel_chuansongdai");
    beltStrip2 = seek("Panel_chuansongdai_0");
    // The position is cut to whole units, and is 0 when the layout has no strip.
    beltStripX = beltStrip != nullptr ? static_cast<int>(beltStrip->getPositionX()) : 0;
    clockFrame = seek("Image_shijian_kuang");
    for (int seat = 0; seat < kSeats; ++seat) {
        seatOrders[static_cast<size_t>(seat)] = seek(engine::formatString("Image_23_%d_3", seat));
        const std::string bar = engine::formatString("ProgressBar_%d_5", seat);
        // The cast gives null both for an absent widget and for one of another class. An absent
        // bar is therefore logged twice, by seek and below, and the null entry stays in the array
        // for its users to check.
        seatPatienceBars[static_cast<size_t>(seat)] = dynamic_cast<engine::ui::LoadingBar*>(seek(bar));
        if (seatPatienceBars[static_cast<size_t>(seat)] == nullptr) {
            engine::log("GameLayer: \"%s\" is no bar", bar.c_str());
        }
    }
    for (int drink = kDrinkFirst; drink <= kDrinkLast; ++drink) {
        // The array starts at the first drink: button 5 goes to entry 0 and button 7 to entry 2.
        drinkButtons[static_cast<size_t>(drink - kDrinkFirst)] = seek(engine::formatString("Button_anniu_%d", drink));
    }
}

void GameLayer::update(float) {}

void GameLayer::fuhuo()
{
    // The old limit is replaced, not extended: the clock restarts at 0 against a limit of 20, so
    // the label reads 20 however long the level had run.
    elapsed = 0.0f;
    timeLimit = kReviveSeconds;
    timeUp = 0.0f;
    countdownShown = 0.0f;
    idleTicks = 0;
    // Displeased guests count from zero again; the label is set by hand below because refresh is
    // not called here.
    unsatisfied = 0;
    setText("AtlasLabel_daojishi", std::to_string(static_cast<int>(timeLimit) - static_cast<int>(elapsed)));
    setText("AtlasLabel_bumanyi", std::to_string(unsatisfied));
    removeCountdownWarning();
}

void GameLayer::removeCountdownWarning()
{
    // The warning hangs beside the clock, not under it, so it is searched among the children of
    // the clock's parent.
    if (Widget* clock = seek("Image_shijian_kuang")) {
        if (engine::Node* holder = clock->getParent()) {
            removeChildrenNamed(holder, "shijiandaoshu");
        }
    }
}

void GameLayer::resetLevel()
{
    // Seeding comes first, so that a draw made while the board is cleared already follows the
    // level's seed.
    seedGameRandomAtLevelStart();
    clearBoard();
}

void GameLayer::clearBoard()
{
    // Taken off here and scheduled again at the end, so a layer reused for many levels has its
    // frame registered once.
    unschedule(static_cast<engine::SEL_SCHEDULE>(&GameLayer::updateGame));
    spawnTime = 0.0f;
    clearSeats();
    clearCounters();
    activeGuests.clear();
    // Stands in only until setLevelData stores the record of the level to be played.
    levelData = LevelManage::getInstance()->getLevelData(1);
    UserData* player = UserData::getInstance();
    beltSpeed = beltSpeedFor(player->getChuju(2), player->getChujuJieduan(2));
    NPCManage::getInstance()->init();
    // Comes before initButtons, so the buttons are set up against a list cut back to the two soup
    // bases and not against the last level's ingredients.
    loadCaipuData();
    initButtons();
    removePlates(queuedPlates);
    removePlates(beltPlates);
    removePlates(cookingPlate);
    clearHuoguo();
    clearShiCai();
    if (hintPointer != nullptr) {
        hintPointer->setVisible(false);
    }
    // Only takes the figures off their chairs; npcArmatures still holds them for the next level.
    removeGuestFigures();
    setTouchEnabled(false);
    if (player->getGuankaTh() >= kDrinksLevel) {
        showDrinkButtons();
    }
    removeCountdownWarning();
    if (cookBar != nullptr) {
        cookBar->setVisible(false);
    }
    if (auto* cook = dynamic_cast<engine::ui::CheckBox*>(seek("CheckBox_anniu_1"))) {
        cook->setSelectedState(false);
        cook->setTouchEnabled(true);
    }
    // isPause is left as it was, so scheduling the frame does not by itself start a level.
    schedule(static_cast<engine::SEL_SCHEDULE>(&GameLayer::updateGame));
}

void GameLayer::clearSeats()
{
    // seatArmature, seatPay, seatCost and seatPayTag are not reset here and keep what the last
    // guest left, so they must not be read for a seat nobody has taken since.
    seatBusy.fill(0);
    seatWaited.fill(0.0f);
    seatPatience.fill(0);
    seatState.fill(0);
    seatReservedDish.fill(0);
    // Looked up after the arrays are reset, so a layout without this panel skips just the coins.
    Widget* coinLayer = seek("Panel_9");
    if (coinLayer == nullptr) {
        return;
    }
    for (int seat = 0; seat < kSeats; ++seat) {
        removeChildrenNamed(coinLayer, named("FeiXiaoJinBi_%d", seat));
        removeChildrenNamed(coinLayer, named("FeiDaJinBi_%d", seat));
    }
}

void GameLayer::clearCounters()
{
    spawnInterval = 0.0f;
    elapsed = 0.0f;
    // Stays 0 until setLevelData writes the level's own time.
    timeLimit = 0.0f;
    timeUp = 0.0f;
    countdownShown = 0.0f;
    idleTime = 0.0f;
    idleTicks = 0;
    lastAngrySeat = -1;
    platesReserved = 0;
    lastGuestId = 0;
    scriptedDish = 0;
    scriptedGuest = 0;
    arrivals = 0;
    satisfied = 0;
    unsatisfied = 0;
    coins = 0;
    dishRetry = 0;
    yiboState = 0;
    instantCollect = false;
    beltStep = 0;
    pinzhi = kPinzhi;
    // Without this the button that cooks the last pot again could bring back a pot from the
    // previous level.
    lastPotShiCai.clear();
    cookingDish = 0;
    cooking = 0;
    cookTime = 0;
    hintStep = 0;
    drinkRefill = 0.0f;
    drinkRefillTime = 0.0f;
    drinkFlight = 0.0f;
    drinkFlightTime = 0.0f;
    drinkSeat = -1;
    drinkHint = 0;
    lowPatienceCount = 0;
    drinkPulse = 0;
    starMark.fill(0);
    level1Wrong = 0;
    level1Made = 0;
    shiCaiState.fill(0);
    starShown.fill(0);
    landedCoins = 0;
    // The search for the drink's target starts from full patience and no seat.
    drinkBestLeft = 100.0f;
    drinkBestSeat = -1.0f;
}

void GameLayer::removePlates(engine::Vector<engine::Sprite*>& plates)
{
    for (engine::Sprite* plate : plates) {
        // The list still holds each plate while it leaves its parent, so the pointer stays valid
        // until clear drops it.
        plate->removeFromParentAndCleanup(true);
    }
    plates.clear();
}

void GameLayer::removeGuestFigures()
{
    for (int seat = 0; seat < kSeats; ++seat) {
        if (Widget* chair = seek(named("Image_23_%d", seat))) {
            // A seated figure carries its seat number as its tag, so nothing else on a chair may
            // use that number or it is removed too.
            while (engine::Node* figure = chair->getChildByTag(seat)) {
                figure->removeFromParentAndCleanup(true);
            }
        }
    }
}

void GameLayer::showDrinkButtons()
{
    for (int drink = kFirstDrink; drink <= kLastDrink; ++drink) {
        setShown(named("Button_anniu_%d", drink), true);
    }
}

float GameLayer::beltSpeedFor(int level, int stage)
{
    // The divisor shrinks by half per level and by one per stage, and a smaller divisor means a
    // faster belt. Level 4 at stage 1 gives 17 - 2 - 1 = 14 and about 73 units per second; level
    // 10 at stage 2 gives 10 and 102.4.
    double steps = 17.0 - 0.5 * level - stage;
    if (steps < 1.0) {
        // Past every upgrade the table offers the belt would stop or run backwards.
        engine::log("GameLayer: belt utensil at level %d stage %d is beyond its table; the fastest belt is used", level,
            stage);
        // Keeps the division below from zero or a negative value: level 30 at stage 2 would give
        // 17 - 15 - 2 = 0.
        steps = 1.0;
    }
    return static_cast<float>(kBeltUnits / steps);
}

// Leaves levelCaipu empty, so until setLevelData fills it getCaipinJiage finds no dish and gives
// 0.
void GameLayer::loadCaipuData()
{
    allCaipu.clear();
    levelCaipu.clear();
    levelShiCai = {1, 2};
    caipuXml = SXmlManage::getInstance()->getXml(caipuData::kTable);
    allCaipu = caipuData::loadAll();
}

int GameLayer::getCaipinJiage(int dishId) const
{
    return caipuData::orderValue(levelCaipu, dishId, SXmlManage::getInstance()->getXml(caipuData::kIngredientTable));
}

void GameLayer::setLevelData(const LevelData& level)
{
    // Releases pictures nothing holds any more before the new level asks for its own.
    engine::TextureCache::getInstance()->removeUnusedTextures();
    UserData* player = UserData::getInstance();
    player->setDaweiwangGailv(level.daweiwang);
    levelData = level;
    starMark = {level.pingjia1, level.pingjia2, level.pingjia3};
    timeLimit = static_cast<float>(level.shijian);
    player->setGukeJiange(level.gukesuduList);
    NPCManage::getInstance()->setGuankaNPC(level.npcList);
    // Reads timeLimit and levelData, so it has to follow their assignment above.
    setLevelLabels();

    caipuXml = SXmlManage::getInstance()->getXml(caipuData::kTable);
    // Both lists must be ready before the reset below, which shows one button for each entry of
    // levelShiCai.
    buildLevelCaipu(level, levelCaipu, levelShiCai);
    buildKnownCaipu(level.guanka_id, knownCaipu);

    RootLayer* root = RootLayer::get();
    // When the root layer has this layer as its level screen, the reset goes through the root; a
    // layer it does not know resets itself.
    if (root != nullptr && root->screen(RootLayer::Screen::Level) == this) {
        root->resetGameLayer();
    } else {
        resetGame();
    }
    placeStarMarks();
}

void GameLayer::setLevelLabels()
{
    setText("AtlasLabel_daojishi", std::to_string(static_cast<int>(timeLimit)));
    setPercent("ProgressBar_djs", 100.0f);
    setText("Label_guankashu", word("guankastr") + std::to_string(levelData.guanka_id));
    for (int mark = 1; mark <= 3; ++mark) {
        // These three pictures belong to goal kind 3 and are hidden for the other kinds.
        setShown(named("Image_mbdctp_%d", mark), levelData.goalKind == 3);
    }
}

void GameLayer::buildLevelCaipu(const LevelData& level, std::vector<caipuData>& dishes, std::vector<int>& shiCai)
{
    dishes.clear();
    shiCai = {1, 2};
    for (const int id : level.huoguoList) {
        caipuData dish;
        // An id without a row in the dish table is skipped, so the result may be shorter than the
        // level's list.
        if (!caipuData::load(id, dish)) {
            continue;
        }
        for (const int side : dish.sideIngredients) {
            // Adds a side once, in order of first use: dishes with sides 5, 7 and 7, 9 give 1, 2,
            // 5, 7, 9.
            if (std::find(shiCai.begin(), shiCai.end(), side) == shiCai.end()) {
                shiCai.push_back(side);
            }
        }
        dishes.push_back(dish);
    }
    // A second pass, so that twins follow all the listed dishes: 101 and 103 become 101, 103, 102,
    // 104. The twins' sides are not gathered, so a twin can count only on sides the listed dishes
    // bring. Nothing filters repeats: a list with both 101 and 102 yields 102 twice.
    for (const int id : level.huoguoList) {
        caipuData twin;
        if (caipuData::load(id + 1, twin)) {
            dishes.push_back(twin);
        }
    }
}

void GameLayer::buildKnownCaipu(int levelId, std::vector<caipuData>& known)
{
    known.clear();
    // The levels up to this one by id (the table may skip some), each with the dish it
    // unlocks and that dish's twin.
    std::vector<const LevelData*> unlocked;
    for (const LevelData& level : LevelManage::getInstance()->getAllLevelData()) {
        if (level.guanka_id >= 1 && level.guanka_id <= levelId) {
            unlocked.push_back(&level);
        }
    }
    if (unlocked.empty()) {
        engine::log("GameLayer: %s has no level up to %d; no recipe is known", kLevelTable, levelId);
        return;
    }
    // Order matters here: matchRecipe takes the last recipe that fits, so between equal pots the
    // one from the higher level wins.
    std::stable_sort(unlocked.begin(), unlocked.end(),
        [](const LevelData* a, const LevelData* b) { return a->guanka_id < b->guanka_id; });
    for (const LevelData* level : unlocked) {
        for (int twin = 0; twin <= 1; ++twin) {
            const int id = level->kaiqileixing + twin;
            caipuData dish;
            // A level with kaiqileixing 0 tries ids 0 and 1, and both fall short of 100, so it
            // adds nothing.
            if (id > kFirstDish - 1 && caipuData::load(id, dish)) {
                known.push_back(dish);
            }
        }
    }
}

int GameLayer::starMarkX(int pingjia, int pingjia3, int coinX, int thirdX)
{
    // Guards the division below.
    if (pingjia3 <= 0) {
        engine::log("GameLayer: a level without a third star threshold; its marks stay at the coin icon");
        return coinX;
    }
    // In 64 bits: thresholds from a table times 100 may pass the int range.
    const long long distance = static_cast<long long>(thirdX) - coinX;
    // Works in whole percent, and each division drops its remainder. With 500 of 1500 coins, the
    // icon at 100 and the third mark at 400: 50000 / 1500 = 33, 33 * 300 / 100 = 99, so the mark
    // stands at 199.
    const long long x = static_cast<long long>(pingjia) * 100 / pingjia3 * distance / 100 + coinX;
    // A threshold above the third one stops at the third mark. min and max order the bounds, since
    // clamp needs the lower one first even if the third mark stands left of the icon.
    return static_cast<int>(std::clamp<long long>(x, std::min(coinX, thirdX), std::max(coinX, thirdX)));
}

void GameLayer::placeStarMarks()
{
    Widget* first = seek("Image_gkx_01");
    Widget* second = seek("Image_gkx_02");
    Widget* third = seek("Image_gkx_03");
    for (Widget* mark : {first, second, third}) {
        if (mark != nullptr) {
            // Undoes the gold picture a mark may have received in the previous level, and does so
            // even if another mark is absent.
            setPicture(mark->getName(), kStarMarkPicture);
        }
    }
    const Widget* coin = seek("Image_jinbi_39");
    if (first == nullptr || second == nullptr || third == nullptr || coin == nullptr) {
        return;
    }
    const int coinX = static_cast<int>(coin->getPositionX());
    // The third mark is never moved here; it is the fixed end of the scale, so placing the marks
    // again for another level starts from the same distance.
    const int thirdX = static_cast<int>(third->getPositionX());
    first->setPositionX(static_cast<float>(starMarkX(levelData.pingjia1, levelData.pingjia3, coinX, thirdX)));
    second->setPositionX(static_cast<float>(starMarkX(levelData.pingjia2, levelData.pingjia3, coinX, thirdX)));
}

void GameLayer::resetGame()
{
    NPCManage::getInstance()->init();
    // Chairs owned beyond the six of the layout are ignored. The loop only shows chairs and hides
    // none.
    const int seats = std::min(UserData::getInstance()->getZuoweiShu(), kSeats);
    for (int seat = 0; seat < seats; ++seat) {
        setShown(named("Image_23_%d", seat), true);
    }
    for (const int id : levelShiCai) {
        setShown(named("Button_shicai_%d", id), true);
    }
    // Idle play comes with a restaurant level the game does not reach.
    setShown("CheckBox_guaji", false);
    refresh();
    if (RootLayer* root = RootLayer::get()) {
        root->refreshZuanshi();
    }
}

void GameLayer::updateZhuangShi()
{
    UserData::getInstance()->rebuildYongyouZhuangshi();
    for (int n = 1; n <= kUtensils; ++n) {
        showUtensil(n);
    }
}

void GameLayer::showUtensil(int n)
{
    const UserData* player = UserData::getInstance();
    const SXml* utensils = SXmlManage::getInstance()->getXml(kUtensilTable);
    // Utensils 1 to 8 have rows 1001 to 1008, while 9 to 14 are the six chairs and share row 1009.
    // Number 11 thus reads row 1009 and is drawn on "Image_23_2".
    const int row = n <= 8 ? 1000 + n : 1009;
    const std::string image = utensils != nullptr ? utensils->getCString(row, "image", "") : "";
    if (image.empty()) {
        engine::log("GameLayer: utensil %d has no picture in %s", n, kUtensilTable);
    }
    const std::string picture = utensilPicture(image, player->getChujuJieduan(n));
    // Cases 1, 4, 5 and 7 show a placed decoration and ignore the utensil picture built above;
    // their slots are 2, 1, 5 and 3.
    switch (n) {
    case 1:
        showDecoration("Image_bjds", 2);
        break;
    case 2:
        for (int strip = 1; strip <= 2; ++strip) {
            for (int piece = 1; piece <= kBeltPieces; ++piece) {
                char name[32];
                std::snprintf(name, sizeof name, "Image_csd_%d_%d", strip, piece);
                setPicture(name, picture);
            }
        }
        break;
    case 3:
        setPicture("Image_dcl", picture);
        break;
    case 4: {
        const int placed = player->getZhuangshiZhuangtai(1);
        const SXml* decorations = SXmlManage::getInstance()->getXml(kDecorationTable);
        // Unlike the other decorations the wall is never hidden: with nothing placed, or no
        // picture in the table, the plain wall is shown.
        const char* wall = placed != 0 && decorations != nullptr ? decorations->getCString(placed, "tupian", "") : "";
        setPicture("Image_beijing", *wall != '\0' ? wall : kPlainWall);
        break;
    }
    case 5:
        showDecoration("Image_zcm", 5);
        break;
    case 6:
        for (int drink = kFirstDrink; drink <= kLastDrink; ++drink) {
            const std::string name = named("Button_anniu_%d", drink);
            // Below level 3 the drink buttons are hidden and their picture is left alone.
            if (player->getGuankaTh() < kDrinksLevel) {
                setShown(name, false);
            } else {
                setButtonPicture(name, picture);
                setShown(name, true);
            }
        }
        break;
    case 7:
        showDecoration("Image_bjdd", 3);
        break;
    case 8:
        // The floor goes by bands of its level, not by its stage: level 7 falls in band 1 and so
        // takes the picture ending in "02_b.png".
        setPicture("Image_diban", utensilPicture(image, floorStage(player->getChuju(n))));
        break;
    default:
        setPicture(named("Image_23_%d", n - 9), picture);
        break;
    }
}

void GameLayer::showDecoration(const std::string& name, int slot) const
{
    const int placed = UserData::getInstance()->getZhuangshiZhuangtai(slot);
    const SXml* decorations = SXmlManage::getInstance()->getXml(kDecorationTable);
    // Slot value 0 means nothing is placed, which hides the widget without a log line; a placed
    // decoration that has no picture is logged and hidden as well.
    const char* picture = placed != 0 && decorations != nullptr ? decorations->getCString(placed, "tupian", "") : "";
    if (*picture == '\0') {
        if (placed != 0) {
            engine::log("GameLayer: decoration %d of slot %d has no picture", placed, slot);
        }
        setShown(name, false);
        return;
    }
    setShown(name, true);
    setPicture(name, picture);
}

std::string GameLayer::utensilPicture(const std::string& image, int stage)
{
    // File numbers start at 1 and stages at 0, so stage 2 of image "x" is
    // "daojushengji/x03_b.png". The leading zero is fixed text, which suits stages 0 to 8.
    return "daojushengji/" + image + named("0%d_b.png", stage + 1);
}

int GameLayer::floorStage(int level)
{
    if (level <= 5) {
        return 0;
    }
    return level <= 10 ? 1 : 2;
}

engine::ui::Widget* GameLayer::getWidgetByName(const std::string& name) const
{
    return engine::ui::WidgetSeek::findByName(rootWidget, name);
}

engine::ui::Widget* GameLayer::seek(const std::string& name) const
{
    Widget* widget = getWidgetByName(name);
    if (widget == nullptr) {
        engine::log("GameLayer: the layout has no widget \"%s\"", name.c_str());
    }
    return widget;
}

void GameLayer::setShown(const std::string& name, bool shown) const
{
    if (Widget* widget = seek(name)) {
        widget->setVisible(shown);
    }
}

void GameLayer::setText(const std::string& name, const std::string& text) const
{
    Widget* widget = seek(name);
    if (widget == nullptr) {
        return;
    }
    // Casting to the text interface and not to one widget class lets every kind of label that
    // implements it take the string.
    if (auto* label = dynamic_cast<engine::LabelProtocol*>(widget)) {
        label->setString(text);
    } else {
        engine::log("GameLayer: \"%s\" is no text", name.c_str());
    }
}

void GameLayer::setPercent(const std::string& name, float percent) const
{
    Widget* widget = seek(name);
    if (widget == nullptr) {
        return;
    }
    if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(widget)) {
        bar->setPercent(percent);
    } else {
        engine::log("GameLayer: \"%s\" is no bar", name.c_str());
    }
}

void GameLayer::setPicture(const std::string& name, const std::string& picture) const
{
    Widget* widget = seek(name);
    if (widget == nullptr) {
        return;
    }
    auto* image = dynamic_cast<engine::ui::ImageView*>(widget);
    if (image == nullptr) {
        engine::log("GameLayer: \"%s\" is no picture", name.c_str());
        return;
    }
    // Asked at each call, so a sheet must be loaded before its frames can be used by name. A
    // loaded frame wins over a file of the same name.
    const bool framed = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(picture) != nullptr;
    image->loadTexture(picture,
        framed ? engine::ui::Widget::TextureResType::SPRITE_FRAME : engine::ui::Widget::TextureResType::LOCAL_FILE);
}

void GameLayer::setButtonPicture(const std::string& name, const std::string& picture) const
{
    Widget* widget = seek(name);
    if (widget == nullptr) {
        return;
    }
    if (auto* button = dynamic_cast<engine::ui::Button*>(widget)) {
        // Replaces the normal picture alone; those of the button's other states stay as they are.
        button->loadTextureNormal(picture);
    } else {
        engine::log("GameLayer: \"%s\" is no button", name.c_str());
    }
}
