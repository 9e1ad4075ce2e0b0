/*
 * Checks how a node with a second, protected list of children treats the two lists: the order in
 * which they are drawn, entered and left, which lookups and removals reach them, and how opacity,
 * colour and position pass down. Order is tested through one shared log, into which the recording
 * nodes write names or events as they happen; the whole list is then compared, so an extra or
 * missing entry fails as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/ProtectedNode.h"
#include "tests/support/SceneFixture.h"

using engine::Node;
using engine::ProtectedNode;
using testsupport::RecordingNode;

namespace {

// A protected node that records its own draw and life cycle like RecordingNode.
class RecordingProtectedNode : public ProtectedNode {
public:
    // Keeps just the pointer, so the log must outlive the node.
    explicit RecordingProtectedNode(std::vector<std::string>* log)
        : _log(log)
    {
    }

    // Ignores the renderer, which lets the tests visit with a null one. Only draws are logged
    // here, so the widget itself does not show up in the enter and exit lists.
    void draw(engine::Renderer* /*renderer*/, const engine::Mat4& /*transform*/, uint32_t /*flags*/) override
    {
        _log->push_back(getName());
    }

private:
    std::vector<std::string>* _log;
};

class ProtectedNodeTest : public testsupport::SceneFixture {
protected:
    RecordingProtectedNode* makeWidget(const std::string& name)
    {
        auto* widget = new RecordingProtectedNode(&log);
        widget->setName(name);
        // The release pool takes over the first reference, so tests must not release the widget
        // themselves.
        widget->autorelease();
        return widget;
    }

    std::vector<std::string> log;
};

TEST_F(ProtectedNodeTest, ProtectedChildrenInterleaveByZ)
{
    RecordingProtectedNode* node = makeWidget("N");
    node->addChild(RecordingNode::create("c0", &log), 0);
    node->addChild(RecordingNode::create("c-1", &log), -1);
    node->addProtectedChild(RecordingNode::create("p0", &log), 0);
    node->addProtectedChild(RecordingNode::create("p-1", &log), -1);

    node->visit(nullptr, engine::Mat4::IDENTITY, 0);
    // Children below zero are drawn before the node and the rest after it. At equal z the ordinary
    // child goes first below zero, but the protected one goes first at zero.
    EXPECT_EQ(log, (std::vector<std::string>{"c-1", "p-1", "N", "p0", "c0"}));

    // A widget's label at z 0 draws before a user child at z 0.
    log.clear();
    RecordingProtectedNode* widget = makeWidget("widget");
    widget->addChild(RecordingNode::create("user", &log));
    widget->addProtectedChild(RecordingNode::create("label", &log));
    widget->visit(nullptr, engine::Mat4::IDENTITY, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"widget", "label", "user"}));
}

TEST_F(ProtectedNodeTest, LookupsAndRemovalsOfOrdinaryChildrenNeverSeeProtectedOnes)
{
    ProtectedNode* node = ProtectedNode::create();
    Node* renderer = Node::create();
    renderer->setName("renderer");
    node->addProtectedChild(renderer, 0, 3);
    EXPECT_EQ(node->getChildByTag(3), nullptr);
    EXPECT_EQ(node->getChildByName("renderer"), nullptr);
    // The callback accepts whatever it is given, so false means that the search found nothing.
    EXPECT_FALSE(node->enumerateChildren("//renderer", [](Node*) { return true; }));
    EXPECT_EQ(node->getProtectedChildByTag(3), renderer);
    EXPECT_EQ(renderer->getParent(), node);

    node->removeAllChildren();
    EXPECT_EQ(node->getProtectedChildren().size(), 1u);
    node->removeProtectedChildByTag(3);
    EXPECT_TRUE(node->getProtectedChildren().empty());
    EXPECT_EQ(renderer->getParent(), nullptr);
}

