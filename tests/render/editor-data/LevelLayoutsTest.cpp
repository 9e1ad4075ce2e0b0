// The bundle's screens of a level as the layout reader builds them: every widget of the
// play screen, the pause menu and both result pop-ups is built, the play screen's
// geometry works with the level's rules (a plate on the belt reaches the guest of the
// seat it passes, the belt strips wrap without a gap, the cooking steam rides the bar's
// tip), and, once the per-class readers load the pictures, the screens draw.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/ObjectFactory.h"
#include "engine/editor-data/ActionManagerEx.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/platform/FileUtils.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetSeek.h"
#include "hostkit/Bundle.h"
#include "tests/support/SpriteRenderTest.h"

namespace {

using editor::GUIReader;
using engine::Vec2;
using engine::ui::Widget;
using engine::ui::WidgetSeek;

int countJsonNodes(const rapidjson::Value& node)
{
    int count = 1;
    for (const rapidjson::Value& child : node["children"].GetArray()) {
        count += countJsonNodes(child);
    }
    return count;
}

// Widgets of the tree as the game walks it (a scroll view's children are its items).
int countWidgets(engine::Node* node)
{
    auto* widget = dynamic_cast<Widget*>(node);
    if (widget == nullptr) {
        return 0;
    }
    int count = 1;
    for (engine::Node* child : widget->getChildren()) {
        count += countWidgets(child);
    }
    return count;
}

// The pictures of image views, buttons and the like are set by the per-class readers.
bool picturesAreRead()
{
    return engine::ObjectFactory::getInstance()->isRegistered("ImageViewReader");
}

class LevelLayoutsTest : public spritetest::SpriteRenderTest {
protected:
    void SetUp() override
    {
        SpriteRenderTest::SetUp();
        GUIReader::destroyInstance();
        editor::ActionManagerEx::destroyInstance();
        hostkit::Bundle::setResourceRoot(ENGINE_BUNDLE_RESOURCES);
        engine::FileUtils::destroyInstance();
    }
    void TearDown() override
    {
        editor::ActionManagerEx::destroyInstance();
        GUIReader::destroyInstance();
        SpriteRenderTest::TearDown();
    }

    Widget* load(const char* file)
    {
        Widget* root = GUIReader::getInstance()->widgetFromJsonFile(file);
        EXPECT_NE(root, nullptr) << file;
        return root;
    }

