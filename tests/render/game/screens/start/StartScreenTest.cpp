/*
 * Checks the way from the start screen to the menu: the server's state, the account pop-up, login
 * and data requests, the loading bar, and the prompts about a save that is damaged or cannot be
 * written. The fixtures prepare settings and store files in beforeScene, and the start screen then
 * finds them. Tests tap through the screens' callbacks and play the server through net, which
 * numbers requests from 0 in the order they are sent. Hand-built widget trees replace the bundle's
 * layouts until a test sets the loader to null. The loader, the settings and the session token are
 * shared by the whole process, so what a test changes there must be undone or set anew.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/EventTouch.h"
#include "engine/core/Scheduler.h"
#include "engine/core/__String.h"
#include "engine/director/Touch.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/widgets/UICCTextField.h"
#include "engine/widgets/WidgetSeek.h"
#include "engine/editor-data/Armature.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/TextAtlas.h"
#include "engine/widgets/TextField.h"
#include "game/screens/start/BeginLayer.h"
#include "game/core/ButtonArmature.h"
#include "game/core/DengDaiLayer.h"
#include "game/screens/start/DengLu.h"
#include "game/screens/menu/GameMenu.h"
#include "game/net/AccountLogin.h"
#include "game/net/PluginChannel.h"
#include "game/core/PromptBubble.h"
#include "game/core/ScreenLayout.h"
#include "game/data/SXmlManage.h"
#include "game/player/UserData.h"
#include "game/root/GameScene.h"
#include "game/net/WaitOverlay.h"
#include "tests/render/game/root/RootLayerTest.h"
#include "game/net/NetManage.h"
#include "hostkit/Folders.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SettingsTestSupport.h"

namespace {

using engine::ui::Widget;
using roottest::RootLayerTest;

const Widget::TouchEventType kEnded = Widget::TouchEventType::ENDED;

// Widget trees holding every name the screens look up, laid out as the bundle's files.
template <class W>
W* add(Widget* parent, const char* name, float x, float y, float width = 40.0f, float height = 40.0f)
{
    W* widget = W::create();
    widget->setName(name);
    // Turned off before setSize, so that the widget keeps the given size rather than taking that
    // of its content.
    widget->ignoreContentAdaptWithSize(false);
    widget->setSize(engine::Size(width, height));
    widget->setPosition(engine::Vec2(x, y));
    parent->addChild(widget);
    return widget;
}

// A panel as large as the 850 by 510 window. It is left at the origin, so its children's positions
// are window points.
engine::ui::Layout* fullPanel(const char* name)
{
    engine::ui::Layout* panel = engine::ui::Layout::create();
    panel->setName(name);
    panel->setSize(engine::Size(850.0f, 510.0f));
    return panel;
}

// Image_kaishi is left visible here on purpose of the checks: a test that finds it hidden before
// the server's state is known proves that the screen hid it, not the layout.
Widget* startScreenTree()
{
    engine::ui::Layout* root = fullPanel("Panel_kaishi");
    add<engine::ui::ImageView>(root, "Image_169", 425.0f, 300.0f);
    add<engine::ui::Button>(root, "Button_Kaishi", 425.0f, 110.0f, 200.0f, 80.0f)->setTouchEnabled(true);
    add<engine::ui::Button>(root, "Button_shezhi", 790.0f, 450.0f)->setTouchEnabled(true);
    add<engine::ui::Button>(root, "Button_bangzhu", 730.0f, 450.0f)->setTouchEnabled(true);
    add<engine::ui::Button>(root, "Button_qhzh01", 60.0f, 450.0f)->setTouchEnabled(true);
    add<engine::ui::ImageView>(root, "Image_kaishi", 425.0f, 190.0f);
    add<engine::ui::ImageView>(root, "Image_lixian", 425.0f, 190.0f)->setVisible(false);
    Widget* closed = add<engine::ui::ImageView>(root, "Image_tingzhi", 425.0f, 190.0f);
    // The countdown digits are a child of the closed sign, so they vanish with it and the lookup
    // by name has to go below the first level.
    auto* digits = engine::ui::TextAtlas::create();
    digits->setName("AtlasLabel_daojishi");
    closed->addChild(digits);
    engine::ui::Layout* loading = fullPanel("Panel_ziyuan");
    root->addChild(loading);
    // The offline test measures the head's place against this bar's content width.
    add<engine::ui::LoadingBar>(loading, "ProgressBar_ziyuan", 425.0f, 60.0f, 400.0f, 20.0f)
        ->loadTexture("kaishi/digits_time.png");
    add<engine::ui::ImageView>(loading, "Image_tou", 425.0f, 60.0f);
    return root;
}

Widget* accountTree()
{
    engine::ui::Layout* root = fullPanel("Panel_zhuce");
    // The root takes touches itself, as the test of the bundle's layouts also demands of a pop-up.
    root->setTouchEnabled(true);
    engine::ui::Layout* login = fullPanel("Panel_dl");
    root->addChild(login);
    add<engine::ui::TextField>(login, "TextField_dl_zhanghao", 425.0f, 330.0f, 200.0f, 36.0f);
    add<engine::ui::TextField>(login, "TextField_dl_mima", 425.0f, 270.0f, 200.0f, 36.0f);
    // The picture behind a text field is the larger of the two, 220 by 44 against 200 by 36, and
    // is what the player taps to type: the field's own touch is off once the pop-up is open.
    add<engine::ui::ImageView>(login, "Image_dl_zhanghao", 425.0f, 330.0f, 220.0f, 44.0f);
    add<engine::ui::ImageView>(login, "Image_dl_mima", 425.0f, 270.0f, 220.0f, 44.0f);
    add<engine::ui::Button>(login, "Button_dl_dl", 330.0f, 190.0f);
    add<engine::ui::Button>(login, "Button_dl_zc", 520.0f, 190.0f);
    add<engine::ui::Button>(login, "Button_ykjl", 425.0f, 130.0f);
    engine::ui::Layout* signUp = fullPanel("Panel_yhzc");
    root->addChild(signUp);
    const char* const fields[] = {"TextField_zc_1", "TextField_zc_2", "TextField_zc_3", "TextField_zc_4"};
    const char* const areas[] = {"Image_zc_1", "Image_zc_2", "Image_zc_3", "Image_zc_4"};
    for (int row = 0; row < 4; ++row) {
        // The four rows stand at 360, 310, 260 and 210.
        const float y = 360.0f - 50.0f * static_cast<float>(row);
        add<engine::ui::TextField>(signUp, fields[row], 425.0f, y, 200.0f, 36.0f);
        add<engine::ui::ImageView>(signUp, areas[row], 425.0f, y, 220.0f, 44.0f);
    }
    add<engine::ui::Button>(signUp, "Button_zc_zc", 425.0f, 130.0f);
    add<engine::ui::Button>(signUp, "Button_guanbi", 640.0f, 400.0f);
    return root;
}

// Serves the start screen, the pop-up and the waiting overlay with their trees and gives null for
// any other file.
Widget* testLayout(const std::string& file)
{
    if (file == BeginLayer::kLayoutFile) {
        return startScreenTree();
    }
    if (file == DengLu::kLayoutFile) {
        return accountTree();
    }
    if (file == DengDaiLayer::kLayoutFile) {
        engine::ui::Layout* root = fullPanel("Panel_dengdai");
        root->setTouchEnabled(true);
        return root;
    }
    return nullptr;
}

// The start screen, its account pop-up and the waiting overlay over the bundle, with a
// player who may have an account stored on the device.
class StartScreenTest : public RootLayerTest {
protected:
    void beforeScene() override
    {
        ScreenLayout::setLoader(testLayout);
        // The store fixtures drop the settings objects just before calling this method, so their
        // prepared file is opened from here on.
        engine::UserDefault* store = engine::UserDefault::getInstance();
        // A fixed device number makes the request bodies predictable: they end in or consist of
        // uuid=99.
        store->setIntegerForKey("uuid", 99);
        if (storedAccount) {
            store->setIntegerForKey("zhuce", 1);
            store->setStringForKey("username", "abc123");
            store->setStringForKey("password", "pw1234");
        }
        if (closingSeconds != 0) {
            // The closing time counts from the test clock now, which the countdown test moves on
            // by hand.
            UserData::getInstance()->setDayang(closingSeconds, now);
        }
    }

    void TearDown() override
    {
        // The scene goes first, while its loader is still in place. Null then gives later tests
        // the bundle's layouts again.
        RootLayerTest::TearDown();
        ScreenLayout::setLoader(nullptr);
    }

    BeginLayer* start() const { return root->getBeginLayer(); }
    // Needs a start screen: start() is null once the screen has left, and this reads its layout
    // root without asking.
    Widget* startWidget(const std::string& name) const { return ScreenLayout::find(start()->getLayoutRoot(), name, ""); }
    DengLu* popup() const { return only<DengLu>(); }
    // Needs an open pop-up, so tests check popup() for null before they use this, field or
    // tapPopup.
    Widget* popupWidget(const std::string& name) const { return ScreenLayout::find(popup()->getLayoutRoot(), name, ""); }
    engine::ui::TextField* field(const std::string& name) const
    {
        return dynamic_cast<engine::ui::TextField*>(popupWidget(name));
    }
    void tapPopup(const std::string& name) { popup()->buttonCallBack(popupWidget(name), kEnded); }
    // Taps the animated button that took the place of the layout's Button_Kaishi, not the layout's
    // own.
    void tapStart() { start()->buttonCallBack(start()->getStartButton(), kEnded); }

    // The server's time reply with its state (2: online), or none at all (state 1).
    void serverState(int state)
    {
        ASSERT_EQ(net.path(0), "ios/time.lua");
        if (state == 1) {
            net.fail(0);
        } else {
            // serverState(2) answers with {"result":[1709294400,2]}.
            net.answer(0, R"({"result":[1709294400,)" + std::to_string(state) + "]}");
        }
        advance(0.0f);
        // The announcement this reply opens asks for its text; these tests leave it be.
        if (net.count() > 1 && net.path(1) == "user/gonggao.lua") {
            // Once it is forgotten net.count() is 1 again, so the first request a test causes has
            // index 1. The indexes in the tests below count on this.
            net.forget(1);
        }
    }

    // The text of the prompt bubble on the root layer ("" when none shows).
    std::string prompt() const
    {
        // The bubble is found by its tag on the root layer itself, so only a direct child counts.
        engine::Node* bubble = root->getChildByTag(PromptBubble::kTag);
        return bubble != nullptr ? firstText(bubble) : std::string();
    }
    static std::string word(const char* key)
    {
        return SXmlManage::getInstance()->getString("xml/words.xml", key, "name")->getString();
    }
    // Lets the prompt gate open again.
    void nextSecond()
    {
        advance(0.0f);
        // A little more than a second has to pass before another prompt is let through.
        advance(1.1f);
        // Removes the bubbles one at a time until none has the tag, so that prompt() cannot read
        // an old text as the new one.
        while (engine::Node* bubble = root->getChildByTag(PromptBubble::kTag)) {
            bubble->removeFromParent();
        }
    }
    // Searches depth first and stops at the first label it meets among a node's children. A
    // subtree that yields an empty text is passed over and the search goes on with the next child.
    static std::string firstText(engine::Node* node)
    {
        for (engine::Node* child : node->getChildren()) {
            if (const auto* label = dynamic_cast<const engine::LabelProtocol*>(child)) {
                return label->getString();
            }
            const std::string below = firstText(child);
            if (!below.empty()) {
                return below;
            }
        }
        return "";
    }
    // Frames until the start screen has left (or the limit).
    void untilStartLeaves()
    {
        // The limit is 600 frames, or ten seconds. Reaching it raises no failure here, so the
        // caller must check that the screen has gone.
        for (int frame = 0; frame < 600 && !children<BeginLayer>().empty(); ++frame) {
            advance(1.0f / 60.0f);
        }
    }

    // A tap at a point of the window (design points, origin bottom left).
    void touch(const engine::Vec2& at)
    {
        engine::Touch* point = new engine::Touch();
        // Touch points count y from the top, so the value is turned over: in a window 510 high, a
        // y of 110 becomes 400.
        point->setTouchPoint(0, at.x, director->getWinSize().height - at.y);
        // Both phases carry the same Touch object, which makes them one tap. The event is new for
        // each phase, so nothing set on it while handling BEGAN carries over to ENDED.
        for (const auto phase : {engine::EventTouch::Phase::BEGAN, engine::EventTouch::Phase::ENDED}) {
            engine::EventTouch event;
            event.setPhase(phase);
            event.setTouches({point});
            director->getEventDispatcher()->dispatchEvent(&event);
        }
        // new gave the test one reference. It is given back only after both dispatches, and by
        // release rather than delete, since others may still hold the touch.
        point->release();
    }

    // Derived fixtures set these two in their constructors, because beforeScene reads them before
    // the test body runs.
    bool storedAccount = false;
    int closingSeconds = 0;
};

// Layout files that lack every widget the screens look up.
class EmptyLayoutTest : public StartScreenTest {
protected:
    void beforeScene() override
    {
        StartScreenTest::beforeScene();
        // Comes after the base call, which installs testLayout. The screens get an empty panel
        // rather than null, so they have a layout root but find no widget in it.
        ScreenLayout::setLoader([](const std::string&) -> Widget* { return engine::ui::Layout::create(); });
    }
};

// A device that already holds the account abc123 with the password pw1234.
class StoredAccountTest : public StartScreenTest {
protected:
    StoredAccountTest() { storedAccount = true; }
};

// A file beside the store named as a damaged store kept aside with its date.
bool damagedStoreKeptAside()
{
    // Only the start of the name is compared, because the date that follows differs from run to
    // run.
    const std::string prefix = std::string(hostkit::KeyValueDefaults::kFileName) + ".broken-";
    for (const auto& entry : std::filesystem::directory_iterator(hostkit::Folders::documentsPath())) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// The settings database on disk is not a database: it is moved aside at start.
class BrokenStoreTest : public StartScreenTest {
protected:
    void beforeScene() override
    {
        // Both shared objects must go before the file is written. Otherwise a store opened earlier
        // would stay in use and the file would not be read.
        hostkit::KeyValueDefaults::resetStandardDefaults();
        engine::UserDefault::destroyInstance();
        // 4096 bytes of the letter x contain no database header.
        settingstest::writeFile(storePath(), std::string(4096, 'x'));
        // Called last, since it opens the store that was just spoiled.
        StartScreenTest::beforeScene();
    }
    static std::string storePath()
    {
        return hostkit::Folders::documentsPath() + hostkit::KeyValueDefaults::kFileName;
    }
};

// A returning player's store with 600 bytes damaged inside the page of its records, away
// from the coins, the level and the stars of level 1.
class DamagedStoreTest : public StartScreenTest {
protected:
    void beforeScene() override
    {
        hostkit::KeyValueDefaults::resetStandardDefaults();
        engine::UserDefault::destroyInstance();
        {
            // The block closes the store before its file is read back as plain bytes below.
            hostkit::KeyValueDefaults store(storePath());
            store.setInteger("uuid", 99);
            store.setInteger("jinbi", 5000);
            store.setInteger("guanka_th", 12);
            store.setInteger("guanka_1", 3);
            // Levels 2 to 11 get two stars and 12 to 100 get none. These many records fill the
            // page, so that the damage strikes some of them.
            for (int level = 2; level <= 100; ++level) {
                store.setInteger("guanka_" + std::to_string(level), level < 12 ? 2 : 0);
            }
        }
        std::string bytes = settingstest::readFile(storePath());
        // The offset used below fits a file of two pages of 4096 bytes. If the store comes out at
        // another size, the damage might miss the records, so the setup stops here.
        ASSERT_EQ(bytes.size(), 2u * 4096u);
        for (size_t i = 0; i < 600; ++i) {
            // Overwrites bytes 6696 to 7295, which lie in the second page at 2600 to 3199. The
            // pattern is fixed, 11, 48, 85 and so on modulo 256, so each run has the same damage.
            bytes[4096 + 2600 + i] = static_cast<char>((i * 37 + 11) & 0xff);
        }
        settingstest::writeFile(storePath(), bytes);
        StartScreenTest::beforeScene();
    }
    static std::string storePath() { return hostkit::Folders::documentsPath() + hostkit::KeyValueDefaults::kFileName; }
};

// A folder stands where the store's file belongs: nothing of the run can be saved.
class UnwritableStoreTest : public StartScreenTest {
protected:
    void beforeScene() override
    {
        hostkit::KeyValueDefaults::resetStandardDefaults();
        engine::UserDefault::destroyInstance();
        const std::string path = hostkit::Folders::documentsPath() + hostkit::KeyValueDefaults::kFileName;
        // A folder cannot be opened as a file by any user, root included, whereas missing write
        // permission would not stop root.
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        StartScreenTest::beforeScene();
    }
};

// Noon (UTC) of 15 December 2026: the same date in every time zone within 11 hours.
const std::time_t kCopyTime = 1797336000;

// A returning player's store of zero bytes (as a full disk or a crash of the file system
// leaves it), with its last good copy beside it.
class EmptiedStoreTest : public StartScreenTest {
protected:
    void beforeScene() override
    {
        hostkit::KeyValueDefaults::resetStandardDefaults();
        engine::UserDefault::destroyInstance();
        const std::string path = hostkit::Folders::documentsPath() + hostkit::KeyValueDefaults::kFileName;
        const std::string copy = path + hostkit::KeyValueDefaults::kLastGoodSuffix;
        {
            hostkit::KeyValueDefaults store(path);
            // Writes the coins and the level that the test expects to get back from the copy.
            settingstest::storeReturningPlayer(store);
        }
        // The store's first start makes no copy; the next one, finding it sound, does.
        {
            hostkit::KeyValueDefaults store(path);
        }
        // The copy exists only once the second store has been opened, so its time is set after
        // that. The prompt shows this time as the date of the backup.
        setCopyTime(copy, kCopyTime);
        // The store is emptied last. Done any earlier, the copy would not hold the player's
        // progress.
        settingstest::writeFile(path, "");
        StartScreenTest::beforeScene();
    }
    static void setCopyTime(const std::string& copy, std::time_t when)
    {
        // Access time and modification time get the same second, with no nanoseconds.
        const struct timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
    }
};

// A symbolic link stands where the store belongs: it is not followed.
class LinkedStoreTest : public StartScreenTest {
protected:
    void beforeScene() override
    {
        hostkit::KeyValueDefaults::resetStandardDefaults();
        engine::UserDefault::destroyInstance();
        const std::string elsewhere = hostkit::Folders::documentsPath() + "elsewhere.sqlite";
        {
            // The store the link leads to is sound and full, so a link that was followed would
            // load progress and bring no prompt.
            hostkit::KeyValueDefaults store(elsewhere);
            settingstest::storeReturningPlayer(store);
        }
        const std::string path = hostkit::Folders::documentsPath() + hostkit::KeyValueDefaults::kFileName;
        ASSERT_EQ(symlink(elsewhere.c_str(), path.c_str()), 0);
        StartScreenTest::beforeScene();
    }
};

// The restaurant is closed for five more seconds of the test clock when the scene starts.
class ClosedRestaurantTest : public StartScreenTest {
protected:
    ClosedRestaurantTest() { closingSeconds = 5; }
};

TEST_F(StartScreenTest, TheCoverComesInThenLoopsAndTheStartButtonTakesThePlaceholdersPlace)
{
    BeginLayer* screen = start();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->getCover(), nullptr);
    ASSERT_NE(screen->getStartButton(), nullptr);
    EXPECT_EQ(screen->getCover()->getAnimation()->getCurrentMovementID(), "fengchuxian");
    EXPECT_EQ(screen->getStartButton()->getArmature()->getAnimation()->getCurrentMovementID(), "anniuchuxian");
    // The animated button takes over the placeholder's name.
    EXPECT_EQ(screen->getStartButton()->getName(), "Button_Kaishi");
    EXPECT_EQ(screen->getStartButton()->getLocalZOrder(), BeginLayer::kStartButtonZ);
    EXPECT_EQ(sound.calls.back(), "music beijing2.mp3 loop");
    // 240 frames of 1/60 s are four seconds, enough for both opening animations to end and pass
    // into their loops.
    for (int frame = 0; frame < 240; ++frame) {
        advance(1.0f / 60.0f);
    }
    EXPECT_EQ(screen->getCover()->getAnimation()->getCurrentMovementID(), "fengxunhuan");
    EXPECT_EQ(screen->getStartButton()->getArmature()->getAnimation()->getCurrentMovementID(), "anniuxunhuan");
    EXPECT_FALSE(screen->getCover()->getAnimation()->isComplete()) << "the loop goes on";
}

// The warm ground goes under the layout only where the layout leaves some of the window
// unpainted: under an opaque full-window panel it would cost a window of pixels a frame
// and never show.
TEST_F(StartScreenTest, TheWarmGroundLiesOnlyUnderALayoutThatLeavesTheWindowUnpainted)
{
    using Type = engine::ui::Layout::BackGroundColorType;
    struct Case {
        const char* what;
        Type type;
        uint8_t opacity;
        engine::Size size;
        float rotation;
        bool ground;
    };
    // The ground may be left out only if the panel surely paints each pixel: a solid or gradient
    // background, opacity exactly 255, at least 850 by 510, and not turned. The last three rows
    // each miss one of these: 254 lets the ground shine through, 509 leaves a row bare, and a turn
    // of two degrees uncovers corners.
    const Case cases[] = {
        {"no background", Type::NONE, 255, {850.0f, 510.0f}, 0.0f, true},
        {"opaque colour", Type::SOLID, 255, {850.0f, 510.0f}, 0.0f, false},
        {"opaque gradient", Type::GRADIENT, 255, {850.0f, 510.0f}, 0.0f, false},
        {"larger than the window", Type::SOLID, 255, {900.0f, 600.0f}, 0.0f, false},
        {"translucent colour", Type::SOLID, 254, {850.0f, 510.0f}, 0.0f, true},
        {"a row short", Type::SOLID, 255, {850.0f, 509.0f}, 0.0f, true},
        {"turned", Type::SOLID, 255, {850.0f, 510.0f}, 2.0f, true},
    };
    // Counts the colour layers among the screen's direct children instead of looking for one, so
    // that a ground added twice fails too.
    const auto grounds = [](const BeginLayer* screen) {
        int count = 0;
        for (const engine::Node* child : screen->getChildren()) {
            count += dynamic_cast<const engine::LayerColor*>(child) != nullptr ? 1 : 0;
        }
        return count;
    };
    for (const Case& test : cases) {
        // The loader refers to the loop's current case. The next pass replaces it, and it is set
        // to null right after the loop, before another screen is created.
        ScreenLayout::setLoader([&test](const std::string& file) -> Widget* {
            Widget* tree = testLayout(file);
            if (file == BeginLayer::kLayoutFile) {
                auto* panel = dynamic_cast<engine::ui::Layout*>(tree);
                panel->setBackGroundColorType(test.type);
                panel->setBackGroundColorOpacity(test.opacity);
                panel->setSize(test.size);
                panel->setRotation(test.rotation);
            }
            return tree;
        });
        BeginLayer* screen = BeginLayer::create();
        ASSERT_NE(screen, nullptr) << test.what;
        EXPECT_EQ(grounds(screen), test.ground ? 1 : 0) << test.what;
    }
    ScreenLayout::setLoader(nullptr);
    BeginLayer* bundled = BeginLayer::create();
    ASSERT_NE(bundled, nullptr);
    EXPECT_EQ(grounds(bundled), 0) << "the bundle's title panel paints the whole window";
}

TEST_F(StartScreenTest, AFailedTimeRequestShowsTheOfflineSignNotTheOpenOne)
{
    serverState(1);
    // The signs are looked at only after kSignSeconds, the time the screen takes to show them.
    advance(BeginLayer::kSignSeconds);
    EXPECT_FALSE(startWidget("Image_kaishi")->isVisible());
    EXPECT_TRUE(startWidget("Image_lixian")->isVisible());
}

TEST_F(StartScreenTest, OfflineTheBarFillsInNineFramesAndTheMenuFollowsTheCover)
{
    serverState(1);
    const size_t sent = net.count();
    // The second tap must neither start the loading over nor send anything.
    tapStart();
    tapStart();
    EXPECT_FALSE(UserData::getInstance()->getIsLianwang());
    EXPECT_EQ(net.count(), sent) << "offline: nothing is sent";
    auto* bar = dynamic_cast<engine::ui::LoadingBar*>(startWidget("ProgressBar_ziyuan"));
    Widget* head = startWidget("Image_tou");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(startWidget("Panel_ziyuan")->isVisible());
    EXPECT_FALSE(start()->getStartButton()->isVisible());

    std::vector<int> percents;
    // This frame of no length is not counted: the first step of the bar belongs to the first frame
    // of 1/60 s.
    advance(0.0f);
    for (int frame = 1; frame <= 9; ++frame) {
        advance(1.0f / 60.0f);
        percents.push_back(static_cast<int>(bar->getPercent()));
        if (frame == 1) {
            EXPECT_TRUE(head->isVisible());
            // The bar's middle is its position, so its left end lies half a width to the left. At
            // 11 percent the head stands at 0.11 - 0.5 = -0.39 widths from the middle, and at 100
            // percent at +0.5.
            EXPECT_FLOAT_EQ(head->getPositionX(), bar->getPositionX() - 0.39f * bar->getContentSize().width);
        }
    }
    // Nine equal steps with the fraction cut off: step 5 is 500 / 9 = 55.6, read as 55, and step 9
    // is exactly 100.
    EXPECT_EQ(percents, (std::vector<int>{11, 22, 33, 44, 55, 66, 77, 88, 100}));
    EXPECT_FLOAT_EQ(head->getPositionX(), bar->getPositionX() + 0.5f * bar->getContentSize().width);
    EXPECT_EQ(start()->getLoadStep(), 9);
    EXPECT_EQ(start()->getCover()->getAnimation()->getCurrentMovementID(), "fengjinru");
    // The menu is already built at the last step but stays hidden until the cover's leaving
    // animation has run and the start screen goes.
    ASSERT_NE(only<GameMenu>(), nullptr);
    EXPECT_FALSE(only<GameMenu>()->isVisible()) << "the menu waits for the cover";

    untilStartLeaves();
    EXPECT_TRUE(children<BeginLayer>().empty());
    EXPECT_EQ(root->getBeginLayer(), nullptr);
    EXPECT_TRUE(only<GameMenu>()->isVisible());
    EXPECT_EQ(start(), nullptr);
}

TEST_F(StartScreenTest, NoStartBeforeTheServersStateAndThePopupWithoutAnAccount)
{
    EXPECT_FALSE(startWidget("Button_qhzh01")->isVisible());
    EXPECT_FALSE(startWidget("Image_kaishi")->isVisible()) << "open only once the server says so";
    EXPECT_FALSE(startWidget("Image_lixian")->isVisible());
    // With no reply yet the tap must leave nothing behind: no pop-up and no loading step.
    tapStart();
    EXPECT_EQ(popup(), nullptr) << "no state yet";
    EXPECT_EQ(start()->getLoadStep(), 0);
    serverState(2);
    advance(BeginLayer::kSignSeconds);
    EXPECT_TRUE(startWidget("Image_kaishi")->isVisible());
    EXPECT_FALSE(startWidget("Image_lixian")->isVisible());
    // Two taps in a row must open one pop-up, not two.
    tapStart();
    tapStart();
    ASSERT_EQ(children<DengLu>().size(), 1u);
    // Opened by the start button the pop-up has order 7. The switch button opens it at 16.
    EXPECT_EQ(popup()->getLocalZOrder(), 7);
    EXPECT_EQ(popup()->getLayoutRoot()->getTag(), DengLu::kLayoutTag);
    EXPECT_TRUE(popupWidget("Panel_dl")->isVisible());
    EXPECT_FALSE(popupWidget("Panel_yhzc")->isVisible());
    // The login password, the new password and its repetition are masked.
    for (const char* name : {"TextField_dl_mima", "TextField_zc_2", "TextField_zc_3"}) {
        EXPECT_TRUE(field(name)->isPasswordEnabled()) << name;
    }
    EXPECT_FALSE(field("TextField_dl_zhanghao")->isTouchEnabled());
    EXPECT_EQ(net.count(), 1u) << "the pop-up sends nothing by itself";
}

TEST_F(StoredAccountTest, StartLogsInOnceWithTheStoredAccountAndLoads)
{
    serverState(2);
    EXPECT_TRUE(startWidget("Button_qhzh01")->isVisible());
    tapStart();
    tapStart();
    // Request 0 was the time request and request 1 is the login.
    ASSERT_EQ(net.count(), 2u) << "a second tap sends nothing more";
    EXPECT_EQ(net.path(1), "user/user_login.lua");
    EXPECT_EQ(net.body(1), "username=abc123&password=pw1234&uuid=99");
    EXPECT_FALSE(startWidget("Button_qhzh01")->isVisible());
    EXPECT_NE(root->getDengDai(), nullptr);

    // A password that comes back is not taken: the device keeps the one it sent.
    net.answer(1,
        R"({"result":[{"status":1,"token":"tk-41","userData":{"userID":41,"username":"abc123","password":"pw9"}}]})");
    UserData* player = UserData::getInstance();
    // The reply's user number is taken at once, and with it the player counts as online.
    EXPECT_EQ(player->getUserID(), 41);
    EXPECT_TRUE(player->getIsLianwang());
    EXPECT_EQ(player->getStringForKey("password", ""), "pw1234");
    ASSERT_GE(net.count(), 4u);
    EXPECT_EQ(net.path(2), "user/gengxinjiangli.lua");
    EXPECT_EQ(net.path(3), "user/newdata.lua") << "another player than before: new data";
    // The session's token leads every request from now on; the settings never hold it.
    EXPECT_EQ(net.body(3), "token=tk-41&userID=41&uuid=" + std::to_string(player->getUuid()));
    // An empty answer shows that the token was not written to the settings.
    EXPECT_EQ(player->getStringForKey("token", ""), "");
    // NetManage outlives the test. A token left in it would lead the request bodies of later
    // tests, which are compared word for word.
    NetManage::getInstance()->setSessionToken("");
    advance(0.0f);
    advance(1.0f / 60.0f);
    // One frame after the login the loading has done its first step.
    EXPECT_EQ(start()->getLoadStep(), 1);
}

TEST_F(StoredAccountTest, TheLoginReplyChoosesTheDataAndRefusalsLeaveTheScreenWaiting)
{
    serverState(2);
    UserData* player = UserData::getInstance();
    // userBefore and version are the player's state before the login. An empty expectedPrompt
    // means that no prompt may show.
    struct Case {
        const char* reply;
        int userBefore;
        const char* version;
        const char* expectedPath; // null: nothing follows
        const char* expectedPrompt;
    };
    // In these rows newdata false leads to user/data.lua, also for another player. Newdata true,
    // or left out for another player, leads to user/newdata.lua, unless a Version is stored, as in
    // the fifth row. Only a status of 0 brings a prompt. An unknown status, a reply without a
    // userID and text that is not JSON end the login without a word.
    const Case cases[] = {
        {R"({"result":[{"status":1,"newdata":false,"userData":{"userID":7}}]})", 7, "", "user/data.lua", ""},
        {R"({"result":[{"status":1,"newdata":true,"userData":{"userID":7}}]})", 7, "", "user/newdata.lua", ""},
        // Another player than before with data on the server (a second device, a switched
        // account): the server's copy, never a start-over.
        {R"({"result":[{"status":1,"newdata":false,"userData":{"userID":8}}]})", 7, "", "user/data.lua", ""},
        {R"({"result":[{"status":1,"userData":{"userID":8}}]})", 7, "", "user/newdata.lua", ""},
        {R"({"result":[{"status":1,"newdata":true,"userData":{"userID":8}}]})", 7, "12", "user/data.lua", ""},
        {R"({"result":[{"status":0}]})", 7, "", nullptr, "yonghumingmimabuzhengqu"},
        {R"({"result":[{"status":5}]})", 7, "", nullptr, ""},
        {R"({"result":[{"status":1,"userData":{}}]})", 7, "", nullptr, ""},
        {R"(not json)", 7, "", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Clearing the list makes the login request number 0 in each case.
        net.clear();
        // The user number, the version and the online flag are set anew, since the case before may
        // have changed them.
        player->setUserID(c.userBefore);
        player->setStringForKey("Version", c.version);
        player->setIsLianwang(true);
        tapStart();
        ASSERT_EQ(net.count(), 1u);
        net.answer(0, c.reply);
        if (c.expectedPath != nullptr) {
            // Request 1 is user/gengxinjiangli.lua, which goes out before the data request, so the
            // data request is number 2.
            ASSERT_GE(net.count(), 3u);
            EXPECT_EQ(net.path(2), c.expectedPath);
            // A fresh screen for the next case.
            root->clearBeginLayer();
            start();
            // The accepted login used up the old start screen, so the next tap needs a new one.
            root->backToBegin();
        } else {
            EXPECT_EQ(root->getDengDai(), nullptr);
            EXPECT_EQ(net.count(), 1u);
            EXPECT_EQ(start()->getLoadStep(), 0);
            EXPECT_FALSE(start()->isLoggingIn()) << "the player may press start again";
        }
        EXPECT_EQ(prompt(), *c.expectedPrompt != '\0' ? word(c.expectedPrompt) : std::string());
        // Without the pause the next case's prompt could be held back, or this one read in its
        // place.
        nextSecond();
    }
}

TEST_F(StoredAccountTest, AFailedLoginTellsTheConnectionTimedOut)
{
    serverState(2);
    tapStart();
    // A failed request takes the overlay away, tells the player and leaves the screen ready for
    // another try.
    net.fail(1);
    EXPECT_EQ(root->getDengDai(), nullptr);
    EXPECT_EQ(prompt(), word("lianjiechaoshi"));
    EXPECT_EQ(start()->getLoadStep(), 0);
    nextSecond();
    tapStart();
    ASSERT_EQ(net.count(), 3u) << "start sends again after a failure";
    // In contrast to fail, lose ends the wait without a prompt.
    net.lose(2);
    EXPECT_EQ(root->getDengDai(), nullptr);
    EXPECT_EQ(prompt(), "");
}

TEST_F(StoredAccountTest, TheSwitchAccountButtonOpensThePopupAboveTheScreenWithTheAccountFilledIn)
{
    serverState(2);
    start()->buttonCallBack(startWidget("Button_qhzh01"), kEnded);
    ASSERT_NE(popup(), nullptr);
    // Order 16 here, against 7 when the start button opens the pop-up.
    EXPECT_EQ(popup()->getLocalZOrder(), 16);
    EXPECT_EQ(field("TextField_dl_zhanghao")->getStringValue(), "abc123");
    EXPECT_EQ(field("TextField_dl_mima")->getStringValue(), "pw1234");

    // A guest login on a device with an account logs that account in.
    tapPopup("Button_ykjl");
    ASSERT_EQ(net.count(), 2u);
    EXPECT_EQ(net.path(1), "user/user_login.lua");
    // The body is the one the start button sends for the stored account. The request for guests,
    // user/youkedenglu.lua, is not used.
    EXPECT_EQ(net.body(1), "username=abc123&password=pw1234&uuid=99");
}

TEST_F(ClosedRestaurantTest, TheClosedSignCountsDownAndStartWaits)
{
    serverState(2);
    EXPECT_TRUE(startWidget("Image_tingzhi")->isVisible());
    EXPECT_FALSE(startWidget("Image_kaishi")->isVisible());
    auto* digits = dynamic_cast<engine::LabelProtocol*>(startWidget("AtlasLabel_daojishi"));
    ASSERT_NE(digits, nullptr);
    // The first reading is taken before a second has passed, so five seconds give six readings.
    std::vector<std::string> shown{digits->getString()};
    tapStart();
    EXPECT_EQ(popup(), nullptr) << "closed: start does nothing";
    for (int second = 1; second <= 5; ++second) {
        // The test clock and the frame time move on by one second together.
        now += 1;
        advance(1.0f);
        shown.push_back(digits->getString());
    }
    // In the fifth second the closed sign gives way to the open one and the digits keep their last
    // text, so 00:01 is read twice and 00:00 does not occur.
    EXPECT_EQ(shown, (std::vector<std::string>{"00:05", "00:04", "00:03", "00:02", "00:01", "00:01"}));
    EXPECT_FALSE(startWidget("Image_tingzhi")->isVisible());
    EXPECT_TRUE(startWidget("Image_kaishi")->isVisible());
    EXPECT_EQ(start()->getCountdown(), 0);
}

// The channel kit loaded, as on channel "ios", while the restaurant is closed.
class ChannelKitTest : public ClosedRestaurantTest {
protected:
    void beforeScene() override
    {
        ClosedRestaurantTest::beforeScene();
        // The device counts as registered, so that the hidden switch button in the test below is
        // due to the kit and not to a missing account.
        engine::UserDefault::getInstance()->setIntegerForKey("zhuce", 1);
        PluginChannel::getInstance()->loadPlugins();
    }
    void TearDown() override
    {
        // The channel object is shared, so the kit is unloaded here or it would change how later
        // tests log in.
        PluginChannel::getInstance()->unloadPlugins();
        ClosedRestaurantTest::TearDown();
    }
};

TEST_F(ChannelKitTest, StartLogsInThroughTheKitEvenWhileClosedAndTheSwitchButtonStaysHidden)
{
    EXPECT_FALSE(startWidget("Button_qhzh01")->isVisible());
    tapStart();
    // The one request is the time request sent at the start. The kit's login waits for the
    // server's state as well.
    EXPECT_EQ(net.count(), 1u) << "no server state yet: nothing is sent";
    serverState(2);
    // Without the kit this tap would do nothing while the restaurant is closed, as the countdown
    // test shows.
    tapStart();
    ASSERT_EQ(net.count(), 2u);
    EXPECT_EQ(net.path(1), "user/user_login.lua");
    EXPECT_EQ(popup(), nullptr);
    net.answer(1, R"({"result":[{"status":1,"userData":{"userID":5,"username":"kit","password":"linux01"}}]})");
    advance(0.0f);
    advance(1.0f / 60.0f);
    EXPECT_EQ(start()->getLoadStep(), 1);
}

TEST_F(StartScreenTest, LoginFromThePopupSendsTheTypedAccountEncodedAndStartsTheLoading)
{
    serverState(2);
    tapStart();
    ASSERT_NE(popup(), nullptr);
    // The underscore is neither a letter nor a digit, so the name is refused on the device and no
    // request goes out.
    field("TextField_dl_zhanghao")->setText("abc_1");
    tapPopup("Button_dl_dl");
    EXPECT_EQ(prompt(), word("yinwenhuoshuzi"));
    EXPECT_EQ(net.count(), 1u);
    nextSecond();

    // The check of characters lets an empty name through, and the server is the one to refuse it.
    field("TextField_dl_zhanghao")->setText("");
    tapPopup("Button_dl_dl");
    ASSERT_EQ(net.count(), 2u) << "an empty name is sent";
    EXPECT_EQ(net.body(1), "username=&password=&uuid=99");
    net.answer(1, R"({"result":[{"status":0}]})");
    EXPECT_EQ(prompt(), word("yonghumingmimabuzhengqu"));
    EXPECT_NE(popup(), nullptr) << "a refusal leaves the pop-up open";
    // Each refusal is followed by this pause so that the next prompt can show and is not confused
    // with the last.
    nextSecond();
    // A refusal that says what to do is told as the server says it.
    tapPopup("Button_dl_dl");
    ASSERT_EQ(net.count(), 3u);
    net.answer(2, R"({"result":[{"status":0,"message":"密码错误次数过多，请300秒后再试"}]})");
    EXPECT_EQ(prompt(), "密码错误次数过多，请300秒后再试");
    nextSecond();

    field("TextField_dl_zhanghao")->setText("Chef42");
    field("TextField_dl_mima")->setText("p&w=1 %");
    tapPopup("Button_dl_dl");
    ASSERT_EQ(net.count(), 4u);
    // The password is percent-encoded byte by byte: & becomes %26, = becomes %3D, the space %20
    // and % itself %25. Left bare, the & would split the field in two.
    EXPECT_EQ(net.body(3), "username=Chef42&password=p%26w%3D1%20%25&uuid=99");
    // The server's reply carries no password: the one typed is kept.
    net.answer(3, R"({"result":[{"status":1,"newdata":false,"userData":{"userID":0,"username":"Chef42"}}]})");
    EXPECT_EQ(popup(), nullptr);
    UserData* player = UserData::getInstance();
    EXPECT_EQ(player->getStringForKey("username", ""), "") << "the account is stored with its data";
    // Requests 1 to 3 were the logins, 4 is user/gengxinjiangli.lua and 5 asks for the data.
    ASSERT_GE(net.count(), 6u);
    EXPECT_EQ(net.path(5), "user/data.lua") << "the same player, newdata false";
    // Only this reply writes the account to the settings. Until then the name and password typed
    // are kept aside.
    net.answer(5, R"({"result":[{"status":1,"message":""}]})");
    EXPECT_EQ(player->getIntForKey("zhuce", 0), 1);
    EXPECT_EQ(player->getStringForKey("username", ""), "Chef42");
    EXPECT_EQ(player->getStringForKey("password", ""), "p&w=1 %");
    advance(0.0f);
    advance(1.0f / 60.0f);
    EXPECT_EQ(start()->getLoadStep(), 1);
}

TEST_F(StartScreenTest, RegistrationChecksItsFieldsThenFillsTheLoginPanel)
{
    serverState(2);
    tapStart();
    ASSERT_NE(popup(), nullptr);
    tapPopup("Button_dl_zc");
    EXPECT_FALSE(popupWidget("Panel_dl")->isVisible());
    EXPECT_TRUE(popupWidget("Panel_yhzc")->isVisible());
    // Tapping the picture behind the field is what gives the field the keyboard.
    tapPopup("Image_zc_1");
    EXPECT_TRUE(field("TextField_zc_1")->getTextFieldRenderer()->isAttachedWithIME());
    tapPopup("Button_zc_zc");
    EXPECT_FALSE(field("TextField_zc_1")->getTextFieldRenderer()->isAttachedWithIME()) << "every tap closes the keyboard first";

    // Fills the sign-up fields in order: name, password, password again, mail address.
    auto fill = [this](const char* name, const char* password, const char* repeated) {
        field("TextField_zc_1")->setText(name);
        field("TextField_zc_2")->setText(password);
        field("TextField_zc_3")->setText(repeated);
        field("TextField_zc_4")->setText("a@b.c");
    };
    // Five characters are too few for a name, while the seven of newchef are accepted below. The
    // check runs before anything is sent.
    fill("abc12", "123456", "123456");
    // The earlier tap on the empty form may have brought a prompt, so the gate has to open again
    // first.
    nextSecond();
    tapPopup("Button_zc_zc");
    EXPECT_EQ(prompt(), word("zhanghaochangdu"));
    EXPECT_EQ(net.count(), 1u);

    fill("newchef", "secret1", "secret1");
    nextSecond();
    tapPopup("Button_zc_zc");
    ASSERT_EQ(net.count(), 2u);
    EXPECT_EQ(net.path(1), "user/register.lua");
    // The repeated password is compared on the device and not sent. In the address @ becomes %40
    // while the dot stays.
    EXPECT_EQ(net.body(1), "username=newchef&password=secret1&mail=a%40b.c");
    net.answer(1, R"({"result":[{"status":0}]})");
    EXPECT_EQ(prompt(), word("yonghumingyijingcunzai"));
    nextSecond();
    // A refusal that names its rule is told as the server says it.
    tapPopup("Button_zc_zc");
    net.answer(2, R"({"result":[{"status":0,"message":"密码长度为6到12个字节"}]})");
    EXPECT_EQ(prompt(), "密码长度为6到12个字节");
    nextSecond();

    tapPopup("Button_zc_zc");
    net.answer(3, R"({"result":[{"status":1,"userData":{"username":"newchef"}}]})");
    EXPECT_EQ(prompt(), word("zhucechenggong"));
    EXPECT_TRUE(popupWidget("Panel_dl")->isVisible());
    EXPECT_FALSE(popupWidget("Panel_yhzc")->isVisible());
    // The name comes from the reply. The reply has no password, so the login panel gets the one
    // typed.
    EXPECT_EQ(field("TextField_dl_zhanghao")->getStringValue(), "newchef");
    EXPECT_EQ(field("TextField_dl_mima")->getStringValue(), "secret1");
    for (const char* name : {"TextField_zc_1", "TextField_zc_2", "TextField_zc_3", "TextField_zc_4"}) {
        EXPECT_EQ(field(name)->getStringValue(), "") << name;
    }
    EXPECT_EQ(UserData::getInstance()->getIntForKey("zhuce", 0), 1);
    EXPECT_NE(popup(), nullptr) << "the player logs in next";

    // On the sign-up panel the close button leads back to the login panel and leaves the pop-up
    // open.
    tapPopup("Button_dl_zc");
    tapPopup("Button_guanbi");
    EXPECT_TRUE(popupWidget("Panel_dl")->isVisible());
}

// A device playing an account stays that one until the new account logs in: a new
// account the player registers and never logs in to is not the next start's login.
TEST_F(StoredAccountTest, ANewAccountIsStoredOnlyWithItsLoginsData)
{
    serverState(2);
    // A start tap would log the stored account in directly, so the pop-up is opened with the
    // switch button.
    start()->buttonCallBack(startWidget("Button_qhzh01"), kEnded);
    ASSERT_NE(popup(), nullptr);
    tapPopup("Button_dl_zc");
    field("TextField_zc_1")->setText("newchef");
    field("TextField_zc_2")->setText("secret1");
    field("TextField_zc_3")->setText("secret1");
    field("TextField_zc_4")->setText("a@b.c");
    tapPopup("Button_zc_zc");
    ASSERT_EQ(net.count(), 2u);
    EXPECT_EQ(net.path(1), "user/register.lua");
    net.answer(1, R"({"result":[{"status":1,"userData":{"username":"newchef"}}]})");
    EXPECT_EQ(prompt(), word("zhucechenggong"));
    EXPECT_EQ(field("TextField_dl_zhanghao")->getStringValue(), "newchef");
    EXPECT_EQ(field("TextField_dl_mima")->getStringValue(), "secret1");
    UserData* player = UserData::getInstance();
    // Registering fills the login panel but leaves the stored account alone, unlike on a device
    // that has none.
    EXPECT_EQ(player->getStringForKey("username", ""), "abc123");
    EXPECT_EQ(player->getStringForKey("password", ""), "pw1234");
    EXPECT_EQ(AccountLogin::storedName(), "abc123") << "the next start logs in as before";
    nextSecond();

    tapPopup("Button_dl_dl");
    ASSERT_EQ(net.count(), 3u);
    EXPECT_EQ(net.body(2), "username=newchef&password=secret1&uuid=99");
    net.answer(2, R"({"result":[{"status":1,"newdata":true,"token":"tk-7","userData":{"userID":7,"username":"newchef"}}]})");
    // Request 2 was the login and 3 is user/gengxinjiangli.lua, so the data request is number 4.
    ASSERT_GE(net.count(), 5u);
    EXPECT_EQ(net.path(4), "user/newdata.lua");
    EXPECT_EQ(player->getStringForKey("username", ""), "abc123") << "not before the data";
    // The data has arrived, so the new account now replaces the old one in the settings.
    net.answer(4, R"({"result":[{"status":1,"message":""}]})");
    EXPECT_EQ(player->getStringForKey("username", ""), "newchef");
    EXPECT_EQ(player->getStringForKey("password", ""), "secret1");
    // The login above set a session token, which would otherwise lead the bodies of later tests.
    NetManage::getInstance()->setSessionToken("");
}

TEST_F(StartScreenTest, AGuestLoginWithoutAnAccountUsesTheDeviceAndKeepsTheReturnedAccount)
{
    serverState(2);
    tapStart();
    ASSERT_NE(popup(), nullptr);
    tapPopup("Button_ykjl");
    ASSERT_EQ(net.count(), 2u);
    EXPECT_EQ(net.path(1), "user/youkedenglu.lua");
    // With no account stored, the device number alone names the guest.
    EXPECT_EQ(net.body(1), "uuid=99");
    net.answer(1, R"({"result":[{"status":1,"userData":{"userID":3,"username":"yk99","password":"x1"}}]})");
    EXPECT_EQ(popup(), nullptr);
    UserData* player = UserData::getInstance();
    EXPECT_EQ(player->getStringForKey("username", ""), "") << "the account is stored with its data";
    // The data request is the last one sent, so it is addressed from the end of the list.
    ASSERT_EQ(net.path(net.count() - 1), "user/newdata.lua");
    net.answer(net.count() - 1, R"({"result":[{"status":1,"message":""}]})");
    EXPECT_EQ(player->getStringForKey("username", ""), "yk99");
    // The player typed no password here, so the one in the reply is kept, whereas a login with a
    // known password ignores the server's.
    EXPECT_EQ(player->getStringForKey("password", ""), "x1");
    EXPECT_EQ(player->getIntForKey("zhuce", 0), 1);
}

TEST_F(StartScreenTest, TheWaitingOverlayPlaysItsAnimationAndTakesEveryTouch)
{
    root->showDengDai();
    DengDaiLayer* overlay = root->getDengDai();
    ASSERT_NE(overlay, nullptr);
    auto* spinner = dynamic_cast<editor::Armature*>(overlay->getChildByName("jiazai01"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->getLocalZOrder(), DengDaiLayer::kAnimationZ);
    // The middle of the 850 by 510 window.
    EXPECT_EQ(spinner->getPosition(), engine::Vec2(425.0f, 255.0f));
    EXPECT_EQ(spinner->getAnimation()->getCurrentMovementID(), "jiazai01");

    // A touch on the start button under the overlay never reaches it.
    serverState(1);
    // Shown once more after the reply, so that the overlay is up when the touch comes.
    root->showDengDai();
    const engine::Vec2 at = start()->getStartButton()->getWorldPosition();
    touch(at);
    EXPECT_EQ(start()->getLoadStep(), 0);
    // The load step alone would prove little, as it stays 0 until a frame has run. The schedule is
    // set by the tap itself.
    EXPECT_FALSE(start()->isScheduled(static_cast<engine::SEL_SCHEDULE>(&BeginLayer::loadCallBack)));
    root->hideDengDai();
    EXPECT_EQ(spinner->getParent(), nullptr);
    // The same point now works, which shows that the first touch was aimed at the button and the
    // overlay was what held it.
    touch(at);
    EXPECT_TRUE(start()->isScheduled(static_cast<engine::SEL_SCHEDULE>(&BeginLayer::loadCallBack)));
}

TEST_F(StartScreenTest, TheBundlesLayoutsHoldEveryWidgetTheScreensLookUp)
{
    // Null makes ScreenLayout read the bundle's own files instead of the trees built above.
    ScreenLayout::setLoader(nullptr);
    struct Expected {
        const char* file;
        std::vector<const char*> widgets;
    };
    // The names repeat those of the hand-built trees, so this test ties the trees to the real
    // layouts. A name added there belongs here too.
    const Expected layouts[] = {
        {BeginLayer::kLayoutFile,
            {"Image_169", "Button_Kaishi", "Button_shezhi", "Button_bangzhu", "Button_qhzh01", "Image_kaishi", "Image_lixian",
                "Image_tingzhi", "AtlasLabel_daojishi", "Panel_ziyuan", "ProgressBar_ziyuan", "Image_tou"}},
        {DengLu::kLayoutFile,
            {"Panel_dl", "Panel_yhzc", "TextField_dl_zhanghao", "TextField_dl_mima", "Image_dl_zhanghao",
                "Image_dl_mima", "Button_dl_dl", "Button_dl_zc", "Button_ykjl", "TextField_zc_1", "TextField_zc_2",
                "TextField_zc_3", "TextField_zc_4", "Image_zc_1", "Image_zc_2", "Image_zc_3", "Image_zc_4",
                "Button_zc_zc", "Button_guanbi"}},
        {DengDaiLayer::kLayoutFile, {}},
    };
    for (const Expected& layout : layouts) {
        Widget* tree = ScreenLayout::load(layout.file);
        ASSERT_NE(tree, nullptr) << layout.file;
        EXPECT_TRUE(tree->isTouchEnabled() || std::string(layout.file) == BeginLayer::kLayoutFile)
            << layout.file << ": a pop-up's veil takes the touches meant for the screen beneath";
        for (const char* name : layout.widgets) {
            EXPECT_NE(engine::ui::WidgetSeek::findByName(tree, name), nullptr) << layout.file << ": " << name;
        }
    }
    Widget* start = ScreenLayout::load(BeginLayer::kLayoutFile);
    // A matching name is not enough for these widgets: the bar, the digits and the text field are
    // used through their own types, and a widget of another type would fail the cast.
    EXPECT_NE(dynamic_cast<engine::ui::LoadingBar*>(engine::ui::WidgetSeek::findByName(start, "ProgressBar_ziyuan")),
        nullptr);
    EXPECT_NE(dynamic_cast<engine::ui::TextAtlas*>(engine::ui::WidgetSeek::findByName(start, "AtlasLabel_daojishi")),
        nullptr);
    Widget* account = ScreenLayout::load(DengLu::kLayoutFile);
    EXPECT_NE(dynamic_cast<engine::ui::TextField*>(engine::ui::WidgetSeek::findByName(account, "TextField_zc_4")),
        nullptr);
}

TEST_F(EmptyLayoutTest, MissingWidgetsAreLoggedAndTheScreensStillWork)
{
    // Created before the first tap, so that the pop-up's messages are caught as it is built.
    testsupport::LogCapture log;
    serverState(2);
    tapStart();
    ASSERT_NE(popup(), nullptr);
    EXPECT_TRUE(log.contains("DengLu: its layout has no widget Panel_dl"));
    // The layout root is none of the pop-up's buttons. The callback, closing the keyboard and
    // removal must all work with no field or panel found.
    popup()->buttonCallBack(popup()->getLayoutRoot(), kEnded);
    popup()->closeKeyboard();
    popup()->removeFromParent();

    // Offline, startLoad needs no login, and the steps run on without a bar to fill.
    UserData::getInstance()->setIsLianwang(false);
    start()->startLoad();
    untilStartLeaves();
    EXPECT_TRUE(children<BeginLayer>().empty());
    ASSERT_NE(only<GameMenu>(), nullptr);
    EXPECT_TRUE(only<GameMenu>()->isVisible());
    EXPECT_TRUE(log.contains("BeginLayer: its layout has no widget ProgressBar_ziyuan"));
}

} // namespace

// A save that could not be read starts the player afresh: the start screen says so in
// a prompt (not only the log), once.
TEST_F(BrokenStoreTest, TheStartScreenTellsThePlayerTheirProgressWasReset)
{
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(damagedStoreKeptAside());
    EXPECT_EQ(prompt(), word("cundangchongzhi"));
    // The start screen has already taken the notice to show it, and taking it empties it, so a
    // second call finds nothing.
    EXPECT_FALSE(hostkit::KeyValueDefaults::standardDefaults()->takeNotice().any()) << "told once";
}

// What the damage left readable is the player's progress; they are told, once, that part
// of it could not be read, and the damaged file is kept aside.
TEST_F(DamagedStoreTest, TheStartScreenKeepsWhatCouldBeReadAndTellsThePlayer)
{
    ASSERT_NE(start(), nullptr);
    // Coins, level and the stars of level 1 are the values written in beforeScene, and they lie
    // outside the damaged bytes.
    EXPECT_EQ(UserData::getInstance()->getJinbi(), 5000);
    EXPECT_EQ(UserData::getInstance()->getGuankaTh(), 12);
    EXPECT_EQ(UserData::getInstance()->getGuankaXing(1), 3);
    EXPECT_EQ(prompt(), word("cundangbufensunhuai"));
    EXPECT_TRUE(damagedStoreKeptAside());
    EXPECT_FALSE(hostkit::KeyValueDefaults::standardDefaults()->takeNotice().any()) << "told once";
}

// A store of zero bytes is damage: the player starts from the last good copy and is
// told from when, and the empty file is kept aside.
TEST_F(EmptiedStoreTest, TheStartScreenRestoresTheLastGoodCopyAndSaysFromWhen)
{
    ASSERT_NE(start(), nullptr);
    // After the restoring the store can be written again, so new progress is saved.
    EXPECT_TRUE(hostkit::KeyValueDefaults::standardDefaults()->isPersistent());
    EXPECT_EQ(UserData::getInstance()->getJinbi(), 98765);
    EXPECT_EQ(UserData::getInstance()->getGuankaTh(), 61);
    // The date is that of the time given to the copy, kCopyTime, not the day of the run.
    EXPECT_EQ(prompt(), "本机存档无法读取，进度已恢复到2026年12月15日的备份");
    EXPECT_TRUE(damagedStoreKeptAside());
    EXPECT_FALSE(hostkit::KeyValueDefaults::standardDefaults()->takeNotice().any()) << "told once";
}

// A linked store is not read: the player is told it could not be read and why, not
// that its place is taken.
TEST_F(LinkedStoreTest, TheStartScreenSaysALinkedStoreCannotBeRead)
{
    ASSERT_NE(start(), nullptr);
    // No saving either: writing through the link would change a file elsewhere.
    EXPECT_FALSE(hostkit::KeyValueDefaults::standardDefaults()->isPersistent());
    EXPECT_EQ(prompt(), "存档是指向别处的链接，无法读取，本次进度不保存");
}

TEST_F(UnwritableStoreTest, TheStartScreenTellsThePlayerNothingWillBeSavedAndWhy)
{
    ASSERT_NE(start(), nullptr);
    // With a folder in its place the store runs without a file, and the prompt is the only sign
    // the player gets.
    EXPECT_FALSE(hostkit::KeyValueDefaults::standardDefaults()->isPersistent());
    EXPECT_EQ(prompt(), word("cundangweizhibeizhanyong"));
}

// Each reason nothing can be saved has its own words, and they say so; a damaged store
// that cannot be written either is told in two lines.
TEST_F(StartScreenTest, EachReasonTheSaveCannotBeWrittenHasItsWords)
{
    using Unsaved = hostkit::KeyValueDefaults::Unsaved;
    using Damage = hostkit::KeyValueDefaults::Damage;
    const std::string notSaved = "本次进度不保存";
    // Collects the texts so far. A count of 0 before each is added proves that no two reasons
    // share their words.
    std::vector<std::string> texts;
    for (const Unsaved unsaved : {Unsaved::FileNotWritable, Unsaved::FolderNotWritable, Unsaved::NotAFile,
             Unsaved::CannotOpen, Unsaved::FileNotReadable, Unsaved::SymbolicLink}) {
        const std::string text = GameScene::saveNoticeText({Damage::None, unsaved});
        EXPECT_NE(text.find(notSaved), std::string::npos) << text;
        EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 0) << text;
        texts.push_back(text);
    }
    // A store that could not even be read says so, and why.
    EXPECT_EQ(GameScene::saveNoticeText({Damage::None, Unsaved::FileNotReadable}),
        "存档文件没有读取权限，无法读取，本次进度不保存");
    EXPECT_EQ(GameScene::saveNoticeText({Damage::None, Unsaved::SymbolicLink}),
        "存档是指向别处的链接，无法读取，本次进度不保存");
    // Damage with a store that can still be written gives the damage line alone.
    EXPECT_EQ(GameScene::saveNoticeText({Damage::NothingRead, Unsaved::None}), word("cundangchongzhi"));
    // The damage comes first and the reason nothing is saved second, joined by a line break.
    EXPECT_EQ(GameScene::saveNoticeText({Damage::PartlyRead, Unsaved::FileNotWritable}),
        word("cundangbufensunhuai") + "\n" + word("cundangbunengxieru"));
    // A notice with nothing to tell gives an empty text.
    EXPECT_EQ(GameScene::saveNoticeText({}), "");
}

// A damaged store restored from its last good copy names the copy's date.
TEST_F(StartScreenTest, ARestoredCopyIsNamedWithItsDate)
{
    using Damage = hostkit::KeyValueDefaults::Damage;
    using Unsaved = hostkit::KeyValueDefaults::Unsaved;
    // The third value is the copy's time. With it, NothingRead speaks of restored progress, where
    // without it the text is that of a reset.
    EXPECT_EQ(GameScene::saveNoticeText({Damage::NothingRead, Unsaved::None, kCopyTime}),
        "本机存档无法读取，进度已恢复到2026年12月15日的备份");
    EXPECT_EQ(GameScene::saveNoticeText({Damage::PartlyRead, Unsaved::None, kCopyTime}),
        "存档有损坏，读不出的部分已恢复到2026年12月15日的备份");
    // The date belongs to the first line. The second line is the plain reason for the folder that
    // cannot be written.
    EXPECT_EQ(GameScene::saveNoticeText({Damage::PartlyRead, Unsaved::FolderNotWritable, kCopyTime}),
        "存档有损坏，读不出的部分已恢复到2026年12月15日的备份\n" + word("cundangmulubunengxieru"));
}

// A store another program changed says so, and what became of the progress.
TEST_F(StartScreenTest, AStoreChangedByAnotherProgramIsToldAsSuch)
{
    using Damage = hostkit::KeyValueDefaults::Damage;
    using Unsaved = hostkit::KeyValueDefaults::Unsaved;
    // The fourth value of a notice marks a change by another program, and then the other values
    // choose the ending: PartlyRead tells that all was read back, NothingRead that the game starts
    // over, and NothingRead with a copy's time names the date restored.
    const struct {
        hostkit::KeyValueDefaults::Notice notice;
        const char* text;
    } cases[] = {
        {{Damage::PartlyRead, Unsaved::None, 0, true}, "存档被其他程序改动过，已另存一份，进度已全部读回"},
        {{Damage::NothingRead, Unsaved::None, 0, true}, "存档被其他程序改动过，已另存一份，进度已从头开始"},
        {{Damage::NothingRead, Unsaved::None, kCopyTime, true},
            "存档被其他程序改动过，已另存一份；读不出的部分已恢复到2026年12月15日的备份"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameScene::saveNoticeText(c.notice), c.text);
    }
}

TEST_F(StartScreenTest, AReadableSaveShowsNoResetNotice)
{
    ASSERT_NE(start(), nullptr);
    // The plain fixture's store is sound, so the start screen must not tell the player that the
    // progress was reset.
    EXPECT_NE(prompt(), word("cundangchongzhi"));
}
