/*
 * Checks the tutorial dialogue on the loaded root layer: its six pages, plain and coloured text,
 * the animated newspaper, the buttons and the look on screen. setLayer picks the one visible page,
 * and showDuiHua writes to that page, either into its label or as a rich text node in the page's
 * holder. Buttons go through buttonCallBack, which either moves the shared guide driver on or
 * closes the dialogue. The last test joins dialogue, mask and guide and compares rendered pixels.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/editor-data/Armature.h"
#include "engine/widgets/RichElementText.h"
#include "engine/widgets/RichText.h"
#include "engine/widgets/Widget.h"
#include "game/level/GameLayer.h"
#include "game/player/UserData.h"
#include "game/screens/home/ShengJi.h"
#include "game/tutorial/GuideLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/tutorial/YinDaoLayer.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::ui::Widget;

const int kTestGuide = 900;

class YinDaoLayerTest : public roottest::RootLayerTest {
protected:
    void SetUp() override
    {
        RootLayerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The dialogue belongs to the root layer, so it can only be fetched once the load is
        // through.
        loadToMenu();
        dialogue = root->getYinDaoLayer();
        ASSERT_NE(dialogue, nullptr);
    }

    Widget* widget(const std::string& name) const
    {
        Widget* found = dialogue->seek(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Null for a page without a holder, which the layout test relies on, so a missing one is not
    // reported here. richTexts needs a page that has one: 1, 4 or 6.
    engine::Node* holder(int page) const { return find(dialogue, "dhk_str_" + std::to_string(page)); }
    int richTexts(int page) const
    {
        int count = 0;
        for (const engine::Node* child : holder(page)->getChildren()) {
            count += child->getName() == YinDaoLayer::kRichTextName ? 1 : 0;
        }
        return count;
    }
    // Calls the handler directly with a release. No touch is dispatched, so neither the page shown
    // nor a mask above the button matters.
    void press(const char* name) { dialogue->buttonCallBack(widget(name), Widget::TouchEventType::ENDED); }

    YinDaoLayer* dialogue = nullptr;
};

TEST_F(YinDaoLayerTest, TheLayoutHoldsSixPagesWithTheirSpeakers)
{
    EXPECT_EQ(dialogue->getRootWidget()->getTag(), 123);
    for (int page = 1; page <= 6; ++page) {
        // Each page is checked against all six panels: after setLayer(3) only Panel_view_yin03 may
        // be visible, so a page left on by the pass before is caught.
        dialogue->setLayer(page);
        for (int other = 1; other <= 6; ++other) {
            EXPECT_EQ(widget("Panel_view_yin0" + std::to_string(other))->isVisible(), other == page) << page;
        }
        const bool rich = page == 1 || page == 4 || page == 6;
        EXPECT_EQ(holder(page) != nullptr, rich) << page;
    }
    for (const char* name : {"armature_1_renwu", "armature_baozhi", "armature_4_np", "armature_5_np", "armature_6_np"}) {
        EXPECT_NE(dynamic_cast<editor::Armature*>(find(dialogue, name)), nullptr) << name;
    }
    for (const char* name : {"Button_5_buyong", "Button_5_jiaoxue", "Button_3_shengji", "Button_3_guanbi"}) {
        EXPECT_TRUE(widget(name)->isTouchEnabled()) << name;
    }
    EXPECT_FALSE(logged("YinDaoLayer:")) << "every name is in the layout";
}

TEST_F(YinDaoLayerTest, RichLinesReplaceEachOtherAndAPlainLineReplacesThem)
{
    dialogue->setLayer(1);
    // Two pieces first, then three: a single rich text with three elements at the end shows that
    // the second call replaced the first instead of adding to it.
    dialogue->showDuiHua(true, "first", "line");
    dialogue->showDuiHua(false, "second", "line", "now");
    EXPECT_EQ(richTexts(1), 1);
    EXPECT_FALSE(widget("Label_dhk_str_1")->isVisible());
    EXPECT_FALSE(widget("Image_1_renyijian")->isVisible());
    const auto* rich = dynamic_cast<engine::ui::RichText*>(holder(1)->getChildByName(YinDaoLayer::kRichTextName));
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->getLocalZOrder(), 10);
    // The rich text takes the size of the label it stands in for and sits at the centre of that
    // box, so the text wraps and lands where the plain line would.
    const engine::Size label = widget("Label_dhk_str_1")->getContentSize();
    EXPECT_EQ(rich->getContentSize().width, label.width);
    EXPECT_EQ(rich->getContentSize().height, label.height);
    EXPECT_EQ(rich->getPosition(), engine::Vec2(label.width / 2.0f, label.height / 2.0f));
    ASSERT_EQ(rich->getElements().size(), 3u);
    // Pieces are tagged from 1 in the order of the arguments, and the middle one carries the
    // accent colour: here "line" between "second" and "now".
    const engine::Color3B colours[] = {{110, 77, 77}, {255, 69, 19}, {110, 77, 77}};
    for (int i = 0; i < 3; ++i) {
        const auto* piece = static_cast<const engine::ui::RichElementText*>(rich->getElements().at(i));
        EXPECT_EQ(piece->getTag(), i + 1);
        EXPECT_EQ(piece->getColor(), colours[i]) << i;
        EXPECT_EQ(piece->getFontSize(), 18.0f);
        EXPECT_EQ(piece->getOpacity(), 255);
    }

    // The 4 names another page on purpose: the text still goes to page 1, the one set last. The
    // plain line also removes the rich text and brings the label back, and the leading true shows
    // the image that false had hidden.
    dialogue->showDuiHua(true, "plain", 4);
    EXPECT_EQ(richTexts(1), 0);
    EXPECT_TRUE(widget("Label_dhk_str_1")->isVisible());
    EXPECT_EQ(text(dialogue, "Label_dhk_str_1"), "plain") << "the current page, not the argument";
    EXPECT_TRUE(widget("Image_1_renyijian")->isVisible());

    // A page without a holder shows no rich text, and says so.
    dialogue->setLayer(2);
    dialogue->showDuiHua(false, "a", "b");
    EXPECT_TRUE(logged("page 2 has no place for rich text"));
}

TEST_F(YinDaoLayerTest, ThePaperShowsItsHintWhenItLands)
{
    // Turning to page 2 starts the paper's animation and its sound at once, while the still image
    // and the hint stay hidden.
    dialogue->setLayer(2);
    EXPECT_FALSE(widget("Image_2_baozhi")->isVisible());
    EXPECT_FALSE(widget("Image_2_renyijian")->isVisible());
    ASSERT_FALSE(sound.calls.empty());
    EXPECT_NE(sound.calls.back().find("baozhi"), std::string::npos) << sound.calls.back();
    // Thirty frames are 0.5 s, with the paper still on its way; twenty more make about 0.83 s, by
    // which time the hint must be showing.
    advance(1.0f / 60.0f, 30);
    EXPECT_FALSE(widget("Image_2_renyijian")->isVisible());
    advance(1.0f / 60.0f, 20);
    EXPECT_TRUE(widget("Image_2_renyijian")->isVisible());
}

TEST_F(YinDaoLayerTest, TheButtons)
{
    GuideManage* guide = GuideManage::getInstance();
    UserData* player = UserData::getInstance();
    // Accepts every sub-step, so the guide cannot end by itself and each change of the sub-step
    // comes from a button.
    guide->setBuilder(kTestGuide, [] { return true; });

    // Page 5: go on, or learn the level again; the guide moves on before the restart.
    guide->runGuide(kTestGuide, 1);
    press("Button_5_buyong");
    EXPECT_EQ(guide->getSubStep(), 2);
    int stepAtRestart = 0;
    // The new builder notes the sub-step it is called for. The press moves the guide from 2 to 3,
    // so a 3 here means that the step was built and not just counted.
    guide->setBuilder(kTestGuide, [&] {
        stepAtRestart = guide->getSubStep();
        return true;
    });
    GameLayer* level = root->getGameLayer();
    level->setVisible(true); // guide 1002 runs in level 1, paused
    // Paused beforehand, so that finding the level unpaused after the press can only be the work
    // of the restart.
    level->setIsPause(true);
    press("Button_5_jiaoxue");
    EXPECT_EQ(stepAtRestart, 3);
    EXPECT_EQ(player->getIntForKey("YinDaoNum", 0), 1);
    EXPECT_FALSE(level->getIsPause()) << "the level starts again";

    // Page 3: close, or go to the upgrades; the guide is left as it is.
    for (const char* name : {"Button_3_guanbi", "Button_3_shengji"}) {
        dialogue->setLayer(3);
        dialogue->setVisible(true);
        // Moved off its usual order, so that the 7 checked below shows the button puts it back.
        dialogue->setLocalZOrder(4);
        press(name);
        EXPECT_FALSE(dialogue->isVisible()) << name;
        EXPECT_EQ(dialogue->getLocalZOrder(), 7) << name;
        EXPECT_EQ(guide->getSubStep(), 3) << name;
    }
    EXPECT_NE(root->getShengJi(), nullptr) << "the upgrade screen opened";
    // The same button moved the guide on with a release above; if the start of a touch counted
    // too, the sub-step would now be 4.
    dialogue->buttonCallBack(widget("Button_5_buyong"), Widget::TouchEventType::BEGAN);
    EXPECT_EQ(guide->getSubStep(), 3) << "only a release counts";
}

TEST_F(YinDaoLayerTest, ThePagesAsAPlayerSeesThem)
{
    GuideManage* guide = GuideManage::getInstance();
    // A complete step: a hole over one seat, the hand at its corner, a tap anywhere to go on, and
    // a two-part line on page 1.
    guide->setBuilder(kTestGuide, [guide] {
        engine::ui::Widget* seat = guide->getGameLayer()->getWidgetByName("Image_23_1_2");
        guide->maskHole(GuideManage::boxOf(seat));
        guide->pointAtCorner(seat, engine::Vec2(0.37f, 0.35f));
        guide->touchAnywhere();
        guide->dialogue(true, "", GuideManage::guideText(1, 1, "word1"), GuideManage::guideText(1, 1, "word2"), 1,
            engine::Vec2(150.0f, 0.0f));
        return true;
    });
    GameLayer* level = root->getGameLayer();
    level->setVisible(true);
    guide->runGuide(kTestGuide, 1);
    advance(1.0f / 60.0f, 20);
    drawScene("yindao-guide-step.png");
    // The hole shows the scene at full brightness; beyond it the mask darkens it.
    const engine::Rect hole = GuideManage::boxOf(level->getWidgetByName("Image_23_1_2"));
    // One sample in the middle of the hole, the other at the same height but 30 units beyond its
    // right edge, where the mask covers the scene.
    const int inX = static_cast<int>(hole.origin.x + hole.size.width / 2.0f);
    const int inY = static_cast<int>(hole.origin.y + hole.size.height / 2.0f);
    const int outX = static_cast<int>(hole.origin.x + hole.size.width + 30.0f);
    // Both pixels are kept before the overlay is hidden and the scene drawn again, because the
    // same two points are then read without the mask as the reference.
    const std::array<uint8_t, 4> litInside = pixelAtGL(inX, inY);
    const std::array<uint8_t, 4> darkOutside = pixelAtGL(outX, inY);
    guide->getGuideLayer()->setVisible(false);
    drawScene("yindao-guide-step-unmasked.png");
    EXPECT_TRUE(testsupport::rgbNear(pixelAtGL(inX, inY), litInside[0], litInside[1], litInside[2], 2));
    const std::array<uint8_t, 4> plainOutside = pixelAtGL(outX, inY);
    for (int i = 0; i < 3; ++i) {
        // Black at the mask's opacity leaves (255 - opacity) / 255 of each channel. With an
        // opacity of 155, for example, a plain 200 would be expected as 200 * 100 / 255 = 78. The
        // margin of 3 absorbs rounding.
        EXPECT_NEAR(darkOutside[i], plainOutside[i] * (255 - GuideLayer::kMaskOpacity) / 255, 3) << i;
    }
    guide->getGuideLayer()->setVisible(true);

    // The first scene has to be cleared away before the menu is shown, or its overlay and dialogue
    // would be in the next picture.
    guide->resetGuide();
    root->hideYinDao();
    level->setVisible(false);
    // With this flag set, showGameMenu opens the dialogue by itself on page 3, the one with the
    // close and upgrade buttons.
    UserData::getInstance()->setShibaiTishi(true);
    root->showGameMenu();
    advance(1.0f / 60.0f, 20);
    EXPECT_TRUE(dialogue->isVisible());
    EXPECT_EQ(dialogue->getPage(), 3);
    drawScene("yindao-lost-level.png");

    root->hideYinDao();
    // Replaces the builder for guide 1002, so the picture depends only on the dark mask and the
    // line on page 5.
    guide->setBuilder(1002, [guide] {
        guide->maskDark();
        guide->dialogueLine(false, GuideManage::guideText(1002, 1, "word"), 5);
        return true;
    });
    guide->runGuide(1002, 1);
    EXPECT_EQ(dialogue->getLocalZOrder(), 7) << "the dialogue is above the mask again";
    advance(1.0f / 60.0f, 20);
    drawScene("yindao-page-5.png");
}

} // namespace
