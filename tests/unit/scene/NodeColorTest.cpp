#include <gtest/gtest.h>

#include "engine/core/Color3B.h"
#include "tests/support/SceneFixture.h"

using engine::Color3B;
using engine::Node;

namespace {

class NodeColorTest : public testsupport::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        panel = Node::create();
        child = Node::create();
        grandChild = Node::create();
        panel->addChild(child);
        child->addChild(grandChild);
    }

    Node* panel = nullptr;
    Node* child = nullptr;
    Node* grandChild = nullptr;
};

// A node counting the refreshes of its drawing colours.
class CountingNode : public Node {
public:
    int colorUpdates = 0;

protected:
    void updateColor() override { ++colorUpdates; }
};

TEST_F(NodeColorTest, CascadedOpacityMultipliesAndTruncates)
{
    panel->setCascadeOpacityEnabled(true);
    panel->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getOpacity(), 255);

    // 100 x 128 / 255 = 50.19
    child->setOpacity(100);
    EXPECT_EQ(child->getDisplayedOpacity(), 50);

    // The child does not cascade: its own child keeps its values.
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 255);
}

TEST_F(NodeColorTest, SwitchingOpacityCascadeOffRestoresRealValues)
{
    Node* outer = Node::create();
    outer->setCascadeOpacityEnabled(true);
    outer->addChild(panel);
    outer->setOpacity(200);
    panel->setOpacity(100);
    panel->setCascadeOpacityEnabled(true);
    ASSERT_EQ(panel->getDisplayedOpacity(), 78); // 100 x 200 / 255
    child->setOpacity(50);
    ASSERT_EQ(child->getDisplayedOpacity(), 15); // 50 x 78 / 255

    panel->setCascadeOpacityEnabled(false);
    // Its own displayed value becomes its real one although its parent cascades.
    EXPECT_EQ(panel->getDisplayedOpacity(), 100);
    EXPECT_EQ(child->getDisplayedOpacity(), 50);
}

TEST_F(NodeColorTest, SwitchingColorCascadeOffKeepsThePanelsOwnColor)
{
    Node* outer = Node::create();
    outer->setCascadeColorEnabled(true);
    outer->addChild(panel);
    outer->setColor(Color3B(128, 255, 0));
    panel->setColor(Color3B(255, 100, 255));
    panel->setCascadeColorEnabled(true);
    const Color3B expected(128, 100, 0);
    ASSERT_EQ(panel->getDisplayedColor(), expected);
    ASSERT_EQ(child->getDisplayedColor(), expected);

    panel->setCascadeColorEnabled(false);
    EXPECT_EQ(panel->getDisplayedColor(), expected);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
}

TEST_F(NodeColorTest, AddingAChildToACascadingNodeTintsIt)
{
    panel->setCascadeColorEnabled(true);
    panel->setCascadeOpacityEnabled(true);
    panel->setColor(Color3B(255, 0, 128));
    panel->setOpacity(51);
    auto* late = new CountingNode();
    late->autorelease();
    panel->addChild(late);
    EXPECT_EQ(late->getDisplayedColor(), Color3B(255, 0, 128));
    EXPECT_EQ(late->getDisplayedOpacity(), 51);
    EXPECT_GE(late->colorUpdates, 2);

    // Unchanged switches do nothing.
    const int updates = late->colorUpdates;
    panel->setCascadeColorEnabled(true);
    EXPECT_EQ(late->colorUpdates, updates);
}

} // namespace
