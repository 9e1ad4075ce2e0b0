#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/MoveBy.h"
#include "engine/scene/RepeatForever.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Layout.h"
#include "game/core/PaidButton.h"
#include "tests/render/game/core/GameRenderTest.h"

namespace {

using engine::ui::Widget;
using Phase = engine::EventTouch::Phase;

constexpr float kFrame = 1.0f / 60.0f;

// A modal panel over the whole window with a paid button in its middle; every touch that
// reaches either is written down.
class PaidButtonTest : public gametest::GameRenderTest {
protected:
    void SetUp() override
    {
        GameRenderTest::SetUp();
        panel = engine::ui::Layout::create();
        panel->setContentSize(engine::Size(850.0f, 510.0f));
        panel->setTouchEnabled(true);
        panel->addTouchEventListener([this](engine::Ref*, Widget::TouchEventType type) {
            if (type == Widget::TouchEventType::BEGAN) {
                seen.push_back("panel");
            }
        });
        button = engine::ui::Button::create();
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(engine::Size(120.0f, 50.0f));
        button->setPosition(engine::Vec2(425.0f, 255.0f));
        button->setTouchEnabled(true);
        button->addTouchEventListener([this](engine::Ref*, Widget::TouchEventType type) {
            if (type == Widget::TouchEventType::ENDED) {
                seen.push_back("paid");
            }
        });
        panel->addChild(button);
        scene->addChild(panel);
        PaidButton::guard(button);
    }

    void play(float seconds) { advance(kFrame, static_cast<int>(seconds * 60.0f + 0.5f)); }
    // A tap on the button's centre; what it reached.
    std::string tap()
    {
        seen.clear();
        touch(Phase::BEGAN, 425.0f, 255.0f);
        touch(Phase::ENDED, 425.0f, 255.0f);
        return seen.empty() ? "nothing" : seen.front();
    }

    engine::ui::Layout* panel = nullptr;
    engine::ui::Button* button = nullptr;
    std::vector<std::string> seen;
};

// In its first 0.6 s on screen the button refuses a tap, which goes on to the panel
// below; then it takes taps.
TEST_F(PaidButtonTest, APaidButtonTakesNoTapInItsFirstMomentsOnScreen)
{
    EXPECT_EQ(tap(), "panel") << "just shown";
    play(PaidButton::kWaitSeconds - 2.0f * kFrame);
    EXPECT_EQ(tap(), "panel") << "still within its first 0.6 s";
    EXPECT_STREQ(button->touchGateRefusal(), "a paid button takes no tap in its first 0.6 s on screen");
    play(2.0f * kFrame);
    EXPECT_EQ(tap(), "paid");
    EXPECT_EQ(button->touchGateRefusal(), nullptr);
}

// A frame counts at most 1/30 s: a stalled frame (0.7 s, say) is one frame the player saw,
// so the button still waits for frames drawn after it.
TEST_F(PaidButtonTest, ALongFrameCountsAsOneFrameDrawn)
{
    struct Step {
        float seconds;
        int frames;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* reached;
    };
    const Case cases[] = {
        {"one 0.7 s frame", {{0.7f, 1}}, "panel"},
        {"one 0.7 s frame, then 0.5 s", {{0.7f, 1}, {kFrame, 30}}, "panel"},
        {"one 0.7 s frame, then 0.55 s", {{0.7f, 1}, {kFrame, 34}}, "paid"},
        {"17 frames of 0.1 s", {{0.1f, 17}}, "panel"},
        {"18 frames of 0.1 s", {{0.1f, 18}}, "paid"},
        {"36 frames of 1/60 s", {{kFrame, 36}}, "paid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button->setVisible(false);
        play(kFrame);
        button->setVisible(true);
        for (const Step& step : c.steps) {
            advance(step.seconds, step.frames);
        }
        EXPECT_EQ(tap(), c.reached);
    }
}

// The wait counts time on screen without a break: hiding the button or anything it
// stands on, or taking it out of the scene, starts it again.
TEST_F(PaidButtonTest, HiddenOrTakenAwayTheButtonWaitsAgain)
{
    enum Way { kButtonHidden, kPanelHidden, kOutOfTheScene };
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = {
        {"the button hidden", kButtonHidden}, {"its panel hidden", kPanelHidden}, {"out of the scene", kOutOfTheScene}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(1.0f);
        ASSERT_EQ(tap(), "paid");
        switch (c.way) {
        case kButtonHidden:
            button->setVisible(false);
            break;
        case kPanelHidden:
            panel->setVisible(false);
            break;
        case kOutOfTheScene:
            panel->retain();
            panel->removeFromParent();
            break;
        }
        play(1.0f);
        switch (c.way) {
        case kButtonHidden:
            button->setVisible(true);
            break;
        case kPanelHidden:
            panel->setVisible(true);
            break;
        case kOutOfTheScene:
            scene->addChild(panel);
            panel->release();
            break;
        }
        play(0.3f);
        EXPECT_EQ(tap(), "panel") << "back on screen for 0.3 s";
        play(0.35f);
        EXPECT_EQ(tap(), "paid");
    }
}

// An entrance (an action tagged as one) on the button or on a node it stands on holds
// its taps however long it runs; other actions, such as a pulse, do not.
TEST_F(PaidButtonTest, AnEntranceHoldsTheTapsAPulseDoesNot)
{
    play(1.0f);
    panel->runAction(PaidButton::entrance(engine::MoveBy::create(1.0f, engine::Vec2(0.0f, 0.0f))));
    play(0.5f);
    EXPECT_EQ(tap(), "panel");
    EXPECT_STREQ(button->touchGateRefusal(), "a paid button takes no tap while it comes in");
    play(0.6f);
    EXPECT_EQ(tap(), "paid") << "the entrance is over";

    button->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0.3f, 1.1f), engine::ScaleTo::create(0.3f, 1.0f), nullptr)));
    play(0.1f);
    EXPECT_EQ(tap(), "paid") << "a pulse is no entrance";
}

// enter() shows the button growing in; it waits its 0.6 s from there. Guarding twice
// gives one clock; a clone has no wait of its own.
TEST_F(PaidButtonTest, EnterShowsTheButtonGrowingInAndItWaits)
{
    button->setVisible(false);
    play(1.0f);
    PaidButton::enter(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_FLOAT_EQ(button->getScale(), 0.1f);
    play(PaidButton::kEntranceSeconds + kFrame);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    EXPECT_EQ(tap(), "panel") << "grown in, but not yet 0.6 s on screen";
    play(PaidButton::kWaitSeconds - PaidButton::kEntranceSeconds);
    EXPECT_EQ(tap(), "paid");

    PaidButton::guard(button);
    int clocks = 0;
    for (const engine::Node* child : button->getChildren()) {
        clocks += child->getName() == PaidButton::kName ? 1 : 0;
    }
    EXPECT_EQ(clocks, 1);
    Widget* copy = button->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->hasTouchGate());
    EXPECT_EQ(copy->getChildByName(PaidButton::kName), nullptr);
    EXPECT_EQ(copy->touchGateRefusal(), nullptr);
}

} // namespace
