#include "engine/scene/ClippingNode.h"

#include "engine/core/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/ImmediateDraw.h"
#include "engine/render/Renderer.h"
#include "engine/scene/MatrixStackScope.h"

namespace engine {

namespace {

constexpr const char* kAlphaTestProgram = "ShaderPositionTextureColorAlphaTest_NoMV";
// A shift of 1 by this much or more would overflow the mask.
constexpr int kMaxLayers = 31;

GLenum getEnum(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return static_cast<GLenum>(value);
}

GLuint getMask(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return static_cast<GLuint>(value);
}

} // namespace

int ClippingNode::s_layer = -1;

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
    _alphaThreshold = 1.0f;
    _inverted = false;
    return true;
}

void ClippingNode::setStencil(Node* stencil)
{
    if (stencil == _stencil) {
        return;
    }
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
    if (_stencil == nullptr || renderer == nullptr) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const ModelViewScope modelView(_modelViewTransform);

    // Everything until the pop renders together, in order, at this node's place.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmd.init(_globalZOrder);
    _beforeVisitCmd.func = [this] { prepareStencil(); };
    renderer->addCommand(&_beforeVisitCmd);

    if (_alphaThreshold < 1.0f) {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(kAlphaTestProgram);
        if (program != nullptr) {
            setProgramRecursively(_stencil, program);
        }
    }
    _stencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [this] { useStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    visitChildrenAndDraw(renderer, flags);

    _afterVisitCmd.init(_globalZOrder);
    _afterVisitCmd.func = [this] { restoreStencil(); };
    renderer->addCommand(&_afterVisitCmd);

    renderer->popGroup();
}

// Render time

void ClippingNode::saveStencilState()
{
    _saved.stencilTestEnabled = glIsEnabled(GL_STENCIL_TEST);
    _saved.stencilWriteMask = getMask(GL_STENCIL_WRITEMASK);
    _saved.stencilFunc = getEnum(GL_STENCIL_FUNC);
    GLint ref = 0;
    glGetIntegerv(GL_STENCIL_REF, &ref);
    _saved.stencilRef = ref;
    _saved.stencilValueMask = getMask(GL_STENCIL_VALUE_MASK);
    _saved.stencilFail = getEnum(GL_STENCIL_FAIL);
    _saved.stencilPassDepthFail = getEnum(GL_STENCIL_PASS_DEPTH_FAIL);
    _saved.stencilPassDepthPass = getEnum(GL_STENCIL_PASS_DEPTH_PASS);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &_saved.depthWriteMask);
    glGetBooleanv(GL_COLOR_WRITEMASK, _saved.colorWriteMask);
}

void ClippingNode::drawFullScreenQuad()
{
    const MatrixStackScope projection(Director::MatrixStackType::MATRIX_STACK_PROJECTION, Mat4::IDENTITY);
    const ModelViewScope modelView(Mat4::IDENTITY);
    ImmediateDraw::drawSolidRect(Vec2(-1.0f, -1.0f), Vec2(1.0f, 1.0f), Color4F(1.0f, 1.0f, 1.0f, 1.0f));
}

void ClippingNode::prepareStencil()
{
    ++s_layer;
    saveStencilState();

    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    _clipping = s_layer < stencilBits && s_layer < kMaxLayers;
    if (!_clipping) {
        if (!_depthWarned) {
            log("ClippingNode: nested %d deep with %d stencil bits; this node does not clip", s_layer + 1,
                static_cast<int>(stencilBits));
            _depthWarned = true;
        }
        // The stencil shape must not reach the screen; clipping by outer nodes stays.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        return;
    }

    const GLint mask = 1 << s_layer;
    _layerMask = mask | (mask - 1);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(static_cast<GLuint>(mask));
    glDepthMask(GL_FALSE);

    // Clear this node's bit everywhere (set it when inverted) without touching colours.
    glStencilFunc(GL_NEVER, mask, static_cast<GLuint>(mask));
    glStencilOp(_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuad();

    // The stencil, drawn next, sets the bit (clears it when inverted) where it covers.
    glStencilFunc(GL_NEVER, mask, static_cast<GLuint>(mask));
    glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);

    // Set here rather than when visiting, so each clipping node draws its stencil with
    // its own threshold even when several share the program.
    if (_alphaThreshold < 1.0f) {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(kAlphaTestProgram);
        if (program != nullptr) {
            program->use();
            program->setUniformLocationWith1f(program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE),
                _alphaThreshold);
        }
    }
}

void ClippingNode::useStencil()
{
    glDepthMask(_saved.depthWriteMask);
    if (!_clipping) {
        glColorMask(_saved.colorWriteMask[0], _saved.colorWriteMask[1], _saved.colorWriteMask[2],
            _saved.colorWriteMask[3]);
        return;
    }
    // Content draws only where this node's bit and every enclosing node's bit are set.
    glStencilFunc(GL_EQUAL, _layerMask, static_cast<GLuint>(_layerMask));
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void ClippingNode::restoreStencil()
{
    if (_clipping) {
        glStencilFunc(_saved.stencilFunc, _saved.stencilRef, _saved.stencilValueMask);
        glStencilOp(_saved.stencilFail, _saved.stencilPassDepthFail, _saved.stencilPassDepthPass);
        glStencilMask(_saved.stencilWriteMask);
        if (!_saved.stencilTestEnabled) {
            glDisable(GL_STENCIL_TEST);
        }
    }
    --s_layer;
}

} // namespace engine
