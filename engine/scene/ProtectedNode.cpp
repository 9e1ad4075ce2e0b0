/*
 * Keeps a second list of children beside the ordinary ones and hands the node's life-cycle, colour
 * and drawing calls on to it. Adding a child links it to this node and brings it up to the node's
 * running state; removing one runs its exit steps before the parent link is cut. Adding and
 * reordering only mark the list as dirty, and the next visit sorts it before anything is drawn.
 * The life-cycle walks go over a copy of the list, so a callback can add or remove children
 * meanwhile.
 */
#include "engine/scene/ProtectedNode.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/MatrixStackScope.h"

namespace engine {

namespace {

constexpr size_t kProtectedChildrenReserve = 4;

} // namespace

ProtectedNode* ProtectedNode::create()
{
    return createAutoreleased<ProtectedNode>();
}

ProtectedNode::ProtectedNode() = default;

ProtectedNode::~ProtectedNode()
{
    // A child still held elsewhere can outlive this node, so its link to the parent is cleared
    // first.
    for (Node* child : _protectedChildren) {
        child->setParent(nullptr);
    }
}

void ProtectedNode::addProtectedChild(Node* child)
{
    // The null checks are needed here because z order and tag are read from the child before the
    // last overload can reject it.
    addProtectedChild(child, child != nullptr ? child->getLocalZOrder() : 0, child != nullptr ? child->getTag() : 0);
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder)
{
    addProtectedChild(child, localZOrder, child != nullptr ? child->getTag() : 0);
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag)
{
    if (child == nullptr) {
        log("ProtectedNode::addProtectedChild: null child; ignored");
        return;
    }
    // A child belongs to one parent at a time and must be detached before it is added here. Adding
    // the node to itself would make a cycle in the tree.
    if (child->getParent() != nullptr || child == this) {
        log("ProtectedNode::addProtectedChild: child (tag %d) already has a parent; ignored", child->getTag());
        return;
    }
    if (_protectedChildren.empty()) {
        _protectedChildren.reserve(kProtectedChildrenReserve);
    }
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    child->storeLocalZOrder(localZOrder);
    child->setTag(tag);
    child->setParent(this);
    // A fresh arrival number puts the child after earlier ones of the same z.
    child->setOrderOfArrival(nextOrderOfArrival());

    // The child missed the enter calls of a node that is already running, so it gets them now.
    // While the transition is still going on, the second call is left to
    // onEnterTransitionDidFinish, which reaches the child through the list.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) {
            child->onEnterTransitionDidFinish();
        }
    }
    cascadeToNewChild(child);
}

Node* ProtectedNode::getProtectedChildByTag(int tag)
{
    for (Node* child : _protectedChildren) {
        if (child->getTag() == tag) {
            return child;
        }
    }
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup)
{
    // A node that is not in this list is left alone; detaching it would cut its link to some other
    // parent.
    if (_protectedChildren.empty() || child == nullptr || !_protectedChildren.contains(child)) {
        return;
    }
    detachProtectedChild(child, cleanup);
}

