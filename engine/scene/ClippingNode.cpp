/*
 * Clips by queueing commands around two subtrees: visit queues the stencil preparation, the
 * stencil's own drawing, the switch to clipping, the children and the restore, all in one group.
 * The three callbacks run later, when the renderer executes the queue, and pass the work to
 * _clipper. The stencil is not a child, so the life cycle methods forward each event to it by
 * hand, and visit draws it explicitly.
 */
#include "engine/scene/ClippingNode.h"

#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/MatrixStackScope.h"

namespace engine {

namespace {

constexpr const char* kAlphaTestProgram = "ShaderPositionTextureColorAlphaTest_NoMV";

} // namespace

ClippingNode* ClippingNode::create()
{
    return createAutoreleased<ClippingNode>();
}

ClippingNode* ClippingNode::create(Node* stencil)
{
    return createAutoreleased<ClippingNode>(stencil);
}

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode()
{
    if (_stencil != nullptr) {
        _stencil->stopAllActions();
        _stencil->release();
        _stencil = nullptr;
    }
}

bool ClippingNode::init()
{
    return init(nullptr);
}

bool ClippingNode::init(Node* stencil)
{
    assignRetained(_stencil, stencil);
    // At 1 the alpha test is off, as both visit and prepareStencil act only on thresholds below 1.
    _alphaThreshold = 1.0f;
    _inverted = false;
    return true;
}

void ClippingNode::setStencil(Node* stencil)
{
    if (stencil == _stencil) {
        return;
    }
    // The new stencil is retained before the old one is let go, so it survives even if the old one
    // held the last other reference to it.
    if (stencil != nullptr) {
        stencil->retain();
    }
    // A stencil swapped while this node runs leaves and joins the running state with it.
    if (_running && _stencil != nullptr) {
        _stencil->onExitTransitionDidStart();
        _stencil->onExit();
    }
    if (_stencil != nullptr) {
        _stencil->release();
    }
    _stencil = stencil;
    if (_running && _stencil != nullptr) {
        _stencil->onEnter();
        // A stencil set in the middle of a transition is only entered here; it gets the finish
        // event later, through onEnterTransitionDidFinish.
        if (_isTransitionFinished) {
            _stencil->onEnterTransitionDidFinish();
        }
    }
}

// Life cycle: the stencil runs while this node runs.

void ClippingNode::onEnter()
{
    Node::onEnter();
    if (_stencil != nullptr) {
        _stencil->onEnter();
    }
}

void ClippingNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    if (_stencil != nullptr) {
        _stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onExitTransitionDidStart()
{
    // Leaving mirrors entering: the stencil goes first, while this node is still running.
    if (_stencil != nullptr) {
        _stencil->onExitTransitionDidStart();
    }
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit()
{
    if (_stencil != nullptr) {
        _stencil->onExit();
    }
    Node::onExit();
}

// Visiting

void ClippingNode::setProgramRecursively(Node* node, GLProgram* program)
{
    // Replaces the program on the whole subtree, since any descendant may draw stencil pixels.
    node->setGLProgram(program);
    for (Node* child : node->getChildren()) {
        setProgramRecursively(child, program);
    }
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    // Without a stencil the node draws unclipped, even when inverted.
    if (_stencil == nullptr || renderer == nullptr) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const ModelViewScope modelView(_modelViewTransform);

    // Everything until the pop renders together, in order, at this node's place.
    _groupCommand.init(_globalZOrder);
    // Added before pushGroup, so the group command itself lands in the surrounding queue and the
    // commands after it go into the group's queue.
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmd.init(_globalZOrder);
    // The callback captures this and the command is a member, so the node must stay alive until
    // the renderer has run the queue.
    _beforeVisitCmd.func = [this] { prepareStencil(); };
    renderer->addCommand(&_beforeVisitCmd);

    // Done on each visit, so nodes added to the stencil since the last one get the program too.
    if (_alphaThreshold < 1.0f) {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(kAlphaTestProgram);
        if (program != nullptr) {
            setProgramRecursively(_stencil, program);
        }
    }
    _stencil->visit(renderer, _modelViewTransform, flags);

    // Must be queued between the stencil and the children: what comes before it marks the stencil
    // buffer, what comes after it is tested against it.
    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [this] { useStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    visitChildrenAndDraw(renderer, flags);

    _afterVisitCmd.init(_globalZOrder);
    _afterVisitCmd.func = [this] { restoreStencil(); };
    renderer->addCommand(&_afterVisitCmd);

    // Balances pushGroup; without it, later nodes would be queued into this group.
    renderer->popGroup();
}

// Render time

void ClippingNode::prepareStencil()
{
    _clipper.prepare(_inverted);
    // Set here rather than when visiting, so each clipping node draws its stencil with
    // its own threshold even when several share the program.
    if (_alphaThreshold < 1.0f) {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(kAlphaTestProgram);
        if (program != nullptr) {
            // glUniform calls act on the program in use, so it is made current before the
            // threshold is set.
            program->use();
            program->setUniformLocationWith1f(program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE),
                _alphaThreshold);
        }
    }
}

void ClippingNode::useStencil()
{
    _clipper.use();
}

void ClippingNode::restoreStencil()
{
    _clipper.restore();
}

} // namespace engine