    Widget* find(Widget* root, const std::string& name)
    {
        Widget* widget = WidgetSeek::findByName(root, name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static Widget* child(engine::Node* parent, const std::string& name)
    {
        return parent == nullptr ? nullptr : dynamic_cast<Widget*>(parent->getChildByName(name));
    }

    static float worldX(engine::Node* node, float x) { return node->convertToWorldSpace(Vec2(x, 0.0f)).x; }
};

TEST_F(LevelLayoutsTest, EveryScreenOfALevelBuildsAllItsWidgets)
{
    for (const char* file :
        {"SavlenUI_gamelayer_1.ExportJson", "SavlenUI_tishi.ExportJson", "SavlenUI_shengli01.ExportJson",
            "SavlenUI_shibai01.ExportJson"}) {
        Widget* root = load(file);
        ASSERT_NE(root, nullptr);
        rapidjson::Document document;
        document.Parse(engine::FileUtils::getInstance()->getStringFromFile(file).c_str());
        ASSERT_TRUE(document.IsObject()) << file;
        EXPECT_EQ(countWidgets(root), countJsonNodes(document["widgetTree"])) << file;
        EXPECT_FALSE(logged("makes no widget")) << file;
        EXPECT_EQ(root->getContentSize().width, 850.0f) << file;
    }
}

TEST_F(LevelLayoutsTest, ThePlayScreensGeometryWorksWithTheLevelsRules)
{
    Widget* root = load("SavlenUI_gamelayer_1.ExportJson");
    ASSERT_NE(root, nullptr);
    root->setPosition(Vec2::ZERO);

    // A plate rides at the height of Image_movehuoguo in Panel_huoguo and is taken while
    // its x in the order picture's space lies within (x - 10, x + 15) of the picture.
    Widget* plates = find(root, "Panel_huoguo");
    Widget* mark = find(root, "Image_movehuoguo");
    ASSERT_NE(mark, nullptr);
    const float beltY = plates->convertToWorldSpace(mark->getPosition()).y;
    for (int seat = 0; seat < 6; ++seat) {
        Widget* picture = find(root, "Image_23_" + std::to_string(seat) + "_3");
        Widget* chair = find(root, "Image_23_" + std::to_string(seat));
        ASSERT_NE(picture, nullptr);
        float first = -1.0f;
        float last = -1.0f;
        for (float x = 0.0f; x < 850.0f; x += 0.5f) {
            const float px = picture->convertToNodeSpace(Vec2(x, beltY)).x;
            if (picture->getPositionX() - 10.0f < px && px < picture->getPositionX() + 15.0f) {
                first = first < 0.0f ? x : first;
                last = x;
            }
        }
        // In front of the seat: within the half width of its picture around its centre.
        ASSERT_GE(first, 0.0f) << seat;
        const float centre = chair->getParent()->convertToWorldSpace(chair->getPosition()).x;
        EXPECT_GE(first, centre - 50.0f) << seat;
        EXPECT_LE(last, centre + 50.0f) << seat;
        // The guest sits on the seat: nothing of the layout carries the seat's tag there.
        EXPECT_EQ(chair->getChildByTag(seat), nullptr) << seat;
    }

    Widget* strip = find(root, "Panel_chuansongdai");
    Widget* strip2 = find(root, "Panel_chuansongdai_0");
    EXPECT_EQ(strip2->getPositionX() - strip->getPositionX(), 1000.0f);
    EXPECT_LE(strip->getPositionX(), 22.0f);

    Widget* pot = find(root, "Image_dcl");
    EXPECT_EQ(find(root, "Image_112_huoguodi")->getParent(), pot);
    for (int tag = 1; tag <= 12; ++tag) {
        EXPECT_EQ(pot->getChildByTag(tag), nullptr) << tag;
    }
    engine::Node* hud = find(root, "Image_jinbi_39")->getParent();
    for (const char* name : {"Image_gkx_01", "Image_gkx_02", "Image_gkx_03"}) {
        EXPECT_EQ(find(root, name)->getParent(), hud) << name;
    }
    for (int k = 1; k <= 4; ++k) {
        Widget* prop = find(root, "Button_daoju0" + std::to_string(k));
        EXPECT_NE(child(child(prop, "Image_djs01"), "AtlasLabel_djs02"), nullptr) << k;
        EXPECT_NE(child(child(prop, "Image_82"), "Label_83"), nullptr) << k;
    }
}

TEST_F(LevelLayoutsTest, TheCookingSteamRidesTheBarsTip)
{
    // The bar's place inside its frame comes from the frame's size, which its picture gives.
    if (!picturesAreRead()) {
        GTEST_SKIP() << "the per-class layout readers, which load the pictures, are not built yet";
    }
    Widget* root = load("SavlenUI_gamelayer_1.ExportJson");
    ASSERT_NE(root, nullptr);
    // The steam goes to bar x + 68 when the bar is full, bar x - 68.5 when it is empty.
    Widget* bar = find(root, "ProgressBar_zhizuo");
    EXPECT_NEAR(bar->getPositionX() + 68.0f, bar->getContentSize().width, 4.0f);
    EXPECT_NEAR(bar->getPositionX() - 68.5f, 0.0f, 4.0f);
}

TEST_F(LevelLayoutsTest, ThePlayScreenDrawsARestaurant)
{
    if (!picturesAreRead()) {
        GTEST_SKIP() << "the per-class layout readers, which load the pictures, are not built yet";
    }
    Widget* root = load("SavlenUI_gamelayer_1.ExportJson");
    ASSERT_NE(root, nullptr);
    clear(0, 0, 0);
    renderFrame(root);
    const std::string shot = screenshot("level-play-screen.png");

    // The belt: grey slats; the wall above it: warm paper; the kitchen floor: light tiles;
    // the cook button: red.
    const std::array<uint8_t, 4> belt = pixelAtGL(430, 262);
    EXPECT_LT(std::abs(belt[0] - belt[2]), 40) << shot;
    EXPECT_LT(belt[0], 200) << shot;
    const std::array<uint8_t, 4> wall = pixelAtGL(700, 440);
    EXPECT_GT(wall[0], wall[2] + 20) << shot;
    EXPECT_GT(wall[0], 200) << shot;
    const std::array<uint8_t, 4> cook = pixelAtGL(392, 60);
    EXPECT_GT(cook[0], cook[1] + 60) << shot;
}

TEST_F(LevelLayoutsTest, ThePauseMenuAndTheResultsDraw)
{
    if (!picturesAreRead()) {
        GTEST_SKIP() << "the per-class layout readers, which load the pictures, are not built yet";
    }
    Widget* menu = load("SavlenUI_tishi.ExportJson");
    ASSERT_NE(menu, nullptr);
    find(menu, "Panel_view")->setVisible(true);
    find(menu, "Panel_view_1")->setVisible(true);
    clear(40, 40, 40);
    renderFrame(menu);
    const std::string shot = screenshot("level-pause-menu.png");
    // The pause board lies over the dimmed screen.
    const std::array<uint8_t, 4> board = pixelAtGL(425, 390);
    EXPECT_GT(board[0], 200) << shot;

    Widget* won = load("SavlenUI_shengli01.ExportJson");
    ASSERT_NE(won, nullptr);
    for (const char* name : {"Image_sljb01", "Image_my01", "Image_bmy01", "Image_xx01", "Image_xx02"}) {
        find(won, name)->setVisible(true);
    }
    clear(40, 40, 40);
    renderFrame(won);
    screenshot("level-result-won.png");
    const std::array<uint8_t, 4> star = pixelAtGL(361, 352);
    EXPECT_GT(star[0], 200) << "the first star is gold";
    EXPECT_GT(star[1], 150);
}

} // namespace