void ProtectedNode::detachProtectedChild(Node* child, bool doCleanup)
{
    // The extra reference keeps the child alive through its own callbacks and the erase, until the
    // release at the end.
    child->retain();
    // Also a running child of a node in the middle of its own exit.
    if (_running || child->isRunning()) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
    _protectedChildren.eraseObject(child);
    child->release();
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup)
{
    // When several children share the tag, only the first in the list's current order is removed.
    Node* child = getProtectedChildByTag(tag);
    if (child != nullptr) {
        removeProtectedChild(child, cleanup);
    }
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup)
{
    // The exit and cleanup callbacks may change the list, so the loop runs over a copy and passes
    // over children that a callback has already detached.
    const Vector<Node*> children = _protectedChildren;
    for (Node* child : children) {
        if (child->getParent() != this) {
            continue;
        }
        if (_running || child->isRunning()) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) {
            child->cleanup();
        }
        // Clearing the parent marks the child as removed; the list itself is brought up to date
        // once, after the loop.
        child->setParent(nullptr);
    }
    keepChildrenOf(_protectedChildren, this);
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder)
{
    if (child == nullptr) {
        return;
    }
    // The child must already be in the protected list, as nothing is inserted here. Its new
    // arrival number places it after the others of equal z, even if its z is unchanged.
    _reorderProtectedChildDirty = true;
    child->setOrderOfArrival(nextOrderOfArrival());
    child->storeLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren()
{
    // visit calls this on each pass, so an unchanged list costs just this test.
    if (!_reorderProtectedChildDirty) {
        return;
    }
    sortByDrawOrder(_protectedChildren);
    _reorderProtectedChildDirty = false;
}

// Life cycle: the node first, then its protected children.

void ProtectedNode::onEnter()
{
    Node::onEnter();
    const Vector<Node*> children = _protectedChildren;
    for (Node* child : children) {
        // A child detached by an earlier sibling's callback is skipped. One added during the walk
        // is not in the copy; addProtectedChild enters it if the node is already running.
        if (child->getParent() == this) {
            child->onEnter();
        }
    }
}

void ProtectedNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    const Vector<Node*> children = _protectedChildren;
    for (Node* child : children) {
        if (child->getParent() == this) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void ProtectedNode::onExit()
{
    Node::onExit();
    const Vector<Node*> children = _protectedChildren;
    for (Node* child : children) {
        if (child->getParent() == this) {
            child->onExit();
        }
    }
}

void ProtectedNode::onExitTransitionDidStart()
{
    Node::onExitTransitionDidStart();
    const Vector<Node*> children = _protectedChildren;
    for (Node* child : children) {
        if (child->getParent() == this) {
            child->onExitTransitionDidStart();
        }
    }
}

void ProtectedNode::cleanup()
{
    Node::cleanup();
    const Vector<Node*> children = _protectedChildren;
    for (Node* child : children) {
        if (child->getParent() == this) {
            child->cleanup();
        }
    }
}

// Drawing: negative-z children, negative-z protected children, the node, the other
// protected children, the other children.

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A hidden node also hides both child lists, and leaves sorting and its arrival order
    // untouched.
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const ModelViewScope modelView(_modelViewTransform);

    // Both lists must be sorted before the split at zero, since each is drawn in two parts with
    // the node between them. With protected z values -2, -1, 0 and 3, the first two are drawn
    // before the node and the last two after it.
    sortAllChildren();
    sortAllProtectedChildren();
    const size_t restOfChildren = visitBelowZero(_children, renderer, flags);
    const size_t restOfProtected = visitBelowZero(_protectedChildren, renderer, flags);
    draw(renderer, _modelViewTransform, flags);
    visitFrom(_protectedChildren, restOfProtected, renderer, flags);
    visitFrom(_children, restOfChildren, renderer, flags);

    // At the parent's next sort this node goes before its equal-z siblings and ties
    // with the other visited protected nodes.
    setOrderOfArrival(0);
}

// Colour: what the node does, then the same for the protected children.

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // The node's own value has to be updated first, because the loop passes _displayedOpacity on.
    Node::updateDisplayedOpacity(parentOpacity);
    if (_cascadeOpacityEnabled) {
        for (size_t i = 0; i < _protectedChildren.size(); ++i) {
            _protectedChildren.at(i)->updateDisplayedOpacity(_displayedOpacity);
        }
    }
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor)
{
    Node::updateDisplayedColor(parentColor);
    if (_cascadeColorEnabled) {
        for (size_t i = 0; i < _protectedChildren.size(); ++i) {
            _protectedChildren.at(i)->updateDisplayedColor(_displayedColor);
        }
    }
}

void ProtectedNode::disableCascadeOpacity()
{
    Node::disableCascadeOpacity();
    for (size_t i = 0; i < _protectedChildren.size(); ++i) {
        // Full opacity as the parent's value means the child is no longer dimmed by this node.
        _protectedChildren.at(i)->updateDisplayedOpacity(255);
    }
}

void ProtectedNode::disableCascadeColor()
{
    Node::disableCascadeColor();
    for (size_t i = 0; i < _protectedChildren.size(); ++i) {
        // White is the neutral parent colour, so no tint of this node remains on the child.
        _protectedChildren.at(i)->updateDisplayedColor(Color3B::WHITE);
    }
}

} // namespace engine
