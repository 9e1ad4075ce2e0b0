#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/widgets/Button.h"
#include "engine/widgets/ScrollView.h"
#include "game/core/MenuLayer.h"
#include "game/core/PaidButton.h"
#include "game/core/ReturnGate.h"
#include "game/core/RootLayer.h"
#include "tests/render/game/core/GameRenderTest.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const std::string kRefused = "a screen takes no tap in its first 0.35 s back on top";

engine::ui::Button* touchedButton()
{
    engine::ui::Button* button = engine::ui::Button::create();
    button->setTouchEnabled(true);
    return button;
}

// A screen of the root layer (the main menu, say) with a button, a scroll view and a paid
// button, its return gate attached; others open over it.
class ReturnGateTest : public gametest::GameRenderTest {
protected:
    void SetUp() override
    {
        GameRenderTest::SetUp();
        root = engine::Node::create();
        scene->addChild(root);
        screen = MenuLayer::create();
        root->addChild(screen, 1);
        button = touchedButton();
        screen->addChild(button);
        scroll = engine::ui::ScrollView::create();
        scroll->setTouchEnabled(true);
        screen->addChild(scroll);
        paid = touchedButton();
        screen->addChild(paid);
        PaidButton::guard(paid);
        gate = ReturnGate::attach(screen);
        ASSERT_NE(gate, nullptr);
        ASSERT_EQ(ReturnGate::attach(screen), gate) << "one gate a screen";
    }

    void play(float seconds) { advance(kFrame, static_cast<int>(seconds * 60.0f + 0.5f)); }
    static std::string refusal(const engine::ui::Widget* widget)
    {
        const char* why = widget->touchGateRefusal();
        return why != nullptr ? why : "";
    }

public: // the cases' set-ups reach them
    engine::Node* root = nullptr;
    MenuLayer* screen = nullptr;
    engine::ui::Button* button = nullptr;
    engine::ui::ScrollView* scroll = nullptr;
    engine::ui::Button* paid = nullptr;
    ReturnGate* gate = nullptr;
};

// Back on top, the screen refuses taps for 0.35 s; while a screen above covers it, that
// screen takes the touches and the gate refuses nothing.
TEST_F(ReturnGateTest, AScreenBackOnTopWaitsBeforeItTakesTaps)
{
    advance(kFrame);
    EXPECT_EQ(refusal(button), kRefused) << "just shown";
    play(0.3f);
    EXPECT_EQ(refusal(button), kRefused);
    play(0.06f);
    EXPECT_EQ(refusal(button), "");

    MenuLayer* above = MenuLayer::create();
    root->addChild(above, 2);
    advance(kFrame);
    EXPECT_TRUE(gate->covered());
    EXPECT_EQ(refusal(button), "") << "a covered screen leaves its touches to the screen above";
    play(1.0f);
    above->removeFromParent();
    advance(kFrame);
    EXPECT_FALSE(gate->covered());
    EXPECT_EQ(refusal(button), kRefused) << "back on top";
    play(0.36f);
    EXPECT_EQ(refusal(button), "");
}

// A screen taken off the scene and put back (the menu, after a trip to the start screen)
// waits again, however long it had been on top before.
TEST_F(ReturnGateTest, AScreenPutBackOnTheSceneWaitsAgain)
{
    play(0.5f);
    ASSERT_EQ(refusal(button), "");
    screen->retain();
    screen->removeFromParent();
    advance(kFrame);
    root->addChild(screen, 1);
    screen->release();
    advance(kFrame);
    EXPECT_EQ(refusal(button), kRefused);
    play(0.36f);
    EXPECT_EQ(refusal(button), "");
}

// What covers the screen: a visible screen above it in the root layer, a pop-up of its
// own, or its being off screen; a screen below, a hidden one, the guide's dialogue or a
// node that is no screen does not.
TEST_F(ReturnGateTest, OnlyAVisibleScreenAboveOrItsOwnPopUpOrBeingHiddenCovers)
{
    struct Case {
        const char* name;
        std::function<std::function<void()>(ReturnGateTest&)> cover; // returns the undo
        bool covers;
    };
    const auto sibling = [](int z, bool visible, const char* name) {
        return [=](ReturnGateTest& t) -> std::function<void()> {
            MenuLayer* other = MenuLayer::create();
            other->setVisible(visible);
            if (name != nullptr) {
                other->setName(name);
            }
            t.root->addChild(other, z);
            return [other] { other->removeFromParent(); };
        };
    };
    const Case cases[] = {
        {"a screen above", sibling(2, true, nullptr), true},
        {"a screen below", sibling(0, true, nullptr), false},
        {"a hidden screen above", sibling(2, false, nullptr), false},
        {"the guide's dialogue above", sibling(2, true, RootLayer::kYinDaoName), false},
        {"a node above that is no screen",
            [](ReturnGateTest& t) -> std::function<void()> {
                engine::Node* node = engine::Node::create();
                t.root->addChild(node, 2);
                return [node] { node->removeFromParent(); };
            },
            false},
        {"a pop-up of its own",
            [](ReturnGateTest& t) -> std::function<void()> {
                MenuLayer* popUp = MenuLayer::create();
                t.screen->addChild(popUp, 5);
                return [popUp] { popUp->removeFromParent(); };
            },
            true},
        {"the screen hidden (a level runs)",
            [](ReturnGateTest& t) -> std::function<void()> {
                t.screen->setVisible(false);
                return [&t] { t.screen->setVisible(true); };
            },
            true},
    };
    play(0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(refusal(button), "");
        const std::function<void()> undo = c.cover(*this);
        advance(kFrame);
        EXPECT_EQ(gate->covered(), c.covers);
        undo();
        advance(kFrame);
        EXPECT_EQ(refusal(button), c.covers ? kRefused : "") << "a screen that was covered waits again";
        play(0.5f);
    }
}

// The gate reaches widgets added while the screen was away; scroll views (a drag on the
// map) and widgets with a gate of their own (a paid button's longer wait) keep theirs.
TEST_F(ReturnGateTest, WidgetsAddedMeanwhileAreGatedScrollsAndPaidButtonsKeepTheirOwn)
{
    play(0.5f);
    MenuLayer* above = MenuLayer::create();
    root->addChild(above, 2);
    advance(kFrame);
    engine::ui::Button* added = touchedButton();
    screen->addChild(added);
    advance(kFrame);
    above->removeFromParent();
    advance(kFrame);
    EXPECT_EQ(refusal(added), kRefused);
    EXPECT_EQ(refusal(scroll), "") << "a scroll view is never gated";

    // A paid button shown anew waits its own 0.6 s, past the screen's 0.35 s.
    paid->setVisible(false);
    advance(kFrame);
    paid->setVisible(true);
    play(0.45f);
    EXPECT_EQ(refusal(added), "");
    EXPECT_EQ(refusal(paid), "a paid button takes no tap in its first 0.6 s on screen");
}

} // namespace
