/*
 * Checks that GameTools::setZheZhao(parent, false) covers a parent with one touch-swallowing node
 * tagged 2111, and that passing true takes it away so touches reach the button below again.
 */
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "game/core/GameTools.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/widgets/WidgetFixture.h"

namespace {

using widgettest::Phase;

class TouchBlockerTest : public widgettest::WidgetFixture {};

TEST_F(TouchBlockerTest, TheBlockerSwallowsEveryTouchUntilRemoved)
{
    record(addWidget(scene, 100.0f, 100.0f, 80.0f, 40.0f, "Button_a"));
    engine::Node* screen = engine::Node::create();
    // Z-order 5 lifts the screen above the button, so its blocker gets the touches first.
    scene->addChild(screen, 5);
    GameTools::setZheZhao(screen, false);
    // The repeated call must not stack a second blocker, hence the child count of 1.
    GameTools::setZheZhao(screen, false);
    ASSERT_EQ(screen->getChildrenCount(), 1u);
    engine::Node* blocker = screen->getChildByTag(2111);
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(blocker->getLocalZOrder(), 2111);
    EXPECT_EQ(blocker->getPosition(), engine::Vec2::ZERO);
    EXPECT_EQ(blocker->getContentSize().width, 850.0f);
    EXPECT_EQ(blocker->getContentSize().height, 510.0f);

    tap(100.0f, 100.0f);
    // A corner point, just inside the 850 by 510 area.
    tap(1.0f, 509.0f);
    EXPECT_TRUE(events.empty());

    GameTools::setZheZhao(screen, true);
    EXPECT_EQ(screen->getChildByTag(2111), nullptr);
    tap(100.0f, 100.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"Button_a:BEGAN", "Button_a:ENDED"}));
    // Removing again changes nothing.
    GameTools::setZheZhao(screen, true);

    testsupport::LogCapture log;
    GameTools::setZheZhao(nullptr, false);
    EXPECT_TRUE(log.contains("touch blocker: no parent given"));
}

} // namespace
