#include "engine/scene/StencilClipper.h"

#include "engine/core/Log.h"
#include "engine/render/ImmediateDraw.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/MatrixStackScope.h"

namespace engine {

namespace {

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

int StencilClipper::s_layer = -1;

void StencilClipper::save()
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

void StencilClipper::drawFullScreenQuad()
{
    const MatrixStackScope projection(Director::MatrixStackType::MATRIX_STACK_PROJECTION, Mat4::IDENTITY);
    const ModelViewScope modelView(Mat4::IDENTITY);
    ImmediateDraw::drawSolidRect(Vec2(-1.0f, -1.0f), Vec2(1.0f, 1.0f), Color4F(1.0f, 1.0f, 1.0f, 1.0f));
}

void StencilClipper::prepare(bool inverted)
{
    ++s_layer;
    // Drawing goes without a stencil buffer until the first clipper needs one.
    RenderContext::requireDepthStencil();
    save();

    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    _clipping = s_layer < stencilBits && s_layer < kMaxLayers;
    if (!_clipping) {
        if (!_depthWarned) {
            log("Stencil clipping nested %d deep with %d stencil bits; this one does not clip", s_layer + 1,
                static_cast<int>(stencilBits));
            _depthWarned = true;
        }
        // The stencil shape must not reach the screen; clipping by outer clippers stays.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        return;
    }

    const GLint mask = 1 << s_layer;
    _layerMask = mask | (mask - 1);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(static_cast<GLuint>(mask));
    glDepthMask(GL_FALSE);

    // Clear this clipper's bit everywhere (set it when inverted) without touching colours.
    glStencilFunc(GL_NEVER, mask, static_cast<GLuint>(mask));
    glStencilOp(inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuad();

    // The stencil shape, drawn next, sets the bit (clears it when inverted) where it covers.
    glStencilFunc(GL_NEVER, mask, static_cast<GLuint>(mask));
    glStencilOp(inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void StencilClipper::use()
{
    glDepthMask(_saved.depthWriteMask);
    if (!_clipping) {
        glColorMask(_saved.colorWriteMask[0], _saved.colorWriteMask[1], _saved.colorWriteMask[2],
            _saved.colorWriteMask[3]);
        return;
    }
    // Content draws only where this clipper's bit and every enclosing one's are set.
    glStencilFunc(GL_EQUAL, _layerMask, static_cast<GLuint>(_layerMask));
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilClipper::restore()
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
