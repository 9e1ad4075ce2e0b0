/*
 * Checks how the colour and opacity a node displays follow from its own values and those its
 * parent displays. Each channel is the product of the two divided by 255, but only where the
 * parent has the matching cascade switch on. The tests build on a tree of panel, child and
 * grandchild, put further parents above or children below it, and watch when values are
 * recalculated: on a setter, a switch or an added child.
 */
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
    // The cascade changes what is displayed, 255 x 128 / 255 = 128, and leaves the child's own
    // value at 255.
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
    // The child is multiplied by the 78 the panel displays, not by the panel's own 100, which
    // would give 19.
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
    // Per channel: 255 x 128 / 255 = 128, 100 x 255 / 255 = 100 and 255 x 0 / 255 = 0. The child
    // is white, so it shows the panel's displayed colour unchanged.
    const Color3B expected(128, 100, 0);
    ASSERT_EQ(panel->getDisplayedColor(), expected);
    ASSERT_EQ(child->getDisplayedColor(), expected);

    panel->setCascadeColorEnabled(false);
    // Unlike with opacity, the panel's displayed colour keeps the outer tint; only the child goes
    // back to its own white.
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
    // The new child takes both the colour and the opacity, which means at least two refreshes; a
    // further one would be allowed.
    EXPECT_GE(late->colorUpdates, 2);

    // Unchanged switches do nothing.
    const int updates = late->colorUpdates;
    panel->setCascadeColorEnabled(true);
    EXPECT_EQ(late->colorUpdates, updates);
}

TEST_F(NodeColorTest, AddingAChildLeavesItsSiblingsAloneWhileTheParentIsInStep)
{
    panel->setCascadeColorEnabled(true);
    panel->setCascadeOpacityEnabled(true);
    panel->setColor(Color3B(128, 64, 255));
    panel->setOpacity(128);
    auto* first = new CountingNode();
    first->autorelease();
    panel->addChild(first);
    const int updates = first->colorUpdates;
    for (int i = 0; i < 10; ++i) {
        auto* sibling = new CountingNode();
        sibling->autorelease();
        sibling->setColor(Color3B(255, 255, 0));
        panel->addChild(sibling);
        // Yellow under the panel's tint: 255 x 128 / 255 = 128, 255 x 64 / 255 = 64 and 0 stays 0.
        EXPECT_EQ(sibling->getDisplayedColor(), Color3B(128, 64, 0));
        EXPECT_EQ(sibling->getDisplayedOpacity(), 128);
    }
    // If an added child made the panel update all its children, this count would have grown with
    // each of the ten siblings.
    EXPECT_EQ(first->colorUpdates, updates);
    EXPECT_EQ(first->getDisplayedColor(), Color3B(128, 64, 255));
}

TEST_F(NodeColorTest, AParentBehindItsOwnParentCatchesUpWhenAChildIsAdded)
{
    // Taken from a tinting parent to one that does not tint, the panel keeps the tint
    // until something updates it; a new child does, for the panel and all its children.
    Node* tinting = Node::create();
    tinting->setCascadeColorEnabled(true);
    tinting->setCascadeOpacityEnabled(true);
    tinting->setColor(Color3B(100, 100, 100));
    tinting->setOpacity(100);
    panel->setCascadeColorEnabled(true);
    panel->setCascadeOpacityEnabled(true);
    tinting->addChild(panel);
    ASSERT_EQ(panel->getDisplayedColor(), Color3B(100, 100, 100));
    ASSERT_EQ(child->getDisplayedOpacity(), 100);
    // Keeps a reference to the panel while it has no parent; release() below gives it back once
    // the new parent holds it.
    panel->retain();
    panel->removeFromParent();
    Node* plain = Node::create();
    plain->addChild(panel);
    panel->release();
    ASSERT_EQ(panel->getDisplayedColor(), Color3B(100, 100, 100));

    Node* late = Node::create();
    panel->addChild(late);
    EXPECT_EQ(panel->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(panel->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(late->getDisplayedColor(), Color3B::WHITE);
}

} // namespace
