/*
 * Runs the guide driver on a fully loaded root layer, with short lambda builders in place of the
 * scripted steps. runGuide sets an id and a sub-step and calls the builder, which masks, points
 * and arms touches on one overlay; nextStep raises the sub-step and builds again, and a builder
 * that returns false ends the guide. The tests read the outcome from the driver's id, sub-step and
 * running flag, from the player's flags and from the root's children. Driver and player are shared
 * instances, so the fixture resets the guide before each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/EventTouch.h"
#include "engine/core/StringUtils.h"
#include "engine/core/Vec2.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Touch.h"
#include "engine/editor-data/Armature.h"
#include "engine/widgets/Widget.h"
#include "game/level/GameLayer.h"
#include "game/player/UserData.h"
#include "game/tutorial/GuideLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/tutorial/YinDaoLayer.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::EventTouch;
using engine::Rect;
using engine::Vec2;

// The expected log lines below spell this id out as "guide 900", so they have to change along with
// it.
const int kTestGuide = 900;

// The driver on the loaded root layer, with guides the tests script.
class GuideManageTest : public roottest::RootLayerTest {
protected:
    void SetUp() override
    {
        RootLayerTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the root layer is used.
        if (HasFatalFailure()) {
            return;
        }
        loadToMenu();
        guide = GuideManage::getInstance();
        player = UserData::getInstance();
        // Whatever the load left behind, each test starts from id -1 and sub-step 0.
        guide->resetGuide();
    }
    static Vec2 centre(const engine::ui::Widget* widget) { return widget->getWorldPosition(); }
    // Finds the overlay by its z order among the root's children, so a test can ask whether a
    // guide is still up without holding a pointer to an overlay that may be gone: 1 while it is
    // up, 0 after it ends.
    int atGuideZ() const
    {
        int count = 0;
        for (const engine::Node* child : root->getChildren()) {
            count += child->getLocalZOrder() == GuideManage::kGuideLayerZ ? 1 : 0;
        }
        return count;
    }

    GuideManage* guide = nullptr;
    UserData* player = nullptr;
};

TEST_F(GuideManageTest, DoneFlagsAndIdsWithoutABuilder)
{
    // The done flag makes startNormalGuide return before it takes the id, so the -1 from SetUp is
    // still there.
    player->setIntForKey("normalGuide_1", 1);
    guide->startNormalGuide(1);
    EXPECT_EQ(guide->getGuideId(), -1) << "a won level's guide is not offered again";
    EXPECT_FALSE(player->getIsYinDao());

    struct Case {
        const char* what;
        int n; // map guide 10000 + n; 0: in-level guide 4
    };
    for (const Case& c : {Case{"map guide 8", 8}, Case{"map guide 12", 12}, Case{"map guide 6 offline", 6},
             Case{"level guide 4", 0}}) {
        player->setIsLianwang(false);
        if (c.n > 0) {
            // Cleared first, so the 1 read back below can only come from startMapGuide. For n = 8
            // the key is mapGuide_8 and the guide id 10008.
            player->setIntForKey(engine::formatString("mapGuide_%d", c.n), 0);
            guide->startMapGuide(c.n);
            EXPECT_EQ(guide->getGuideId(), 10000 + c.n) << c.what;
            EXPECT_EQ(player->getIntForKey(engine::formatString("mapGuide_%d", c.n), 0), 1) << c.what;
        } else {
            guide->startNormalGuide(4);
            EXPECT_EQ(guide->getGuideId(), 4) << c.what;
        }
        // Without a builder the guide ends while its first sub-step is built, but the id and the
        // sub-step stay readable; only the running flag and the player's flag drop.
        EXPECT_EQ(guide->getSubStep(), 1) << c.what;
        EXPECT_FALSE(guide->getRunning()) << c.what << " ends where it starts";
        EXPECT_FALSE(player->getIsYinDao()) << c.what;
        guide->nextStep();
        EXPECT_EQ(guide->getSubStep(), 1) << c.what << ": nothing to move on while idle";
    }
    player->setIsLianwang(true);

    // A map guide marked as offered is not offered again.
    int built = 0;
    // The loop has left mapGuide_8 at 1. This builder would accept the step if it were called, so
    // a count of 0 shows that the flag stops the guide before anything is built.
    guide->setBuilder(10008, [&built] { return ++built > 0; });
    guide->startMapGuide(8);
    EXPECT_EQ(built, 0);
    guide->resetGuide();
    EXPECT_EQ(guide->getGuideId(), -1);
    EXPECT_EQ(guide->getSubStep(), 0);
}

TEST_F(GuideManageTest, AStepMasksPointsAndMovesOnAtTheTap)
{
    GameLayer* level = root->getGameLayer();
    engine::ui::Widget* button = level->getWidgetByName("Button_shicai_2");
    ASSERT_NE(button, nullptr);
    // Sub-step 1 sets up all that a tap step needs; sub-step 2 builds nothing but returns true, so
    // the guide is still running after the tap and the overlay can be compared.
    guide->setBuilder(kTestGuide, [this, button] {
        if (guide->getSubStep() == 1) {
            guide->maskHole(GuideManage::boxOf(button));
            guide->pointAtCorner(button, Vec2(0.37f, 0.35f));
            guide->touchOn(GuideManage::boxOf(button));
            guide->highlightWidget(button);
            return true;
        }
        return guide->getSubStep() == 2;
    });
    guide->runGuide(kTestGuide, 1);
    EXPECT_TRUE(guide->getRunning());
    EXPECT_TRUE(player->getIsYinDao());
    GuideLayer* mask = guide->getGuideLayer();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getParent(), root);
    EXPECT_EQ(mask->getLocalZOrder(), 6);
    editor::Armature* hand = guide->getPointer();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getParent(), mask);
    EXPECT_EQ(hand->getLocalZOrder(), 12);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->getAnchorPoint(), Vec2(0.37f, 0.35f));
    const Rect box = GuideManage::boxOf(button);
    EXPECT_EQ(hand->getPosition(), box.origin);
    // The scaled button's box is what is drawn of it.
    EXPECT_FLOAT_EQ(box.size.width, button->getSize().width * button->getScaleX());

    // The highlight is a copy of the button laid over the mask at the same world position. It must
    // not be touch enabled, or it could take the tap meant for the guide.
    const engine::Node* copy = mask->getChildByTag(GuideManage::kHighlightTag);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLocalZOrder(), 11);
    EXPECT_EQ(copy->getPosition(), centre(button));
    EXPECT_FALSE(static_cast<const engine::ui::Widget*>(copy)->isTouchEnabled());
    // Highlighting the same button again replaces the copy under its tag; a second copy would make
    // four children.
    guide->highlightWidget(button);
    EXPECT_EQ(mask->getChildrenCount(), 3u) << "mask, hand and one copy";

    // The zero-length frame starts the clock of the armed target; 0.6 s then passes the 0.5 s
    // during which taps are ignored. Without both, the tap below would not count.
    advance(0.0f);
    advance(0.6f);
    tap(centre(button));
    EXPECT_EQ(guide->getSubStep(), 2);
    EXPECT_EQ(guide->getGuideLayer(), mask) << "one overlay for the whole guide";

    // A reset takes down the overlay, the hand and the player's flag together, and the driver
    // forgets its pointers to both nodes.
    guide->resetGuide();
    EXPECT_EQ(mask->getParent(), nullptr);
    EXPECT_EQ(guide->getGuideLayer(), nullptr);
    EXPECT_EQ(guide->getPointer(), nullptr);
    EXPECT_FALSE(player->getIsYinDao());
    EXPECT_EQ(atGuideZ(), 0);
}

TEST_F(GuideManageTest, CopiesAboveTheMaskComeAndGo)
{
    GameLayer* level = root->getGameLayer();
    guide->setBuilder(kTestGuide, [this, level] {
        guide->maskDark();
        guide->touchAnywhere();
        guide->copyAboveMask(level->getWidgetByName("CheckBox_anniu_1"), GuideManage::kCookCopyTag);
        guide->copyAboveMask(level->getWidgetByName("Image_cbz01"), GuideManage::kPotCopyTag);
        return true;
    });
    guide->runGuide(kTestGuide, 1);
    GuideLayer* mask = guide->getGuideLayer();
    ASSERT_NE(mask, nullptr);
    // The tags are written as numbers here, so a change to kCookCopyTag or kPotCopyTag shows up as
    // a failure.
    for (const auto& copy : {std::make_pair(124, "CheckBox_anniu_1"), std::make_pair(125, "Image_cbz01")}) {
        const engine::Node* node = mask->getChildByTag(copy.first);
        ASSERT_NE(node, nullptr) << copy.second;
        EXPECT_EQ(node->getName(), copy.second);
        EXPECT_EQ(node->getPosition(), centre(level->getWidgetByName(copy.second)));
    }
    guide->removeCopy(GuideManage::kCookCopyTag);
    guide->removeCopy(GuideManage::kPotCopyTag);
    EXPECT_EQ(mask->getChildByTag(124), nullptr);
    EXPECT_EQ(mask->getChildByTag(125), nullptr);
}

TEST_F(GuideManageTest, NoGuideLeavesThePlayerStuck)
{
    // A step that takes every touch and offers nothing to tap...
    guide->setBuilder(kTestGuide, [this] {
        guide->maskDark();
        guide->dialogueLine(true, "...", 4);
        return true;
    });
    guide->runGuide(kTestGuide, 1);
    ASSERT_EQ(atGuideZ(), 1);
    advance(0.0f);
    // Nineteen frames of one second each. The two that follow bring the total to 21 s, past the 20
    // s limit.
    advance(1.0f, 19);
    EXPECT_EQ(atGuideZ(), 1) << "19 s: it may still hear of its event";
    advance(1.0f, 2);
    EXPECT_EQ(atGuideZ(), 0) << "a stuck guide is gone within 20 s";
    EXPECT_EQ(guide->getGuideId(), -1);
    EXPECT_FALSE(player->getIsYinDao());
    // The dialogue is a layer of its own beside the overlay, so ending a stuck guide has to hide
    // it too.
    EXPECT_FALSE(root->getYinDaoLayer()->isVisible());
    EXPECT_TRUE(logged("guide 900 ends at step 1"));

    // ...but one that waits for a dialogue button, a timer or a tap is left alone.
    guide->setBuilder(kTestGuide, [this] {
        // One way out for each sub-step: a button on dialogue page 5, a 30 s timer, a tap
        // anywhere. Each must keep the 20 s limit from ending the guide.
        switch (guide->getSubStep()) {
        case 1:
            guide->maskDark();
            guide->dialogueLine(false, "?", 5);
            return true;
        case 2:
            guide->maskClear();
            guide->startStepTimer(30.0f);
            return true;
        case 3:
            guide->touchAnywhere();
            return true;
        default:
            return false;
        }
    });
    // Each pass waits 25 s, longer than the limit. Pass 1 then calls nextStep, which builds
    // sub-step 2; pass 2 uses up 25 s of the timer; pass 3 adds 10 s, so the timer runs out at 30
    // s and sub-step 3 is built before its own wait.
    for (int step = 1; step <= 3; ++step) {
        if (step == 1) {
            guide->runGuide(kTestGuide, 1);
        } else if (step == 3) {
            advance(10.0f); // the timer
        }
        advance(0.0f);
        advance(1.0f, 25);
        EXPECT_EQ(guide->getSubStep(), step == 1 ? 1 : step) << step;
        EXPECT_EQ(atGuideZ(), 1) << step;
        if (step == 1) {
            guide->nextStep(); // the button
        }
    }
    // A sub-step the builder does not handle ends the guide at once.
    guide->nextStep();
    EXPECT_EQ(atGuideZ(), 0);
    EXPECT_FALSE(guide->getRunning());
    EXPECT_TRUE(logged("guide 900 ends at step 4"));
}

TEST_F(GuideManageTest, TheEndOfGuideOneLeavesItsSignal)
{
    // The reset has to come before setRunning, since it would clear the flag again. What remains
    // is a running guide with id -1 that no longer marks the player as guided.
    guide->setBuilder(1, [this] {
        guide->resetGuide();
        guide->setRunning(true);
        return true;
    });
    guide->startNormalGuide(1);
    EXPECT_TRUE(guide->getRunning());
    EXPECT_EQ(guide->getGuideId(), -1);
    EXPECT_FALSE(player->getIsYinDao());
    guide->setBuilder(1, nullptr);
    // The running flag lets this call through, unlike the idle guide in the first test. The
    // sub-step goes from 0 to 1, no builder is found for id -1, and the guide ends.
    guide->nextStep();
    EXPECT_FALSE(guide->getRunning()) << "(-1, 1) has no builder";
}

TEST_F(GuideManageTest, AMissingTextIsEmpty)
{
    // A text that is found shows that the table is loaded, so the two empty results come from the
    // missing row and the missing column.
    EXPECT_EQ(GuideManage::guideText(1, 1, "word1"), "第一位客人");
    EXPECT_EQ(GuideManage::guideText(77, 77, "word"), "");
    EXPECT_EQ(GuideManage::guideText(1, 1, "nosuchcolumn"), "");
}

} // namespace
