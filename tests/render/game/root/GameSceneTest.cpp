/*
 * Drives the root layer from the start screen through the nine loading steps to the menu, then
 * through the screens, prompts and server replies that it coordinates. Steps 1, 2 and 8 make a
 * screen due, and it is built either after the menu shows or as soon as something asks for it, so
 * many tests check when a screen exists as well as what it holds. Time moves only through
 * advance(), and the server is played by net, which records requests in order and answers them by
 * index. The player data, guide and random draws are shared singletons or globals, so tests set
 * the values they depend on first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/core/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/render/TextureCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/RichElementText.h"
#include "engine/text/Label.h"
#include "engine/widgets/RichText.h"
#include "engine/widgets/TextField.h"
#include "engine/widgets/Widget.h"
#include "game/screens/start/BeginLayer.h"
#include "game/core/DengDaiLayer.h"
#include "game/level/GameLayer.h"
#include "game/screens/menu/GameMenu.h"
#include "game/level/GameOverLayer.h"
#include "engine/editor-data/Armature.h"
#include "game/core/ActionManage.h"
#include "game/base/GameRandom.h"
#include "game/core/GameTools.h"
#include "game/screens/menu/GongGaoLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/data/LevelManage.h"
#include "game/level/PauseLayer.h"
#include "game/net/NetManage.h"
#include "game/net/WaitOverlay.h"
#include "game/core/PromptBubble.h"
#include "game/screens/shop/ShopScene.h"
#include "game/player/UserData.h"
#include "game/tutorial/YinDaoLayer.h"
#include "tests/support/LogCapture.h"
#include "tests/render/game/level/ResultFigures.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using roottest::RootLayerTest;

// The screens the loading made, seen from the root layer.
class GameSceneTest : public RootLayerTest {};

// No loading step has run here: the root layer has its start screen, the time request is the one
// message sent, and the play layer and the menu don't exist yet.
TEST_F(GameSceneTest, StartsOnTheStartScreenWithThePlayerLoaded)
{
    BeginLayer* start = only<BeginLayer>();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->getLocalZOrder(), 1);
    EXPECT_EQ(root->getBeginLayer(), start);
    EXPECT_EQ(GuideManage::getInstance()->getGameScene(), root);
    EXPECT_TRUE(root->isKeyboardEnabled());
    EXPECT_EQ(UserData::getInstance()->getTili(), UserData::kMaxTili);
    EXPECT_EQ(net.paths(), std::vector<std::string>{"ios/time.lua"});
    EXPECT_EQ(root->getGameLayer(), nullptr);
    EXPECT_EQ(root->getGameMenu(), nullptr);
}

TEST_F(GameSceneTest, TheNineStepsReadyTheRunLongScreensAndHandOverToTheMenu)
{
    // The bounds just outside the range are tried; the single child counted next is the start
    // screen.
    root->loadStep(0);
    root->loadStep(10);
    EXPECT_EQ(root->getChildrenCount(), 1u) << "steps outside 1 to 9 do nothing";

    runLoadingSteps();
    advance(1.0f / 60.0f, 3); // the screens the steps made due follow the menu
    GameLayer* level = only<GameLayer>();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getLocalZOrder(), 2);
    EXPECT_FALSE(level->isVisible());
    EXPECT_TRUE(level->getIsPause());
    PauseLayer* pause = only<PauseLayer>();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getLocalZOrder(), 5);
    EXPECT_FALSE(pause->isVisible());
    EXPECT_EQ(pause->getGameScene(), root);
    EXPECT_EQ(pause->getGameLayer(), level);
    YinDaoLayer* dialogue = only<YinDaoLayer>();
    ASSERT_NE(dialogue, nullptr);
    EXPECT_EQ(dialogue->getLocalZOrder(), 7);
    EXPECT_EQ(dialogue->getName(), "yindaoLayer");
    EXPECT_FALSE(dialogue->isVisible());
    // The root layer keeps the shop alive itself, so it exists without a parent until it is
    // opened.
    EXPECT_NE(root->getShopScene(), nullptr);
    EXPECT_EQ(root->getShopScene()->getParent(), nullptr) << "the shop is kept, not shown";
    // The cast gives the member function the selector type that isScheduled() compares.
    EXPECT_TRUE(root->isScheduled(static_cast<engine::SEL_SCHEDULE>(&GameScene::update)));

    // Step 9 handed over: the menu shows and the start screen is gone.
    GameMenu* menu = only<GameMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getName(), "GameMenu");
    EXPECT_EQ(menu->getLocalZOrder(), 1);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(root->getBeginLayer(), nullptr);
    // The start screen is forgotten at the hand-over, so its getter is null already; its node is
    // looked for among the children only after this frame has ended.
    advance(0.0f);
    EXPECT_TRUE(children<BeginLayer>().empty());
    EXPECT_EQ(sound.calls.back(), "music beijing2.mp3 loop");

    // Step 1 asked for the day's sign-in state, with the waiting overlay up; the hand-over
    // opened the day's promotions, which ask the server too.
    ASSERT_EQ(net.count(), 3u);
    // Requests are numbered in the order they were sent: 0 is the time asked for at the start, 1
    // the sign-in state, 2 the promotions.
    EXPECT_EQ(net.path(2), "caipu/guanggao.lua");
    EXPECT_EQ(net.path(1), "user/qiandao.lua");
    EXPECT_EQ(net.body(1), "userID=0&qiandao_id=1");
    EXPECT_NE(root->getDengDai(), nullptr);
    // Answering request 1 takes the overlay down although request 2 is still unanswered, so the
    // overlay doesn't wait for the promotions.
    net.answer(1, R"({"result":[{"status":1,"shifouqiandao":0}]})");
    EXPECT_EQ(root->getDengDai(), nullptr);
    EXPECT_EQ(UserData::getInstance()->qiandaoState, 1);
    drawScene("root-layer-menu.png");
}

// Steps 1, 2 and 8 only make the play layer, the pause menu and the shop due: none is
// built before the menu has shown; then they come one a frame.
// The pictures decoded while the first screens are built are the ones they show: each is
// a texture once the menu is built, and none is left over.
TEST_F(GameSceneTest, ThePicturesDecodedAheadAreTheOnesTheStartScreenAndMenuShow)
{
    // The capture starts before the steps, so that a message logged by any of them is seen.
    testsupport::LogCapture log;
    for (int step = 1; step <= 9; ++step) {
        root->loadStep(step);
    }
    engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
    for (const std::string& path : GameScene::imagesOfFirstScreens()) {
        EXPECT_NE(textures->getTextureForKey(path), nullptr) << path;
    }
    // An empty result means no decoded picture is still waiting to be used; the texture checks
    // above alone would not show a surplus one.
    EXPECT_TRUE(textures->dropDecodedAhead().empty());
    EXPECT_FALSE(log.contains("none showed it"));
}

TEST_F(GameSceneTest, TheDueScreensFollowTheMenuOneAFrame)
{
    // A frame passes after each step, which gives a due screen the chance to be built too early
    // and be caught by the next step's check.
    for (int step = 1; step <= 9; ++step) {
        root->loadStep(step);
        EXPECT_TRUE(children<GameLayer>().empty()) << "step " << step;
        EXPECT_TRUE(children<PauseLayer>().empty()) << "step " << step;
        if (step == 6) {
            // What the steps make without the play layer is whole: the effect pools hold
            // the dialogue's figures (which step 7 takes) with their bones.
            for (int figure = 1; figure <= 4; ++figure) {
                const editor::Armature* armature = ActionManage::getInstance()->getRenwuArmature(figure);
                ASSERT_NE(armature, nullptr) << figure;
                EXPECT_FALSE(armature->getBoneDic().empty()) << figure;
            }
        }
        advance(1.0f / 60.0f);
    }
    // Looks the menu up anew on each call, because it doesn't exist during the early steps and may
    // exist for a while before it is visible.
    auto menuShown = [this] {
        const GameMenu* menu = only<GameMenu>();
        return menu != nullptr && menu->isVisible();
    };
    // Counts the play layer and the pause menu together: 0 before the menu, 2 when both have been
    // built.
    auto built = [this] { return children<GameLayer>().size() + children<PauseLayer>().size(); };
    // The hand-over may take several frames. The limit of 600 frames, 10 seconds at 60 a second,
    // makes a menu that never shows fail the assertion below instead of looping for ever.
    for (int frame = 0; frame < 600 && !menuShown(); ++frame) {
        ASSERT_EQ(built(), 0u) << "frame " << frame << " before the menu";
        advance(1.0f / 60.0f);
    }
    ASSERT_TRUE(menuShown());
    EXPECT_EQ(built(), 0u) << "the menu's first frame builds nothing more";

    // Compares each frame with the one before: 0, 1, 2 passes, while a jump from 0 to 2 breaks the
    // limit of before + 1. The loop ends when both are built or after 10 frames.
    size_t before = 0;
    for (int frame = 0; frame < 10 && before < 2; ++frame) {
        advance(1.0f / 60.0f);
        EXPECT_LE(built(), before + 1) << "at most one screen a frame";
        before = built();
    }
    GameLayer* level = only<GameLayer>();
    PauseLayer* pause = only<PauseLayer>();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(pause, nullptr);
    // The pause menu and the guide must both point at this very play layer, although it was built
    // long after its step.
    EXPECT_EQ(pause->getGameLayer(), level);
    EXPECT_EQ(GuideManage::getInstance()->getGameLayer(), level);
    advance(1.0f / 60.0f, 3);
    ShopScene* shop = root->getShopScene();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getParent(), nullptr) << "the shop is kept, not shown";
    EXPECT_EQ(root->getGameLayer(), level);
    EXPECT_EQ(root->getPauseLayer(), pause);
    // Counted again after the getters, to show that asking for a finished screen doesn't build a
    // second one.
    EXPECT_EQ(children<GameLayer>().size(), 1u);
    EXPECT_EQ(children<PauseLayer>().size(), 1u);
}

// Whatever asks for a due screen before the menu gets it at once, built as its step
// would have built it; before its step there is none.
TEST_F(GameSceneTest, ADueScreenIsBuiltWhenAskedForBeforeTheMenu)
{
    // Before its step a screen isn't even due, so asking gives null and adds no child.
    EXPECT_EQ(root->getGameLayer(), nullptr) << "before step 1";
    EXPECT_EQ(GuideManage::getInstance()->getGameLayer(), nullptr) << "before step 1";
    EXPECT_EQ(root->screen(RootLayer::Screen::Pause), nullptr) << "before step 2";
    EXPECT_EQ(root->getShopScene(), nullptr) << "before step 8";
    EXPECT_TRUE(children<GameLayer>().empty());

    root->loadStep(1);
    EXPECT_TRUE(children<GameLayer>().empty()) << "due, not built";
    // The guide has two ways to ask: getGameLayer() leaves a due layer unbuilt, whereas
    // ensureGameLayer() builds it. Code that only wants to know whether the layer is there should
    // use the first.
    EXPECT_EQ(GuideManage::getInstance()->getGameLayer(), nullptr) << "the plain getter builds nothing";
    EXPECT_TRUE(children<GameLayer>().empty());
    GameLayer* level = GuideManage::getInstance()->ensureGameLayer();
    ASSERT_NE(level, nullptr) << "the tutorial asked for it";
    EXPECT_EQ(only<GameLayer>(), level);
    // The late layer must look as it does after a full loading: z order 2, hidden and paused.
    EXPECT_EQ(level->getLocalZOrder(), 2);
    EXPECT_FALSE(level->isVisible());
    EXPECT_TRUE(level->getIsPause());
    EXPECT_EQ(root->getGameLayer(), level);

    root->loadStep(2);
    EXPECT_TRUE(children<PauseLayer>().empty()) << "due, not built";
    // Showing a level's information needs the pause menu, so it is built here and opens on panel
    // 14.
    root->showGuankaInfo(3);
    PauseLayer* pause = only<PauseLayer>();
    ASSERT_NE(pause, nullptr) << "the level start opened it";
    EXPECT_TRUE(pause->isVisible());
    EXPECT_EQ(pause->getCurLayer(), 14);
    EXPECT_EQ(pause->getGameScene(), root);
    EXPECT_EQ(pause->getGameLayer(), level);
    EXPECT_EQ(root->screen(RootLayer::Screen::Pause), pause);
    // Building the pause menu linked it to the existing play layer and made no second one.
    EXPECT_EQ(children<GameLayer>().size(), 1u);

    // Step 8 runs straight after step 2, so making the shop due doesn't depend on the steps
    // between.
    root->loadStep(8);
    ShopScene* shop = root->getShopScene();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(root->getShopScene(), shop) << "built once";
}

// A run with a fixed seed draws from the level seed from loading step 1 on, as when the
// play layer was built there, and building the layer later leaves the draws alone.
TEST_F(GameSceneTest, TheFirstLoadingStepStartsTheDrawsFromTheLevelSeed)
{
    // The fixed seed is global. The destructor switches it off on every way out, including the
    // early return of a failed ASSERT, so that later tests aren't left with it.
    struct FixedSeed {
        FixedSeed() { setFixedGameSeed(true, 77); }
        ~FixedSeed() { setFixedGameSeed(false, 0); }
    } fixed;
    setGameRandom(nullptr);
    seedGameRandom(77);
    // These two draws are the reference: what seed 77 gives first and second.
    const int first = gameRand();
    const int second = gameRand();
    // Moving to another seed matters: without it, a match below could come from the draws simply
    // being where the reference left them.
    seedGameRandom(5); // whatever the run drew before the loading
    gameRand();

    root->loadStep(1);
    EXPECT_EQ(gameRand(), first);
    GameLayer* level = root->getGameLayer();
    ASSERT_NE(level, nullptr);
    // The draw above used up the first value, so the next must be the second. Had building the
    // layer drawn a number, the sequence would be one further on; had it seeded again, the first
    // value would return.
    EXPECT_EQ(gameRand(), second) << "building the play layer drew or seeded";
    level->resetLevel();
    EXPECT_EQ(gameRand(), first) << "a level starts from the seed";
}

// A screen built after its step still draws and takes touches where its step put it:
// under what opened at its z order since.
TEST_F(GameSceneTest, AScreenBuiltLateKeepsThePlaceOfItsStep)
{
    root->loadStep(1);
    root->loadStep(2);
    // Plain nodes stand in for screens that open after steps 1 and 2 but before the due screens
    // are built.
    engine::Node* announcement = engine::Node::create();
    root->addChild(announcement, RootLayer::kZGongGao);
    engine::Node* popup = engine::Node::create();
    root->addChild(popup, RootLayer::kZPopup);
    // Equal z orders are a precondition of the test: if they differed, z alone would decide the
    // order and the place kept by the step would not be tested.
    ASSERT_EQ(RootLayer::kZGongGao, RootLayer::kZGameLayer);
    ASSERT_EQ(RootLayer::kZPopup, RootLayer::kZPause);

    // Asked for in the reverse of the step order, so the result can't depend on building the
    // screens in step order.
    PauseLayer* pause = root->getPauseLayer();
    GameLayer* level = root->getGameLayer();
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(level, nullptr);
    // The list is in drawing order only after sorting, and the positions below are read from it.
    root->sortAllChildren();
    const auto& nodes = root->getChildren();
    // Gives the index of a node in drawing order, where a lower one lies underneath. A node not in
    // the list gives the list's size, so a missing screen fails the comparison.
    auto place = [&nodes](const engine::Node* node) {
        return std::find(nodes.begin(), nodes.end(), node) - nodes.begin();
    };
    EXPECT_LT(place(level), place(announcement));
    EXPECT_LT(place(pause), place(popup));
}

TEST_F(GameSceneTest, BackToTheStartStopsTheLevelAndLoadingAgainKeepsOneOfEachScreen)
{
    runLoadingSteps();
    GameLayer* level = root->getGameLayer();
    ShopScene* shop = root->getShopScene();
    GameMenu* menu = root->getGameMenu();
    // Sets up a level that is running with a pause panel open, so that going back has something to
    // stop and hide.
    level->setVisible(true);
    level->setIsPause(false);
    root->showPauseLayer(1);

    root->backToBegin();
    drainPool();
    EXPECT_EQ(menu->getParent(), nullptr);
    // One reference is the root layer's own; the one held by the parent went with the removal.
    EXPECT_EQ(menu->getReferenceCount(), 1u) << "the menu stays kept";
    BeginLayer* start = only<BeginLayer>();
    ASSERT_NE(start, nullptr);
    // When returned to, the start screen lies at z order 15, not at the 1 it has when the game
    // starts.
    EXPECT_EQ(start->getLocalZOrder(), 15);
    EXPECT_TRUE(level->getIsPause());
    EXPECT_FALSE(level->isVisible());
    EXPECT_FALSE(root->getPauseLayer()->isVisible());
    EXPECT_FALSE(UserData::getInstance()->isUploadScheduled());
    // A second return while the start screen is up must not add another.
    root->backToBegin();
    EXPECT_EQ(children<BeginLayer>().size(), 1u);

    // The steps run again on a root layer that already has its screens. Each must be reused, or a
    // second set would pile up as children.
    runLoadingSteps();
    advance(0.0f);
    drainPool();
    EXPECT_EQ(children<GameLayer>().size(), 1u);
    EXPECT_EQ(children<PauseLayer>().size(), 1u);
    EXPECT_EQ(children<YinDaoLayer>().size(), 1u);
    EXPECT_EQ(children<GameMenu>().size(), 1u);
    EXPECT_TRUE(children<BeginLayer>().empty());
    EXPECT_EQ(root->getShopScene(), shop);
    // The shop has no parent, so its count shows how often it was kept: a second keeping by step 8
    // would make it 2.
    EXPECT_EQ(shop->getReferenceCount(), 1u) << "one shop, kept once";
    EXPECT_EQ(root->getGameMenu(), menu);
}

TEST_F(GameSceneTest, OnePromptASecond)
{
    // New timers and actions start their clocks on the step after they were made.
    root->showPrompt("first", nullptr, 2.0f);
    advance(0.0f);
    advance(0.5f);
    // At 0.5 s the first prompt still blocks the next, so this one is lost, not queued. The third
    // comes at 0.5 + 0.7 = 1.2 s, past the second, and makes two bubbles.
    root->showPrompt("dropped", nullptr, 2.0f);
    advance(0.7f);
    root->showPrompt("third", nullptr, 2.0f);
    advance(0.0f);
    EXPECT_EQ(countTagged(PromptBubble::kTag), 2);
    const engine::Node* bubble = root->getChildByTag(PromptBubble::kTag);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getLocalZOrder(), PromptBubble::kZOrder);
    EXPECT_EQ(bubble->getPosition(), engine::Vec2(425.0f, 255.0f));

    // Each leaves 2.1 s after it appeared: the first at 2.1 s, the third at 3.3 s.
    advance(0.5f, 2);
    // The clock stands at 1.2 + 2 × 0.5 = 2.2 s, just after the first prompt's end.
    EXPECT_EQ(countTagged(PromptBubble::kTag), 1);
    // Three more halves bring it to 3.7 s, past the third's end, which is its start at 1.2 s plus
    // 2.1 s.
    advance(0.5f, 3);
    EXPECT_EQ(countTagged(PromptBubble::kTag), 0);
}

// A prompt never covers a guide's line: one shown over the line goes above or below it,
// and a line that comes while a prompt shows moves the prompt away.
TEST_F(GameSceneTest, APromptKeepsClearOfTheGuidesLine)
{
    runLoadingSteps();
    YinDaoLayer* dialogue = root->getYinDaoLayer();
    ASSERT_NE(dialogue, nullptr);
    // A bounding box is in its parent's coordinates, and the nodes compared have different
    // parents, so both corners are taken to world space before their boxes can be compared.
    const auto worldBox = [](const engine::Node* node) {
        const engine::Rect local = node->getBoundingBox();
        const engine::Vec2 low = node->getParent()->convertToWorldSpace(local.origin);
        const engine::Vec2 high = node->getParent()->convertToWorldSpace(engine::Vec2(local.getMaxX(), local.getMaxY()));
        return engine::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
    };
    // Gives the shared area, with 0 for boxes that merely touch. Both sides must be tested for
    // being positive: for boxes apart in both directions, two negative lengths would multiply to a
    // positive area.
    const auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
        const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
        const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
        return w > 0.0f && h > 0.0f ? w * h : 0.0f;
    };
    const auto showLine = [this] { root->showYinDao(true, "庄园里的食材会", "自动生长", engine::Vec2::ZERO); };
    const auto showPrompt = [this] { root->showPrompt("还没有可以收集的食材", nullptr, 1.5f); };
    struct Order {
        const char* what;
        std::function<void()> first;
        std::function<void()> second;
    };
    // Both orders are needed because they take different paths: a new prompt has to choose its
    // place, while a new line has to move a prompt that is already up.
    for (const Order& order : {Order{"the prompt over the line", showLine, showPrompt},
             Order{"the line over the prompt", showPrompt, showLine}}) {
        SCOPED_TRACE(order.what);
        root->hideYinDao();
        order.first();
        order.second();
        advance(0.0f);
        advance(0.2f); // the prompt has grown
        const engine::Node* prompt = root->getChildByTag(PromptBubble::kTag);
        ASSERT_NE(prompt, nullptr);
        ASSERT_TRUE(dialogue->isVisible());
        const engine::Rect bubble = worldBox(prompt);
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        // Moving clear of the line must not push the bubble off the top or bottom of the window.
        EXPECT_GE(bubble.getMinY(), 0.0f);
        EXPECT_LE(bubble.getMaxY(), window.height);
        const auto* box = dynamic_cast<engine::ui::Widget*>(find(dialogue, "Image_4_box"));
        const engine::Node* speaker = find(dialogue, "armature_4_np");
        ASSERT_NE(box, nullptr);
        ASSERT_NE(speaker, nullptr);
        // The cast gives both entries one type, which the braced list needs. The box and the
        // speaker are tested separately because the prompt may cover neither.
        for (const engine::Node* piece : {static_cast<const engine::Node*>(box), speaker}) {
            EXPECT_EQ(overlap(bubble, worldBox(piece)), 0.0f) << "the prompt covers " << piece->getName();
        }
        // Together with the 0.2 s above, 2.2 s have passed, more than the prompt's 1.5 s and the
        // one second between prompts.
        advance(2.0f); // the prompt goes, and the next may come
    }
}

TEST_F(GameSceneTest, APromptWithoutTheAskedPieceShowsNothing)
{
    // Waits out the limit of one prompt a second. Without it a prompt could be missing because it
    // came too soon, not because its piece is missing.
    auto nextSecond = [this] {
        advance(0.0f);
        advance(1.0f);
    };
    // Three ways to have no piece: an empty text, an index past the end ("a,b" has pieces 0 and 1,
    // so 2 finds none), and a null text.
    root->showPrompt(nullptr, engine::Vec2(10.0f, 10.0f), "", 0, 2.0f);
    nextSecond();
    root->showPrompt(nullptr, engine::Vec2(10.0f, 10.0f), "a,b", 2, 2.0f);
    nextSecond();
    root->showPrompt(nullptr, engine::Vec2(10.0f, 10.0f), nullptr, 0, 2.0f);
    EXPECT_EQ(countTagged(PromptBubble::kTag), 0);
    nextSecond();
    engine::Node* parent = engine::Node::create();
    root->addChild(parent);
    // Piece 1 of "a,b" exists, so this prompt does appear, under the given parent instead of the
    // root layer. After 3 × 10 s it must still be there.
    root->showPrompt(parent, engine::Vec2(10.0f, 10.0f), "a,b", 1, 0.0f);
    advance(0.0f);
    advance(10.0f, 3);
    EXPECT_NE(parent->getChildByTag(PromptBubble::kTag), nullptr) << "time 0 stays";
}

TEST_F(GameSceneTest, OneWaitingOverlayWhateverAsksForIt)
{
    // Asking twice leaves one overlay, and a single hide takes it down; there is no count of
    // requests to balance. The second hide finds none and does nothing.
    root->showDengDai();
    root->showDengDai();
    ASSERT_EQ(children<DengDaiLayer>().size(), 1u);
    EXPECT_EQ(root->getDengDai()->getLocalZOrder(), 100);
    root->hideDengDai();
    root->hideDengDai();
    EXPECT_TRUE(children<DengDaiLayer>().empty());

    // A screen that hides the overlay itself leaves the next request free to show it.
    root->loadStep(1);
    EXPECT_NE(root->getDengDai(), nullptr);
    root->hideDengDai();
    // Running step 1 again asks the server again, which must bring the overlay back after it was
    // hidden.
    root->loadStep(1);
    EXPECT_NE(root->getDengDai(), nullptr);
}

// A wait that goes on offers a way out after ten seconds. Closing only takes the overlay
// away: it sends and changes nothing, and the request's reply still reaches its handler
// (what the server booked is stored, not dropped).
TEST_F(GameSceneTest, AWaitThatGoesOnCanBeClosedAfterTenSecondsAndItsReplyStillLands)
{
    // Null means either no overlay or no close button on it, so the overlay's presence is asserted
    // separately before the first use.
    const auto offered = [this] {
        return root->getDengDai() != nullptr ? shownWidget(root->getDengDai(), DengDaiLayer::kCloseName) : nullptr;
    };
    // Counts successful replies only: the comparison adds 1 for Success and 0 for another state.
    int handled = 0;
    const int diamonds = UserData::getInstance()->getZuanshi();
    ASSERT_TRUE(NetManage::getInstance()->sendMessageID(
        "user/test.lua", [&handled](NetState state, engine::__String*) { handled += state == NetState::Success; }));
    // Taken after sending, so the request itself is number sent - 1, and a growth later would mean
    // that closing had sent something.
    const size_t sent = net.count();
    ASSERT_NE(root->getDengDai(), nullptr);
    advance(0.0f);
    // 19 × 0.5 = 9.5 s, just short of the limit; the 0.6 s that follow make it 10.1 s.
    advance(0.5f, 19);
    EXPECT_EQ(offered(), nullptr) << "not before ten seconds";
    advance(0.6f);
    auto* close = dynamic_cast<engine::ui::Button*>(offered());
    ASSERT_NE(close, nullptr) << "after ten seconds";
    EXPECT_EQ(close->getTitleText(), "关闭");

    tapWidget(close);
    advance(0.0f);
    EXPECT_EQ(root->getDengDai(), nullptr);
    EXPECT_TRUE(children<DengDaiLayer>().empty());
    EXPECT_FALSE(WaitOverlay::getInstance()->isShown());
    EXPECT_EQ(net.count(), sent) << "closing sends nothing";
    EXPECT_EQ(UserData::getInstance()->getZuanshi(), diamonds);
    // The reply comes after the overlay was closed. The handler must run once, and the overlay
    // must not return.
    net.answer(sent - 1, R"({"result":[{"status":1}]})");
    EXPECT_EQ(handled, 1) << "the reply is handled";
    EXPECT_EQ(root->getDengDai(), nullptr);

    // The next wait counts its own ten seconds; one that ends sooner never offers a close.
    root->showDengDai();
    advance(0.0f);
    // Nine seconds into the second wait no close is offered, which shows that the count started
    // again from zero.
    advance(9.0f);
    EXPECT_EQ(offered(), nullptr);
    root->hideDengDai();
    // This passes the ten-second mark of a wait that has already ended, and nothing may appear for
    // it.
    advance(2.0f);
    EXPECT_TRUE(children<DengDaiLayer>().empty());
}

TEST_F(GameSceneTest, TheTouchBlockerTakesEveryTouchForOneSecond)
{
    root->showZheZhao();
    // A second request while the blocker is up adds no other one.
    root->showZheZhao();
    EXPECT_EQ(countTagged(GameTools::kZheZhaoTag), 1);
    EXPECT_EQ(root->getChildByTag(GameTools::kZheZhaoTag)->getLocalZOrder(), 2111);
    // The zero step starts the timer, then 0.9 s lies just before its end and 0.9 + 0.2 = 1.1 s
    // just after.
    advance(0.0f);
    advance(0.9f);
    EXPECT_EQ(countTagged(GameTools::kZheZhaoTag), 1);
    advance(0.2f);
    EXPECT_EQ(countTagged(GameTools::kZheZhaoTag), 0);
}

TEST_F(GameSceneTest, TheWonResultReplacesTheLastOneAndTheLostOnesPileUp)
{
    UserData::getInstance()->setDangqianGuanka(7);
    // The two wins carry different figures, so the text below tells which one stayed. In the
    // second, the count of 9 happy guests appears as 900, while 300 served is shown as given.
    root->showGameOverWin(1, 2, 3, 4, 5, 6, 7, {});
    root->showGameOverWin(1, 3, 300, 9, 0, 7, 2, {});
    ASSERT_EQ(children<GameOverLayer>().size(), 1u);
    GameOverLayer* won = only<GameOverLayer>();
    EXPECT_EQ(won->getName(), "GameOverLayer");
    EXPECT_EQ(won->getLocalZOrder(), 4);
    EXPECT_EQ(resulttest::figures(won), "won 1 stars 3 served 300 happy 900 unhappy 0 level 7 stamina 2");
    // Winning level 7 also records a flag under a key that ends in the level's number.
    EXPECT_EQ(UserData::getInstance()->getIntForKey("normalGuide_7", 0), 1);

    root->showGameOverLose(2, 120, 4, 5, 7, 3);
    root->showGameOverLose(2, 120, 4, 5, 7, 3);
    const std::vector<GameOverLayer*> results = children<GameOverLayer>();
    // The one won result and two lost ones: a lost result replaces neither the won one nor an
    // earlier lost one.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(resulttest::figures(results.back()), "won 0 stars 0 served 120 happy 400 unhappy 500 level 7 stamina -");
    EXPECT_EQ(text(results.back(), "Label_tiaojian"), "差评太多了") << "target kind 3";
    // The lost result has a different name from the won one, which matters to code that looks
    // results up by name.
    EXPECT_EQ(results.back()->getName(), "gamemenu");
}

TEST_F(GameSceneTest, TheMenuShowsTheLostLevelHintUnlessAGuideRuns)
{
    runLoadingSteps();
    UserData* player = UserData::getInstance();
    player->setShibaiTishi(true);
    // Leaves the dialogue open on page 2, so that the change to page 3 below is the hint's doing.
    root->showYinDao(false, "text", 2, engine::Vec2::ZERO);
    root->showGameMenu();
    YinDaoLayer* dialogue = root->getYinDaoLayer();
    EXPECT_TRUE(dialogue->isVisible());
    EXPECT_EQ(dialogue->getPage(), 3);
    EXPECT_EQ(dialogue->getLocalZOrder(), 4);
    // Showing the hint uses up the flag, so the next time the menu shows there is none.
    EXPECT_FALSE(player->getShibaiTishi());

    // Sets the dialogue's usual z order again, since the hint had lowered it to 4.
    dialogue->setLocalZOrder(7);
    root->hideGameMenu();
    EXPECT_EQ(root->getGameMenu()->getParent(), nullptr);
    root->showGameMenu();
    EXPECT_FALSE(dialogue->isVisible()) << "no hint pending: the dialogue stays hidden";
    EXPECT_EQ(root->getGameMenu()->getParent(), root);
    EXPECT_EQ(children<GameMenu>().size(), 1u);
}

// The hint after a lost level says "差一点" only when the level came close to its goal;
// a level lost by far gets the line that upgrades make guests happier.
TEST_F(GameSceneTest, TheLostLevelHintSaysCloseOnlyWhenItWas)
{
    runLoadingSteps();
    UserData* player = UserData::getInstance();
    // The close case comes twice, around the far one, so that the line must be set each time and
    // can't be left over from the showing before.
    const struct {
        bool close;
        const char* line;
    } cases[] = {{true, "差一点就过关了！升级厨具和桌椅，做菜更快、客人更耐心，再来挑战吧！"},
        {false, "升级厨具，客人更满意！"}, {true, "差一点就过关了！升级厨具和桌椅，做菜更快、客人更耐心，再来挑战吧！"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.close ? "close" : "far");
        // Needed in every round, because showing the hint clears the flag.
        player->setShibaiTishi(true);
        player->setShibaiChayidian(c.close);
        root->hideGameMenu();
        root->showGameMenu();
        YinDaoLayer* dialogue = root->getYinDaoLayer();
        ASSERT_TRUE(dialogue->isVisible());
        EXPECT_EQ(dialogue->getPage(), 3);
        EXPECT_EQ(text(dialogue, "Label_dhk_str_3"), c.line);
        // Hidden by hand so that the next round's visibility check tests a new showing.
        dialogue->setVisible(false);
    }
}

// The lost-level hint asks before the map goes on: a tap beside its box reaches no
// button of the menu beneath until it is closed.
TEST_F(GameSceneTest, TheLostLevelHintTakesTheMenusTouchesUntilItIsClosed)
{
    loadToMenu();
    UserData::getInstance()->setShibaiTishi(true);
    root->showGameMenu();
    YinDaoLayer* dialogue = root->getYinDaoLayer();
    ASSERT_TRUE(dialogue->isVisible());
    // A frame passes after the hint opens, before touches are sent.
    advance(0.0f);
    auto* start = dynamic_cast<engine::ui::Widget*>(find(root->getGameMenu(), "Button_guanka"));
    ASSERT_NE(start, nullptr);
    tapCentre(start);
    EXPECT_FALSE(root->getPauseLayer()->isVisible()) << "the level start stays closed under the hint";
    tapCentre(dynamic_cast<engine::ui::Widget*>(find(dialogue, "Button_3_guanbi")));
    advance(0.1f);
    EXPECT_FALSE(dialogue->isVisible());
    // The same tap on the same button now opens the level start, so it was the hint, not the
    // button's own state, that held the first tap back.
    tapCentre(start);
    EXPECT_TRUE(root->getPauseLayer()->isVisible()) << "the menu takes the tap again";
}

TEST_F(GameSceneTest, TheDialogueFormsPlaceThePageAndTheText)
{
    runLoadingSteps();
    YinDaoLayer* dialogue = root->getYinDaoLayer();
    // The offsets in the table are relative to this position, so each form is checked against home
    // + offset.
    const engine::Vec2 home = root->getDialoguePosition();
    struct Case {
        const char* form;
        std::function<void()> show;
        int page;
        engine::Vec2 offset;
        std::string shown; // the plain line, or the rich pieces joined by "|"
    };
    // Each row calls a different overload. The one-piece and three-piece forms are given their
    // page; the two-piece form uses page 4 and the movement form page 6. A null second piece
    // counts as an empty piece, hence "a|".
    const Case cases[] = {
        {"one piece", [this] { root->showYinDao(true, "a", 3, engine::Vec2(0.0f, -10.0f)); }, 3,
            engine::Vec2(0.0f, -10.0f), "a"},
        {"three pieces", [this] { root->showYinDao(false, "a", "b", "c", 1, engine::Vec2(5.0f, -5.0f)); }, 1,
            engine::Vec2(5.0f, -5.0f), "a|b|c"},
        {"two pieces", [this] { root->showYinDao(false, "a", nullptr, engine::Vec2(0.0f, 20.0f)); }, 4,
            engine::Vec2(0.0f, 20.0f), "a|"},
        {"movement", [this] { root->showYinDao(true, "tangseng01", "a", "b", "c"); }, 6, engine::Vec2::ZERO,
            "a|b|c"},
    };
    for (const Case& c : cases) {
        root->hideYinDao();
        c.show();
        EXPECT_TRUE(dialogue->isVisible()) << c.form;
        EXPECT_EQ(dialogue->getPage(), c.page) << c.form;
        EXPECT_EQ(dialogue->getPosition(), home + c.offset) << c.form;
        const std::string page = std::to_string(c.page);
        const engine::Node* rich = find(dialogue, "dhk_str_" + page);
        // A page shows its line either as rich text or in a plain label. The rich node is looked
        // for first, and only when it's missing is the label read.
        rich = rich != nullptr ? rich->getChildByName(YinDaoLayer::kRichTextName) : nullptr;
        std::string shown = rich == nullptr ? text(dialogue, "Label_dhk_str_" + page) : std::string();
        if (const auto* pieces = dynamic_cast<const engine::ui::RichText*>(rich)) {
            // Empty before the first piece and "|" afterwards, so three pieces give "a|b|c" with
            // no separator in front.
            const char* gap = "";
            for (const engine::ui::RichElement* piece : pieces->getElements()) {
                shown += gap + static_cast<const engine::ui::RichElementText*>(piece)->getText();
                gap = "|";
            }
        }
        EXPECT_EQ(shown, c.shown) << c.form;
    }
}

TEST_F(GameSceneTest, PausePanelsOpenOnTheirNumber)
{
    root->showPauseLayer(2); // the start screen's settings before step 2: nothing, no failure
    runLoadingSteps();
    PauseLayer* pause = root->getPauseLayer();
    GameLayer* level = root->getGameLayer();

    root->showPauseLayer(2);
    EXPECT_TRUE(pause->isVisible());
    EXPECT_EQ(pause->getCurLayer(), 2);
    root->showGuankaInfo(3);
    EXPECT_EQ(pause->getCurLayer(), 14);
    // The panel keeps the level's own id from its data, looked up with the number 3 that was
    // passed in.
    EXPECT_EQ(pause->getGuanKaIndex(), LevelManage::getInstance()->getLevelData(3).guanka_id);
    root->showGuanKaLayer(2);
    EXPECT_EQ(pause->getCurLayer(), 18);
    EXPECT_FALSE(pause->getGuanKaList().empty());
    // Integer division drops the last digit, so an id from 20 to 29 belongs to the asked group 2.
    EXPECT_EQ(pause->getGuanKaList().front().guanka_id / 10, 2);
    root->showFuhuo(1, 2, 3, 4, 5);
    EXPECT_EQ(pause->getCurLayer(), 15);
    // The five values must arrive in the order given; different numbers make a swap show.
    EXPECT_EQ(pause->getFuHuoValues(), (std::array<int, 5>{1, 2, 3, 4, 5}));

    // The level is visible and running, so the pause checked below can come only from
    // showBuchong().
    level->setVisible(true);
    level->setIsPause(false);
    root->showBuchong(6);
    EXPECT_EQ(pause->getCurLayer(), 19);
    EXPECT_TRUE(level->getIsPause());
    EXPECT_EQ(pause->getBuChongShicai(), 6);

    root->resumeGameLayer();
    // getGameLayerState() is true while the level is paused, so false means that it runs again.
    EXPECT_FALSE(root->getGameLayerState());
    // The same resume on a hidden level must leave it paused, or a level would run unseen behind
    // the menu.
    level->setVisible(false);
    root->pauseGameLayer(true);
    root->resumeGameLayer();
    EXPECT_TRUE(root->getGameLayerState()) << "a hidden level is not resumed";
    level->setVisible(true);
    UserData::getInstance()->setDangqianGuanka(3);
    root->startGuanka();
    // The restart takes its level from the player's current level, set to 3 just before.
    EXPECT_EQ(level->levelData.guanka_id, 3) << "the restart sets the current level up again";
    EXPECT_FALSE(level->getIsPause());
}

TEST_F(GameSceneTest, TheRootLayerRefreshesThePlayLayersCounters)
{
    runLoadingSteps();
    UserData* player = UserData::getInstance();
    // Changes the player's data first: the counters on the play layer have to be refreshed to
    // match, and the checks compare them with the player's own totals.
    player->addZuanshi(25);
    player->addDaoju(3, 4);
    GameLayer* level = root->getGameLayer();
    engine::Node* button = find(level, "Button_daoju03");
    ASSERT_NE(button, nullptr);
    root->refreshZuanshi();
    root->refreshDaoju();
    EXPECT_EQ(text(level, "AtlasLabel_zhuanshi1_4"), std::to_string(player->getZuanshi()));
    EXPECT_EQ(text(button, "AtlasLabel_djs02"), std::to_string(player->getDaoju(3)));
    // With at least the 4 just added in hand, the button's Image_82 is hidden.
    EXPECT_FALSE(find(button, "Image_82")->isVisible());

    // The setters' names differ from the fields they reach: the id 12 goes to scriptedDish and the
    // argument 3 to scriptedGuest.
    root->setGuideNpcId(12);
    root->setGuideNpcArg(3);
    EXPECT_EQ(level->scriptedDish, 12);
    EXPECT_EQ(level->scriptedGuest, 3);
    player->setZhuangshiZhuangtai(5, 2025);
    root->refreshZhuangxiu();
    ASSERT_NE(find(level, "Image_zcm"), nullptr);
    EXPECT_TRUE(find(level, "Image_zcm")->isVisible()) << "the placed decoration shows";
    // Going on after a loss gives the level a time limit of 20 and lets it run again.
    root->continueGame();
    EXPECT_EQ(level->timeLimit, 20.0f) << "revived";
    EXPECT_FALSE(level->getIsPause());
}

TEST_F(GameSceneTest, TheRootLayerRefreshesTheMenuItKeeps)
{
    UserData* player = UserData::getInstance();
    // Set before the loading, so that the menu is first built with the button hidden at 2; at 3 it
    // must show.
    player->setGuankaTh(2);
    loadToMenu();
    GameMenu* menu = root->getGameMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(find(menu, "Button_menu_1"), nullptr);
    EXPECT_FALSE(find(menu, "Button_menu_1")->isVisible());
    // A first clear unlocks the upgrades while the menu stays where it is (not entered again).
    player->setGuankaTh(3);
    root->refreshMenu();
    EXPECT_TRUE(find(menu, "Button_menu_1")->isVisible());

    // Off the scene (a level runs) it waits for its entrance, which refreshes it.
    root->hideGameMenu();
    // The value goes back to 2, which would hide the button. That it stays visible shows the
    // refresh was skipped while the menu was off the scene.
    player->setGuankaTh(2);
    root->refreshMenu();
    EXPECT_TRUE(find(menu, "Button_menu_1")->isVisible()) << "not refreshed off the scene";
    root->showGameMenu();
    EXPECT_FALSE(find(menu, "Button_menu_1")->isVisible()) << "refreshed as it entered";
}

TEST_F(GameSceneTest, TheServersWordReachesTheRootLayer)
{
    // Request 0 is the time asked for at the start. Its answer sets the server time, starts the
    // clock's updates and opens the announcement.
    net.answer(0, R"({"result":[1709300000,2]})");
    EXPECT_EQ(UserData::getInstance()->serverTime, 1709300000);
    EXPECT_TRUE(root->isScheduled(static_cast<engine::SEL_SCHEDULE>(&GameScene::updateShijian)));
    GongGaoLayer* announcement = only<GongGaoLayer>();
    ASSERT_NE(announcement, nullptr);
    EXPECT_EQ(announcement->getLocalZOrder(), 2);
}

TEST_F(GameSceneTest, ARefusedUploadReturnsToTheStartScreenWithTheServersMessage)
{
    runLoadingSteps();
    UserData* player = UserData::getInstance();
    player->setUserID(7);
    player->snapshotUpload(); // a device that synced before
    player->login(false);
    // The login is the newest request, so it is answered by the last index.
    net.answer(net.count() - 1, R"({"result":[{"status":1,"message":""}]})");
    advance(0.0f);
    // Forgets the requests so far, so that the upload expected next is the only one and has index
    // 0.
    net.clear();
    // A change to the player's data is what makes an upload due; it is sent within the second that
    // follows.
    player->addJinbi(10);
    advance(1.0f);
    ASSERT_EQ(net.paths(), std::vector<std::string>{"user/updatedata.lua"});
    // Status 0 refuses the upload. The outcome matches a return by backToBegin(): start screen at
    // z order 15, menu off the scene and no upload scheduled, with a prompt in addition.
    net.answer(0, R"({"result":[{"status":0,"message":"logged in elsewhere"}]})");

    BeginLayer* start = only<BeginLayer>();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->getLocalZOrder(), 15);
    EXPECT_EQ(root->getGameMenu()->getParent(), nullptr);
    EXPECT_FALSE(player->isUploadScheduled());
    EXPECT_EQ(countTagged(PromptBubble::kTag), 1);
}

// A nickname typed in the settings shows on the menu as the settings close, and stays
// there until the server's reply; a refused one gives way to the name the server holds,
// on the menu too, and the player reads why.
TEST_F(GameSceneTest, ATypedNameShowsUntilTheReplyAndARefusedOneIsPutBack)
{
    loadToMenu();
    UserData* player = UserData::getInstance();
    player->setUserID(7);
    player->snapshotUpload(); // a device that synced before
    player->login(false);
    net.answer(net.count() - 1, R"({"result":[{"status":1,"message":"","gamedata":{"name":"Bo","touxiang":4}}]})");
    advance(0.0f);
    // The name arrived with the login reply while the menu was already up, so the menu has to be
    // refreshed to show it.
    root->refreshMenu();
    GameMenu* menu = root->getGameMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(text(menu, "Label_wjcdm01"), "Bo");
    net.clear();

    root->showPauseLayer(2);
    PauseLayer* pause = root->getPauseLayer();
    auto* field = dynamic_cast<engine::ui::TextField*>(find(pause, "TextField_wzmz01"));
    ASSERT_NE(field, nullptr);
    field->setText("Ada大厨");
    // Setting the text alone raises no event, so the end of typing is passed to the panel by hand.
    pause->textFieldEvent(field, engine::ui::TextField::EventType::DETACH_WITH_IME);
    advance(0.0f);
    engine::ui::Widget* close = shownWidget(pause, "Button_shezhi_guanbi");
    ASSERT_NE(close, nullptr);
    tapWidget(close);
    // Closing the settings leads to an upload within the second, the one that carries the typed
    // name to the server.
    advance(1.0f);
    ASSERT_EQ(net.paths(), std::vector<std::string>{"user/updatedata.lua"});
    advance(1.0f, 3);
    EXPECT_EQ(text(menu, "Label_wjcdm01"), "Ada大厨") << "the typed name shows until the reply";
    // No prompt may appear before the reply: the refusal isn't known yet.
    EXPECT_EQ(countTagged(PromptBubble::kTag), 0);

    // Status 1 accepts the upload as a whole, while "refused" lists single fields by their path.
    // Only the name is put back, and the player isn't sent to the start screen.
    net.answer(0, R"({"result":[{"status":1,"message":"","refused":["gamedata.name"]}]})");
    EXPECT_EQ(player->getName(), "Bo");
    EXPECT_EQ(text(menu, "Label_wjcdm01"), "Bo") << "the refused name leaves the menu";
    const engine::Node* bubble = root->getChildByTag(PromptBubble::kTag);
    ASSERT_NE(bubble, nullptr);
    // The bubble may hold other children than its text, so the label is found by type; with
    // several labels the last one would count.
    std::string told;
    for (const engine::Node* child : bubble->getChildren()) {
        if (const auto* label = dynamic_cast<const engine::Label*>(child)) {
            told = label->getString();
        }
    }
    EXPECT_EQ(told, "昵称含有不允许的字");
}

} // namespace
