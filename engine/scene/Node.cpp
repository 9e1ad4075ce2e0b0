/*
 * Implements the base of the scene tree: a node's place under its parent, its transform, its
 * displayed colour and opacity, and its life cycle. Transform setters raise dirty flags; the
 * matrices are rebuilt on the next read, and a visit refreshes the model-view transform and draws
 * the children around the node itself in z order. Entering and leaving the running state travels
 * down the tree and resumes or pauses the scheduler, actions and listeners tied to a node.
 * Life-cycle and enumeration code walks a snapshot of the children, because the callbacks it makes
 * may change the list.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
// libstdc++ 12's regex automaton trips a false -Wmaybe-uninitialized under sanitizers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StringUtils.h"
#include "engine/core/Timer.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/render/GLProgramState.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/ComponentContainer.h"
#include "engine/scene/MatrixStackScope.h"

namespace engine {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr size_t kChildrenReserve = 4;

// One counter serves all parents. It breaks ties between equal z orders, so the later arrival is
// drawn later; starting at 1 places numbers reset to 0 ahead of those handed out here.
int s_globalOrderOfArrival = 1;

size_t hashName(const std::string& name)
{
    return std::hash<std::string>()(name);
}

// Maps every point to Node::UNREACHABLE_POINT.
Mat4 collapseToUnreachable()
{
    Mat4 matrix;
    // With the linear part zero, a point's own coordinates drop out and the translation in m[12]
    // and m[13] is what remains: (3, 7) gives 0 * 3 + 0 * 7 - 1.0e7 on both axes. m[15] stays 1 so
    // that w does too.
    std::fill(std::begin(matrix.m), std::end(matrix.m), 0.0f);
    matrix.m[12] = Node::UNREACHABLE_POINT.x;
    matrix.m[13] = Node::UNREACHABLE_POINT.y;
    matrix.m[15] = 1.0f;
    return matrix;
}

bool isFinite(const Mat4& matrix)
{
    return std::all_of(std::begin(matrix.m), std::end(matrix.m), [](float value) { return std::isfinite(value); });
}

// A (nearly) singular matrix, whose inverse does not exist or overflows, collapses.
Mat4 guardedInverse(const Mat4& matrix)
{
    Mat4 inverse = matrix;
    // inverse() works in place on the copy and reports failure for a matrix it cannot invert. The
    // finite check catches the case where it succeeds but entries have overflowed.
    if (!inverse.inverse() || !isFinite(inverse)) {
        return collapseToUnreachable();
    }
    return inverse;
}

AffineTransform guardedAffineInverse(const AffineTransform& t)
{
    const float determinant = t.a * t.d - t.b * t.c;
    // The finite test also turns away a NaN determinant. At the threshold the reciprocal is 5e36,
    // still inside float range, but multiplying it with large entries can overflow, so the six
    // results are tested as well. Failure gives the affine form of collapseToUnreachable.
    if (std::isfinite(determinant) && std::fabs(determinant) > 2e-37f) {
        const AffineTransform inverse = invertAffineTransform(t);
        if (std::isfinite(inverse.a) && std::isfinite(inverse.b) && std::isfinite(inverse.c) && std::isfinite(inverse.d)
            && std::isfinite(inverse.tx) && std::isfinite(inverse.ty)) {
            return inverse;
        }
    }
    return AffineTransform(0.0f, 0.0f, 0.0f, 0.0f, Node::UNREACHABLE_POINT.x, Node::UNREACHABLE_POINT.y);
}

// Far-out points through huge (but finite) inverse entries can still overflow.
Vec2 finiteOrUnreachable(const Vec2& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y) ? point : Node::UNREACHABLE_POINT;
}

// A displayed channel: the node's own value scaled by what its parent passes down.
uint8_t cascadedChannel(uint8_t own, uint8_t parent)
{
    // The product is formed in int, so it does not wrap, and the result is cut rather than
    // rounded: 128 under 128 is 64.25, stored as 64. A parent value of 255 returns the node's own
    // value unchanged, which is why 255 and white serve as "no parent effect".
    return static_cast<uint8_t>(own * parent / 255.0);
}

} // namespace

// Stands for "no such point" when a transform cannot be inverted. convertToNodeSpaceAR compares
// against it exactly, so code that passes it on must not offset it.
const Vec2 Node::UNREACHABLE_POINT(-1.0e7f, -1.0e7f);

Node* Node::create()
{
    return createAutoreleased<Node>();
}

int Node::nextOrderOfArrival()
{
    return s_globalOrderOfArrival++;
}

// Lower z first, then earlier arrival. Nodes equal in both keys compare false either way round, as
// the standard sort requires of its comparator.
bool Node::compareChildren(const Node* a, const Node* b)
{
    const int za = a->getLocalZOrder();
    const int zb = b->getLocalZOrder();
    return za < zb || (za == zb && a->_orderOfArrival < b->_orderOfArrival);
}

// The node holds its own reference to each service it finds, so they outlive it whatever the
// Director does. A missing service is left null, and the methods below test for that before use.
Node::Node()
{
    Director* director = Director::getInstance();
    _scheduler = director->getScheduler();
    if (_scheduler != nullptr) {
        _scheduler->retain();
    }
    _actionManager = director->getActionManager();
    if (_actionManager != nullptr) {
        _actionManager->retain();
    }
    _eventDispatcher = director->getEventDispatcher();
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->retain();
    }
}

Node::~Node()
{
    if (_userObject != nullptr) {
        _userObject->release();
        _userObject = nullptr;
    }
    if (_glProgramState != nullptr) {
        _glProgramState->release();
        _glProgramState = nullptr;
    }
    // A child that something else retains can outlive this node, so its plain pointer back is
    // cleared first.
    for (Node* child : _children) {
        child->_parent = nullptr;
    }
    // The services know the node by its address, so their records of it must go while the node
    // still holds them; each release comes after the matching removal. Reversing the two could
    // leave a service with a pointer to a destroyed node.
    removeAllActions();
    if (_actionManager != nullptr) {
        _actionManager->release();
        _actionManager = nullptr;
    }
    if (_componentContainer != nullptr) {
        removeAllComponents();
        delete _componentContainer;
        _componentContainer = nullptr;
    }
    if (_scheduler != nullptr) {
        // A node released without cleanup must not stay behind as a scheduler target.
        _scheduler->unscheduleAllForTarget(this);
        _scheduler->release();
        _scheduler = nullptr;
    }
    if (_eventDispatcher != nullptr) {
        if (_listenedTo) {
            _eventDispatcher->removeEventListenersForTarget(this);
        }
        _eventDispatcher->release();
        _eventDispatcher = nullptr;
    }
}

bool Node::init()
{
    return true;
}

std::string Node::getDescription() const
{
    return formatString("<Node | Tag = %d", _tag);
}

// Z order

void Node::setLocalZOrder(int localZOrder)
{
    if (_localZOrder == localZOrder) {
        return;
    }
    _localZOrder = localZOrder;
    if (_parent != nullptr) {
        // The parent also gives the node a fresh arrival number, so among siblings with the same
        // new z order it moves to the end, and marks its list for sorting at the next visit.
        _parent->reorderChild(this, localZOrder);
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->markNodeDirty(this);
    }
}

void Node::setGlobalZOrder(float globalZOrder)
{
    if (_globalZOrder == globalZOrder) {
        return;
    }
    _globalZOrder = globalZOrder;
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->markNodeDirty(this);
    }
}

// Transform setters

void Node::setTransformFlags()
{
    // Three flags because three readers clear them at different times: rebuilding the matrix
    // clears the first, computing the inverse the second, and a visit the third. Reading the
    // transform between frames must not hide the change from the next visit.
    _transformDirty = true;
    _inverseDirty = true;
    _transformUpdated = true;
}

void Node::setScaleX(float scaleX)
{
    if (_scaleX == scaleX) {
        return;
    }
    _scaleX = scaleX;
    setTransformFlags();
}

void Node::setScaleY(float scaleY)
{
    if (_scaleY == scaleY) {
        return;
    }
    _scaleY = scaleY;
    setTransformFlags();
}

void Node::setScaleZ(float scaleZ)
{
    if (_scaleZ == scaleZ) {
        return;
    }
    _scaleZ = scaleZ;
    setTransformFlags();
}

void Node::setScale(float scale)
{
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale) {
        return;
    }
    _scaleX = _scaleY = _scaleZ = scale;
    setTransformFlags();
}

void Node::setScale(float scaleX, float scaleY)
{
    if (_scaleX == scaleX && _scaleY == scaleY) {
        return;
    }
    _scaleX = scaleX;
    _scaleY = scaleY;
    setTransformFlags();
}

void Node::setPosition(const Vec2& position)
{
    if (_position.equals(position)) {
        return;
    }
    _position = position;
    setTransformFlags();
    // An absolute position takes over from a normalized one; otherwise a later visit could write
    // the normalized result over it.
    _usingNormalizedPosition = false;
}

void Node::setNormalizedPosition(const Vec2& position)
{
    if (_normalizedPosition.equals(position)) {
        return;
    }
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    setTransformFlags();
}

void Node::setPosition(float x, float y)
{
    setPosition(Vec2(x, y));
}

void Node::getPosition(float* x, float* y) const
{
    if (x != nullptr) {
        *x = _position.x;
    }
    if (y != nullptr) {
        *y = _position.y;
    }
}

void Node::setPositionX(float x)
{
    setPosition(Vec2(x, _position.y));
}

void Node::setPositionY(float y)
{
    setPosition(Vec2(_position.x, y));
}

void Node::setPosition3D(const Vec3& position)
{
    _positionZ = position.z;
    setPosition(Vec2(position.x, position.y));
}

void Node::setPositionZ(float positionZ)
{
    if (_positionZ == positionZ) {
        return;
    }
    setTransformFlags();
    _positionZ = positionZ;
    // Depth doubles as the global z order, so this call replaces whatever setGlobalZOrder set
    // before.
    setGlobalZOrder(positionZ);
}

void Node::setSkewX(float skewX)
{
    if (_skewX == skewX) {
        return;
    }
    _skewX = skewX;
    setTransformFlags();
}

void Node::setSkewY(float skewY)
{
    if (_skewY == skewY) {
        return;
    }
    _skewY = skewY;
    setTransformFlags();
}

void Node::setAnchorPoint(const Vec2& anchorPoint)
{
    if (_anchorPoint.equals(anchorPoint)) {
        return;
    }
    _anchorPoint = anchorPoint;
    // Cached in points for the matrix code: a 200 x 100 node with anchor (0.5, 0.5) gets (100,
    // 50). It depends on both the size and the anchor, so setContentSize repeats the calculation.
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    setTransformFlags();
}

void Node::setContentSize(const Size& contentSize)
{
    if (_contentSize.equals(contentSize)) {
        return;
    }
    _contentSize = contentSize;
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    _contentSizeDirty = true;
    setTransformFlags();
}

void Node::setVisible(bool visible)
{
    if (_visible == visible) {
        return;
    }
    _visible = visible;
    if (_visible) {
        // visit returns early for a hidden node, so dirty flags passed down by its ancestors
        // meanwhile were missed. Marking the node here makes the next visit recompute its
        // model-view transform, and those of its visible descendants.
        setTransformFlags();
    }
}

void Node::setRotation(float rotation)
{
    if (_rotationZ_X == rotation) {
        return;
    }
    _rotationZ_X = _rotationZ_Y = rotation;
    setTransformFlags();
}

void Node::setRotation3D(const Vec3& rotation)
{
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z) {
        return;
    }
    setTransformFlags();
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZ_X = _rotationZ_Y = rotation.z;
}

void Node::setRotationSkewX(float rotationX)
{
    if (_rotationZ_X == rotationX) {
        return;
    }
    _rotationZ_X = rotationX;
    setTransformFlags();
}

void Node::setRotationSkewY(float rotationY)
{
    if (_rotationZ_Y == rotationY) {
        return;
    }
    _rotationZ_Y = rotationY;
    setTransformFlags();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (_ignoreAnchorPointForPosition == ignore) {
        return;
    }
    _ignoreAnchorPointForPosition = ignore;
    setTransformFlags();
}

void Node::setAdditionalTransform(const Mat4* additionalTransform)
{
    if (additionalTransform == nullptr) {
        _useAdditionalTransform = false;
    } else {
        // The matrix is copied, so the caller's may go away afterwards. Null just switches the
        // extra step off.
        _additionalTransform = *additionalTransform;
        _useAdditionalTransform = true;
    }
    setTransformFlags();
}

void Node::setAdditionalTransform(const AffineTransform& t)
{
    Mat4 matrix;
    // Column-major order: a and b form the first column, c and d the second, tx and ty the
    // translation. The other entries keep the matrix's defaults.
    matrix.m[0] = t.a;
    matrix.m[1] = t.b;
    matrix.m[4] = t.c;
    matrix.m[5] = t.d;
    matrix.m[12] = t.tx;
    matrix.m[13] = t.ty;
    setAdditionalTransform(&matrix);
}

// Children

void Node::addChild(Node* child)
{
    // A null child is passed on without being read, so that addChildHelper is the one place that
    // reports it.
    addChild(child, child != nullptr ? child->getLocalZOrder() : 0, child != nullptr ? child->_name : std::string());
}

void Node::addChild(Node* child, int localZOrder)
{
    addChild(child, localZOrder, child != nullptr ? child->_name : std::string());
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    // With setTag false the INVALID_TAG argument is not stored, so the child keeps the tag it had.
    // The overload taking a tag leaves the name alone in the same way.
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag)
{
    if (child == nullptr) {
        log("Node::addChild: null child; ignored");
        return;
    }
    if (child->_parent != nullptr || child == this) {
        log("Node::addChild: child (tag %d) already has a parent; ignored", child->_tag);
        return;
    }
    if (_children.empty()) {
        _children.reserve(kChildrenReserve);
    }
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->storeLocalZOrder(localZOrder);
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    // Parent and arrival number are in place before onEnter, so its callbacks see a node that is
    // fully attached. If this node is not running yet, the child waits for this node's own
    // onEnter; if its transition is still going on, the child's finish call comes with this
    // node's.
    child->setParent(this);
    child->setOrderOfArrival(nextOrderOfArrival());

    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) {
            child->onEnterTransitionDidFinish();
        }
    }
    // Done after onEnter, so a colour or opacity the child set there is included in what it
    // displays.
    cascadeToNewChild(child);
}

Node* Node::getChildByTag(int tag) const
{
    // Looks at direct children and returns the first match in the current list order, which
    // sorting can change when tags repeat.
    for (Node* child : _children) {
        if (child->_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    const size_t hash = hashName(name);
    for (Node* child : _children) {
        // The stored hash rules out different names without comparing text; the string comparison
        // then settles hash collisions.
        if (child->_hashOfName == hash && child->_name == name) {
            return child;
        }
    }
    return nullptr;
}

bool Node::enumerateChildren(const std::string& pattern, const std::function<bool(Node*)>& callback) const
{
    if (!callback) {
        log("Node::enumerateChildren: no callback for pattern '%s'; nothing searched", pattern.c_str());
        return false;
    }
    const size_t length = pattern.length();
    std::string name = pattern;
    bool searchRecursively = false;
    // "//enemy" searches the whole subtree for "enemy", while "enemy" looks at direct children. A
    // bare "//" has nothing after the slashes and is not taken as the recursive form. The result
    // is true when the callback returned true and so stopped the search.
    if (length > 2) {
        if (pattern.compare(0, 2, "//") == 0) {
            searchRecursively = true;
            name = pattern.substr(2);
        }
        if (length >= 4 && name.length() >= 3 && name.compare(name.length() - 3, 3, "/..") == 0) {
            name = "[[:alnum:]]+/" + name.substr(0, name.length() - 3);
        }
    }
    if (searchRecursively) {
        return doEnumerateRecursive(this, name, callback);
    }
    return doEnumerate(name, callback);
}

// Handles one path step and passes the rest down. For "a/b/c" the name becomes "a" and the rest
// "b/c", which children matching "a" then search for; the callback sees just nodes matching the
// last step. A step is a regular expression that must match the entire name: "item[0-9]" accepts
// "item3" but not "item30".
bool Node::doEnumerate(std::string name, const std::function<bool(Node*)>& callback) const
{
    std::string rest;
    const size_t slash = name.find('/');
    if (slash != std::string::npos) {
        rest = name.substr(slash + 1);
        name.resize(slash);
    }
    const bool needRecursive = slash != std::string::npos;

    // Patterns are program text, but a bad one must not take the program down.
    std::regex matcher;
    try {
        matcher.assign(name, std::regex::ECMAScript);
    } catch (const std::regex_error&) {
        log("Node::enumerateChildren: bad pattern '%s'; nothing matched", name.c_str());
        return false;
    }

    // A snapshot: the callback may remove the match or its siblings. Those removed before
    // their turn are not reported.
    const Vector<Node*> children = snapshotChildren();
    for (Node* child : children) {
        if (child->_parent != this || !std::regex_match(child->_name, matcher)) {
            continue;
        }
        if (needRecursive) {
            if (child->doEnumerate(rest, callback)) {
                return true;
            }
        } else if (callback(child)) {
            return true;
        }
    }
    return false;
}

bool Node::doEnumerateRecursive(const Node* node, const std::string& name,
    const std::function<bool(Node*)>& callback) const
{
    // The node's own children are tried first, then the same pattern is started again from each
    // child still attached. The snapshot is taken after the first search because its callbacks may
    // have changed the list. A true result unwinds through all levels.
    if (node->doEnumerate(name, callback)) {
        return true;
    }
    const Vector<Node*> children = node->snapshotChildren();
    for (Node* child : children) {
        if (child->_parent == node && doEnumerateRecursive(child, name, callback)) {
            return true;
        }
    }
    return false;
}

void Node::setParent(Node* parent)
{
    // The link upwards is not retained, since the parent already holds its children; the parent
    // clears it on detaching and in its destructor.
    _parent = parent;
    setTransformFlags();
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (_parent != nullptr) {
        _parent->removeChild(this, cleanup);
    }
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (_children.empty() || child == nullptr) {
        return;
    }
    const ptrdiff_t index = _children.getIndex(child);
    if (index >= 0) {
        detachChild(child, static_cast<size_t>(index), cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    Node* child = getChildByTag(tag);
    if (child != nullptr) {
        removeChild(child, cleanup);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    Node* child = getChildByName(name);
    if (child != nullptr) {
        removeChild(child, cleanup);
    }
}

void Node::detachChild(Node* child, size_t index, bool doCleanup)
{
    // The exit callbacks may change the list; hold the child and find it again after.
    child->retain();
    // Also a running child of a node in the middle of its own exit.
    if (_running || child->isRunning()) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child keeps its actions and scheduled calls, paused by onExit if it was
    // running, and picks them up again when added to a running parent.
    if (doCleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
    // The index found before the callbacks is kept if it still names the child; otherwise the list
    // is searched again. If the callbacks already took the child out, the index is set to the
    // list's size and nothing is erased.
    if (index >= _children.size() || _children.at(index) != child) {
        const ptrdiff_t found = _children.getIndex(child);
        index = found >= 0 ? static_cast<size_t>(found) : _children.size();
    }
    if (index < _children.size()) {
        _children.erase(index);
    }
    child->release();
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    const Vector<Node*> children = snapshotChildren();
    for (Node* child : children) {
        if (child->_parent != this) {
            continue;
        }
        if (_running || child->isRunning()) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) {
            child->cleanup();
        }
        // Clearing the parent marks the child as removed without touching the list inside the
        // loop. The parent check above skips children that an earlier callback removed or moved
        // elsewhere.
        child->setParent(nullptr);
    }
    // Children added by the exit callbacks above stay.
    keepChildrenOf(_children, this);
}

void Node::keepChildrenOf(Vector<Node*>& nodes, const Node* parent)
{
    // The survivors are collected in order and swapped in, so the old list is dropped on return,
    // when the member list is already complete.
    Vector<Node*> kept;
    for (Node* child : nodes) {
        if (child->_parent == parent) {
            kept.pushBack(child);
        }
    }
    nodes.swap(kept);
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (child == nullptr) {
        return;
    }
    // Sorting is put off until sortAllChildren, so several changes between two visits cost one
    // sort. The new arrival number places the child last among its equals even if its z order
    // stays the same.
    _reorderChildDirty = true;
    child->setOrderOfArrival(nextOrderOfArrival());
    child->storeLocalZOrder(localZOrder);
}

void Node::sortAllChildren()
{
    if (!_reorderChildDirty) {
        return;
    }
    sortByDrawOrder(_children);
    _reorderChildDirty = false;
}

void Node::sortByDrawOrder(Vector<Node*>& nodes)
{
    // In place: a permutation needs no retain or release. Stable: siblings whose keys
    // tie (arrival numbers reset to 0) keep their order.
    std::stable_sort(nodes.begin(), nodes.end(), compareChildren);
}

// Identity

void Node::setName(const std::string& name)
{
    if (name == _name) {
        return;
    }
    _name = name;
    _hashOfName = hashName(name);
}

void Node::setUserObject(Ref* userObject)
{
    if (userObject == _userObject) {
        return;
    }
    assignRetained(_userObject, userObject);
}

// Life cycle

Node::LifeCycleCallbacks& Node::lifeCycleCallbacks()
{
    // Created by the first callback setter, so a node without callbacks carries just a null
    // pointer. The life-cycle methods therefore test the pointer before they test the function in
    // it.
    if (_lifeCycleCallbacks == nullptr) {
        _lifeCycleCallbacks = std::make_unique<LifeCycleCallbacks>();
    }
    return *_lifeCycleCallbacks;
}

void Node::setOnEnterCallback(const std::function<void()>& callback)
{
    lifeCycleCallbacks().onEnter = callback;
}

void Node::setOnExitCallback(const std::function<void()>& callback)
{
    lifeCycleCallbacks().onExit = callback;
}

void Node::setOnEnterTransitionDidFinishCallback(const std::function<void()>& callback)
{
    lifeCycleCallbacks().onEnterTransitionDidFinish = callback;
}

void Node::setOnExitTransitionDidStartCallback(const std::function<void()>& callback)
{
    lifeCycleCallbacks().onExitTransitionDidStart = callback;
}

void Node::onEnter()
{
    // The order is callback, children, services, then the running flag. Since _running is still
    // false during the callbacks, addChildHelper does not enter children added by them, and the
    // second pass below picks up those not yet running. Subclasses that need running children can
    // rely on them once this returns.
    if (_lifeCycleCallbacks != nullptr && _lifeCycleCallbacks->onEnter) {
        _lifeCycleCallbacks->onEnter();
    }
    // A child added from here until onEnterTransitionDidFinish is entered without its finish call,
    // which then reaches it from this node.
    _isTransitionFinished = false;
    const Vector<Node*> children = snapshotChildren();
    for (Node* child : children) {
        if (child->_parent == this) {
            child->onEnter();
        }
    }
    // Children added by those callbacks came while this node was not running yet.
    const Vector<Node*> latecomers = snapshotChildren();
    for (Node* child : latecomers) {
        if (child->_parent == this && !child->isRunning()) {
            child->onEnter();
        }
    }
    // Undoes the paused state in which schedules and actions were registered while the node was
    // not running.
    resume();
    _running = true;
}

void Node::onEnterTransitionDidFinish()
{
    if (_lifeCycleCallbacks != nullptr && _lifeCycleCallbacks->onEnterTransitionDidFinish) {
        _lifeCycleCallbacks->onEnterTransitionDidFinish();
    }
    _isTransitionFinished = true;
    const Vector<Node*> children = snapshotChildren();
    for (Node* child : children) {
        if (child->_parent == this) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExitTransitionDidStart()
{
    if (_lifeCycleCallbacks != nullptr && _lifeCycleCallbacks->onExitTransitionDidStart) {
        _lifeCycleCallbacks->onExitTransitionDidStart();
    }
    const Vector<Node*> children = snapshotChildren();
    for (Node* child : children) {
        if (child->_parent == this) {
            child->onExitTransitionDidStart();
        }
    }
}

void Node::onExit()
{
    if (_lifeCycleCallbacks != nullptr && _lifeCycleCallbacks->onExit) {
        _lifeCycleCallbacks->onExit();
    }
    // The reverse of onEnter: this node stops before its children do. A child removed by a
    // callback in the middle of this finds its parent no longer running, which is why the removal
    // code also asks the child itself.
    pause();
    _running = false;
    const Vector<Node*> children = snapshotChildren();
    for (Node* child : children) {
        if (child->_parent == this) {
            child->onExit();
        }
    }
}

void Node::cleanup()
{
    // Drops the actions and scheduled calls of the node and its descendants. Event listeners are
    // not touched here; the destructor deals with those.
    removeAllActions();
    if (_scheduler != nullptr) {
        _scheduler->unscheduleAllForTarget(this);
    }
    const Vector<Node*> children = snapshotChildren();
    for (Node* child : children) {
        if (child->_parent == this) {
            child->cleanup();
        }
    }
}

Scene* Node::getScene()
{
    // Asks up the chain and ends in null at a node without a parent, so a scene can come just from
    // an ancestor that overrides this method.
    return _parent != nullptr ? _parent->getScene() : nullptr;
}

// Services

void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    if (dispatcher == _eventDispatcher) {
        return;
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->removeEventListenersForTarget(this);
    }
    assignRetained(_eventDispatcher, dispatcher);
}

void Node::setScheduler(Scheduler* scheduler)
{
    if (scheduler == _scheduler) {
        return;
    }
    // Scheduled calls do not move to the new scheduler. They are removed from the old one, which
    // would otherwise go on calling a node that no longer refers to it.
    if (_scheduler != nullptr) {
        _scheduler->unscheduleAllForTarget(this);
    }
    assignRetained(_scheduler, scheduler);
}

void Node::update(float delta)
{
    if (_componentContainer != nullptr && !_componentContainer->isEmpty()) {
        _componentContainer->visit(delta);
    }
}

void Node::updateTransform()
{
    for (size_t i = 0; i < _children.size(); ++i) {
        _children.at(i)->updateTransform();
    }
}

// Scheduling

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    if (_scheduler != nullptr) {
        // The last argument is the paused state: a node scheduled before it enters waits until
        // onEnter calls resume. The selector version and runAction pass the same value.
        _scheduler->scheduleUpdate(this, priority, !_running);
    }
}

void Node::unscheduleUpdate()
{
    if (_scheduler != nullptr) {
        _scheduler->unscheduleUpdate(this);
    }
}

void Node::schedule(SEL_SCHEDULE selector)
{
    schedule(selector, 0.0f, ENG_REPEAT_FOREVER, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval)
{
    schedule(selector, interval, ENG_REPEAT_FOREVER, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay)
{
    if (selector == nullptr || _scheduler == nullptr) {
        return;
    }
    _scheduler->schedule(selector, this, interval, repeat, delay, !_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay)
{
    // The repeat count is for runs after the first, so 0 gives a single call once the delay is
    // over.
    schedule(selector, 0.0f, 0, delay);
}

void Node::unschedule(SEL_SCHEDULE selector)
{
    if (selector == nullptr || _scheduler == nullptr) {
        return;
    }
    _scheduler->unschedule(selector, this);
}

void Node::unscheduleAllCallbacks()
{
    if (_scheduler != nullptr) {
        _scheduler->unscheduleAllForTarget(this);
    }
}

bool Node::isScheduled(SEL_SCHEDULE selector) const
{
    return _scheduler != nullptr && _scheduler->isScheduled(selector, const_cast<Node*>(this));
}

void Node::resume()
{
    if (_scheduler != nullptr) {
        _scheduler->resumeTarget(this);
    }
    resumeActions();
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->resumeEventListenersForTarget(this);
    }
}

void Node::pause()
{
    if (_scheduler != nullptr) {
        _scheduler->pauseTarget(this);
    }
    pauseActions();
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->pauseEventListenersForTarget(this);
    }
}

// Transforms

void Node::rebuildNodeToParentTransform() const
{
    float x = _position.x;
    float y = _position.y;
    const float z = _positionZ;
    // Here the position means the lower-left corner. A 200 x 100 node with a centred anchor at
    // (10, 20) starts from (110, 70), and the subtraction below brings it back to (10, 20). At
    // scale 2 it ends at (-90, -30), so the node has grown about its centre.
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }

    float cx = 1.0f;
    float sx = 0.0f;
    float cy = 1.0f;
    float sy = 0.0f;
    if (_rotationZ_X != 0.0f || _rotationZ_Y != 0.0f) {
        // Negated because positive degrees turn clockwise, whereas sine and cosine count the other
        // way. At 90 degrees sy is -1, so the node's x axis points down in its parent.
        const float radiansX = -_rotationZ_X * kDegreesToRadians;
        const float radiansY = -_rotationZ_Y * kDegreesToRadians;
        cx = std::cos(radiansX);
        sx = std::sin(radiansX);
        cy = std::cos(radiansY);
        sy = std::sin(radiansY);
    }

    const bool needsSkewMatrix = _skewX != 0.0f || _skewY != 0.0f;
    const float ax = _anchorPointInPoints.x * _scaleX;
    const float ay = _anchorPointInPoints.y * _scaleY;
    const bool hasAnchor = !_anchorPointInPoints.equals(Vec2::ZERO);
    // Shifts the origin so that the anchor lands on the position. At 90 degrees, scale 1, with the
    // anchor at (100, 50), this adds (-50, 100), and the matrix then takes (100, 50) to (0, 0)
    // plus the position. A skew changes the matrix, so in that case the shift is worked out after
    // it.
    if (!needsSkewMatrix && hasAnchor) {
        x += sx * ay - cy * ax;
        y += -sy * ax - cx * ay;
    }

    float* m = _transform.m;
    // The x axis turns by the Y angle and the y axis by the X angle. Equal angles give a plain
    // rotation; different ones slant the node.
    m[0] = cy * _scaleX;
    m[1] = sy * _scaleX;
    m[2] = 0.0f;
    m[3] = 0.0f;
    m[4] = -sx * _scaleY;
    m[5] = cx * _scaleY;
    m[6] = 0.0f;
    m[7] = 0.0f;
    m[8] = 0.0f;
    m[9] = 0.0f;
    m[10] = _scaleZ;
    m[11] = 0.0f;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    m[15] = 1.0f;

    // The 3D rotations turn about the anchor; without them the two translations cancel.
    const bool rotates3D = _rotationX != 0.0f || _rotationY != 0.0f;
    if (rotates3D && !_ignoreAnchorPointForPosition) {
        _transform.translate(ax, ay, 0.0f);
    }
    if (_rotationY != 0.0f) {
        Mat4 rotation;
        Mat4::createRotationY(_rotationY * kDegreesToRadians, &rotation);
        _transform.multiply(rotation);
    }
    if (_rotationX != 0.0f) {
        Mat4 rotation;
        Mat4::createRotationX(_rotationX * kDegreesToRadians, &rotation);
        _transform.multiply(rotation);
    }
    if (rotates3D && !_ignoreAnchorPointForPosition) {
        _transform.translate(-ax, -ay, 0.0f);
    }

    if (needsSkewMatrix) {
        Mat4 skew;
        skew.m[1] = std::tan(_skewX * kDegreesToRadians);
        skew.m[4] = std::tan(_skewY * kDegreesToRadians);
        _transform.multiply(skew);
        // Now the linear part includes the skew, so the anchor is taken through it and subtracted.
        // m points into _transform and thus reads the product just made.
        if (hasAnchor) {
            m[12] += -m[0] * _anchorPointInPoints.x - m[4] * _anchorPointInPoints.y;
            m[13] += -m[1] * _anchorPointInPoints.x - m[5] * _anchorPointInPoints.y;
        }
    }

    if (_useAdditionalTransform) {
        // Multiplied on the right, so it acts on the node's points before the node's own scale,
        // rotation and position.
        _transform.multiply(_additionalTransform);
    }
    _transformDirty = false;
}

const Mat4& Node::getNodeToParentTransform() const
{
    if (_transformDirty) {
        rebuildNodeToParentTransform();
    }
    return _transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const
{
    return matrixToAffineTransform(getNodeToParentTransform());
}

void Node::setNodeToParentTransform(const Mat4& transform)
{
    // The matrix given here stands in for the one built from position, scale and the rest. It
    // lasts until a setter marks the transform dirty, after which the matrix is rebuilt from those
    // fields.
    _transform = transform;
    _transformDirty = false;
    _inverseDirty = true;
    _transformUpdated = true;
}

const Mat4& Node::getParentToNodeTransform() const
{
    if (_inverseDirty) {
        _inverse = guardedInverse(getNodeToParentTransform());
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const
{
    return matrixToAffineTransform(getParentToNodeTransform());
}

Mat4 Node::getNodeToWorldTransform() const
{
    Mat4 result = getNodeToParentTransform();
    for (const Node* ancestor = _parent; ancestor != nullptr; ancestor = ancestor->_parent) {
        // Ancestors go on the left, so a point passes through the node's own transform first and
        // the root's last. The affine version states the same order with the inner transform as
        // the first argument.
        result = ancestor->getNodeToParentTransform() * result;
    }
    return result;
}

AffineTransform Node::getNodeToWorldAffineTransform() const
{
    AffineTransform result = getNodeToParentAffineTransform();
    for (const Node* ancestor = _parent; ancestor != nullptr; ancestor = ancestor->_parent) {
        result = concatAffineTransforms(result, ancestor->getNodeToParentAffineTransform());
    }
    return result;
}

Mat4 Node::getWorldToNodeTransform() const
{
    // Inverts the finished product rather than chaining the inverses, so a zero scale anywhere on
    // the way up shows as one singular matrix and gives the unreachable point.
    return guardedInverse(getNodeToWorldTransform());
}

AffineTransform Node::getWorldToNodeAffineTransform() const
{
    return guardedAffineInverse(getNodeToWorldAffineTransform());
}

Mat4 Node::transform(const Mat4& parentTransform) const
{
    return parentTransform * getNodeToParentTransform();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    return finiteOrUnreachable(applyMatrixToPoint(worldPoint, getWorldToNodeTransform()));
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return applyMatrixToPoint(nodePoint, getNodeToWorldTransform());
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    const Vec2 nodePoint = convertToNodeSpace(worldPoint);
    // Returned untouched: subtracting the anchor would turn it into an ordinary far-off point that
    // callers could no longer recognise by comparison.
    if (nodePoint == UNREACHABLE_POINT) {
        return nodePoint;
    }
    return nodePoint - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Rect Node::getBoundingBox() const
{
    // The box is in the parent's space and aligned to its axes, so a rotated node gets a larger
    // one. It comes from the content size; children that reach outside do not count.
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return applyAffineTransformToRect(rect, getNodeToParentAffineTransform());
}

// Visiting

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags)
{
    uint32_t flags = parentFlags;
    flags |= _transformUpdated ? FLAGS_TRANSFORM_DIRTY : 0u;
    flags |= _contentSizeDirty ? FLAGS_CONTENT_SIZE_DIRTY : 0u;

    // A normalized position of (0.5, 0.5) in a 200 x 100 parent becomes (100, 50). A parent's size
    // change reaches the node through the passed-down flags. This has to precede the recomputation
    // below, which reads _position through the dirty flag set here.
    if (_usingNormalizedPosition && (flags & FLAGS_CONTENT_SIZE_DIRTY) != 0 && _parent != nullptr) {
        const Size& parentSize = _parent->getContentSize();
        _position.x = _normalizedPosition.x * parentSize.width;
        _position.y = _normalizedPosition.y * parentSize.height;
        setTransformFlags();
    }
    // With nothing changed on the way down, the stored model-view transform is still right and the
    // multiplication is skipped. The returned flags go on to the children, so a change in this
    // node also refreshes their matrices.
    if ((flags & FLAGS_DIRTY_MASK) != 0) {
        _modelViewTransform = transform(parentTransform);
    }
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

void Node::draw()
{
    draw(Director::getInstance()->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY);
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Stays on the Director's stack until this function returns, so the children's drawing is
    // covered as well as the node's own.
    const ModelViewScope modelView(_modelViewTransform);
    visitChildrenAndDraw(renderer, flags);
}

void Node::visitChildrenAndDraw(Renderer* renderer, uint32_t flags)
{
    if (_children.empty()) {
        draw(renderer, _modelViewTransform, flags);
        return;
    }
    // Sorting comes first because visitBelowZero stops at the first child that is not negative.
    // With z orders -1, 0 and 2 the drawing order is -1, this node, 0, 2: a child at 0 lies in
    // front of its parent.
    sortAllChildren();
    const size_t rest = visitBelowZero(_children, renderer, flags);
    draw(renderer, _modelViewTransform, flags);
    visitFrom(_children, rest, renderer, flags);
}

size_t Node::visitBelowZero(const Vector<Node*>& nodes, Renderer* renderer, uint32_t flags)
{
    size_t i = 0;
    for (; i < nodes.size(); ++i) {
        Node* node = nodes.at(i);
        // The returned index is where visitFrom takes over; if all nodes are negative it equals
        // the size, and nothing is left to visit.
        if (node->getLocalZOrder() >= 0) {
            break;
        }
        node->visit(renderer, _modelViewTransform, flags);
    }
    return i;
}

void Node::visitFrom(const Vector<Node*>& nodes, size_t index, Renderer* renderer, uint32_t flags)
{
    for (size_t i = index; i < nodes.size(); ++i) {
        nodes.at(i)->visit(renderer, _modelViewTransform, flags);
    }
}

void Node::visit()
{
    Director* director = Director::getInstance();
    // The dirty flag forces a recomputation, since the matrix on the stack may differ from the one
    // used by the last visit.
    visit(director->getRenderer(), director->getMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW),
        FLAGS_TRANSFORM_DIRTY);
}

// Colour and opacity

void Node::setOpacity(uint8_t opacity)
{
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // Starts from the real opacity, so repeated updates do not fade the node further. updateColor
    // runs after the displayed value is set and before the children. The walk stops at a node
    // whose cascade is off.
    _displayedOpacity = cascadedChannel(_realOpacity, parentOpacity);
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (size_t i = 0; i < _children.size(); ++i) {
            _children.at(i)->updateDisplayedOpacity(_displayedOpacity);
        }
    }
}

void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled)
{
    if (_cascadeOpacityEnabled == cascadeOpacityEnabled) {
        return;
    }
    _cascadeOpacityEnabled = cascadeOpacityEnabled;
    if (cascadeOpacityEnabled) {
        updateCascadeOpacity();
    } else {
        disableCascadeOpacity();
    }
}

void Node::updateCascadeOpacity()
{
    uint8_t parentOpacity = 255;
    if (_parent != nullptr && _parent->isCascadeOpacityEnabled()) {
        parentOpacity = _parent->getDisplayedOpacity();
    }
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity()
{
    _displayedOpacity = _realOpacity;
    for (size_t i = 0; i < _children.size(); ++i) {
        // 255 leaves a child's own opacity as it is, so the children show what was set on them.
        _children.at(i)->updateDisplayedOpacity(255);
    }
}

void Node::setColor(const Color3B& color)
{
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    _displayedColor.r = cascadedChannel(_realColor.r, parentColor.r);
    _displayedColor.g = cascadedChannel(_realColor.g, parentColor.g);
    _displayedColor.b = cascadedChannel(_realColor.b, parentColor.b);
    updateColor();
    if (_cascadeColorEnabled) {
        for (size_t i = 0; i < _children.size(); ++i) {
            _children.at(i)->updateDisplayedColor(_displayedColor);
        }
    }
}

void Node::setCascadeColorEnabled(bool cascadeColorEnabled)
{
    if (_cascadeColorEnabled == cascadeColorEnabled) {
        return;
    }
    _cascadeColorEnabled = cascadeColorEnabled;
    if (cascadeColorEnabled) {
        updateCascadeColor();
    } else {
        disableCascadeColor();
    }
}

void Node::updateCascadeColor()
{
    Color3B parentColor = Color3B::WHITE;
    if (_parent != nullptr && _parent->isCascadeColorEnabled()) {
        parentColor = _parent->getDisplayedColor();
    }
    updateDisplayedColor(parentColor);
}

void Node::cascadeToNewChild(Node* child)
{
    // Adding a child should not cost a walk over its siblings. If the displayed value still equals
    // the node's own value scaled by its parent's, just the child is updated: own red 200 under
    // 128 gives 100, so a displayed red of 100 is in step. Otherwise something changed without
    // being passed on, and the whole subtree is updated.
    const bool parentColours = _parent != nullptr && _parent->isCascadeColorEnabled();
    const Color3B parentColor = parentColours ? _parent->getDisplayedColor() : Color3B::WHITE;
    const bool parentFades = _parent != nullptr && _parent->isCascadeOpacityEnabled();
    const uint8_t parentOpacity = parentFades ? _parent->getDisplayedOpacity() : 255;
    if (_cascadeColorEnabled) {
        const bool inStep = cascadedChannel(_realColor.r, parentColor.r) == _displayedColor.r
            && cascadedChannel(_realColor.g, parentColor.g) == _displayedColor.g
            && cascadedChannel(_realColor.b, parentColor.b) == _displayedColor.b;
        if (inStep) {
            child->updateDisplayedColor(_displayedColor);
        } else {
            updateCascadeColor();
        }
    }
    if (_cascadeOpacityEnabled) {
        if (cascadedChannel(_realOpacity, parentOpacity) == _displayedOpacity) {
            child->updateDisplayedOpacity(_displayedOpacity);
        } else {
            updateCascadeOpacity();
        }
    }
}

void Node::cascadeToAllChildren()
{
    // Recomputes the node from its parent first, then its descendants; a channel whose cascade is
    // off is left alone.
    if (_cascadeColorEnabled) {
        updateCascadeColor();
    }
    if (_cascadeOpacityEnabled) {
        updateCascadeOpacity();
    }
}

void Node::disableCascadeColor()
{
    for (size_t i = 0; i < _children.size(); ++i) {
        _children.at(i)->updateDisplayedColor(Color3B::WHITE);
    }
}

// Actions, through the node's action manager.

void Node::setActionManager(ActionManager* actionManager)
{
    if (actionManager == _actionManager) {
        return;
    }
    // Actions are stopped, not handed over, and this must happen while the field still names the
    // old manager.
    removeAllActions();
    assignRetained(_actionManager, actionManager);
}

Action* Node::runAction(Action* action)
{
    if (action == nullptr) {
        return nullptr;
    }
    // The action is returned even when it cannot run, so a caller cannot tell from the result
    // whether it started; null comes back for null.
    if (_actionManager == nullptr) {
        log("Node::runAction: no action manager; the action does not run");
        return action;
    }
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAction(Action* action)
{
    if (_actionManager != nullptr) {
        _actionManager->removeAction(action);
    }
}

void Node::stopAllActions()
{
    removeAllActions();
}

void Node::stopActionByTag(int tag)
{
    if (_actionManager != nullptr) {
        _actionManager->removeActionByTag(tag, this);
    }
}

Action* Node::getActionByTag(int tag)
{
    return _actionManager != nullptr ? _actionManager->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const
{
    return _actionManager != nullptr ? static_cast<size_t>(_actionManager->getNumberOfRunningActionsInTarget(this)) : 0;
}

void Node::pauseActions()
{
    if (_actionManager != nullptr) {
        _actionManager->pauseTarget(this);
    }
}

void Node::resumeActions()
{
    if (_actionManager != nullptr) {
        _actionManager->resumeTarget(this);
    }
}

void Node::removeAllActions()
{
    if (_actionManager != nullptr) {
        _actionManager->removeAllActionsFromTarget(this);
    }
}

// Program state

void Node::setGLProgramState(GLProgramState* glProgramState)
{
    if (glProgramState == _glProgramState) {
        return;
    }
    assignRetained(_glProgramState, glProgramState);
}

GLProgram* Node::getGLProgram() const
{
    return _glProgramState != nullptr ? _glProgramState->getGLProgram() : nullptr;
}

void Node::setGLProgram(GLProgram* glProgram)
{
    // A state that already uses this program is kept, along with whatever is set on it, instead of
    // being replaced by the one looked up for the program. A null program clears the state, after
    // which getGLProgram returns null.
    if (_glProgramState != nullptr && _glProgramState->getGLProgram() == glProgram) {
        return;
    }
    setGLProgramState(glProgram != nullptr ? GLProgramState::getOrCreateWithGLProgram(glProgram) : nullptr);
}

// Components

Component* Node::getComponent(const std::string& name)
{
    return _componentContainer != nullptr ? _componentContainer->get(name) : nullptr;
}

bool Node::addComponent(Component* component)
{
    // The container is made for the first component and then kept until the node is destroyed,
    // even if it becomes empty; update checks for that.
    if (_componentContainer == nullptr) {
        _componentContainer = new ComponentContainer(this);
    }
    return _componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name)
{
    return _componentContainer != nullptr && _componentContainer->remove(name);
}

void Node::removeAllComponents()
{
    if (_componentContainer != nullptr) {
        _componentContainer->removeAll();
    }
}

} // namespace engine