TEST_F(ProtectedNodeTest, ExitRunsOrdinaryChildrenFirst)
{
    engine::Scene* scene = runScene();
    RecordingProtectedNode* widget = makeWidget("widget");
    widget->addChild(RecordingNode::create("child", &log));
    widget->addProtectedChild(RecordingNode::create("renderer", &log));
    // The scene is already running, so adding the widget enters its children at once.
    scene->addChild(widget);
    EXPECT_EQ(log, (std::vector<std::string>{"child.enter", "renderer.enter", "child.finish", "renderer.finish"}));

    log.clear();
    // Leaving takes three rounds, exit start, exit and cleanup; each covers both lists before the
    // next begins.
    widget->removeFromParent();
    EXPECT_EQ(log,
        (std::vector<std::string>{"child.exitStart", "renderer.exitStart", "child.exit", "renderer.exit",
            "child.cleanup", "renderer.cleanup"}));
}

TEST_F(ProtectedNodeTest, VisitedProtectedSiblingsTie)
{
    Node* parent = Node::create();
    ProtectedNode* first = ProtectedNode::create();
    ProtectedNode* second = ProtectedNode::create();
    Node* plain = Node::create();
    parent->addChild(plain);
    parent->addChild(first);
    parent->addChild(second);
    parent->visit(nullptr, engine::Mat4::IDENTITY, 0);
    // Visiting resets the order of arrival of a protected node to 0, while the plain node keeps
    // its positive number.
    EXPECT_EQ(first->getOrderOfArrival(), 0);
    EXPECT_EQ(second->getOrderOfArrival(), 0);
    EXPECT_GT(plain->getOrderOfArrival(), 0);

    // At the next sort the visited widgets come before the plain sibling, in their order.
    parent->reorderChild(plain, 0);
    // All three share z 0, so the order of arrival decides: 0 comes before the plain node's
    // number, and the two that tie must keep their places.
    parent->sortAllChildren();
    EXPECT_EQ(parent->getChildren().at(0), first);
    EXPECT_EQ(parent->getChildren().at(1), second);
    EXPECT_EQ(parent->getChildren().at(2), plain);
}

TEST_F(ProtectedNodeTest, CascadeReachesProtectedChildren)
{
    ProtectedNode* widget = ProtectedNode::create();
    Node* renderer = Node::create();
    Node* child = Node::create();
    renderer->setOpacity(200);
    widget->addProtectedChild(renderer);
    widget->addChild(child);
    widget->setCascadeOpacityEnabled(true);
    widget->setCascadeColorEnabled(true);
    widget->setOpacity(51);
    widget->setColor(engine::Color3B(0, 255, 0));
    EXPECT_EQ(renderer->getDisplayedOpacity(), 40); // 200 x 51 / 255
    EXPECT_EQ(child->getDisplayedOpacity(), 51);
    EXPECT_EQ(renderer->getDisplayedColor(), engine::Color3B(0, 255, 0));

    widget->setCascadeOpacityEnabled(false);
    widget->setCascadeColorEnabled(false);
    // Switching the cascade off must bring back each child's own values, not leave the last mixed
    // ones.
    EXPECT_EQ(renderer->getDisplayedOpacity(), 200);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(renderer->getDisplayedColor(), engine::Color3B::WHITE);
}

TEST_F(ProtectedNodeTest, ProtectedChildrenMoveWithTheNode)
{
    ProtectedNode* widget = ProtectedNode::create();
    widget->setPosition(engine::Vec2(30.0f, 40.0f));
    Node* renderer = Node::create();
    widget->addProtectedChild(renderer, 0);
    widget->visit(nullptr, engine::Mat4::IDENTITY, 0);
    // Element 12 of the column-major matrix is the x translation.
    EXPECT_EQ(renderer->getModelViewTransform().m[12], 30.0f);
    EXPECT_EQ(renderer->convertToWorldSpace(engine::Vec2::ZERO), engine::Vec2(30.0f, 40.0f));
    const auto modelView = engine::Director::MatrixStackType::MATRIX_STACK_MODELVIEW;
    // A depth of 1 shows that the visit popped each matrix it pushed.
    EXPECT_EQ(director->getMatrixStackDepth(modelView), 1u);
}

} // namespace
