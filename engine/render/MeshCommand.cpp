/*
 * Draws an indexed mesh from buffers the caller owns, in three steps the renderer calls in order:
 * preBatchDraw sets state and binds the geometry, batchDraw runs once per command, and
 * postBatchDraw undoes the first step. Later commands of the same material id run batchDraw alone
 * and rely on the texture, blend function and buffers the first one bound. Where supported, a
 * vertex array is built on the first draw and kept until init changes what it recorded.
 */
#include "engine/render/MeshCommand.h"

#include <xxhash.h>

#include "engine/core/Configuration.h"
#include "engine/render/GLExtensions.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"

namespace engine {

MeshCommand::~MeshCommand()
{
    releaseVAO();
}

void MeshCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
    GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat, ptrdiff_t indexCount, const Mat4& mv)
{
    _globalOrder = globalOrder;
    _mv = mv;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    // Compared before the members are overwritten below, since the test needs the old values.
    // Unchanged buffers and state keep the vertex array from frame to frame.
    if (_vertexBuffer != vertexBuffer || _indexBuffer != indexBuffer || _glProgramState != glProgramState) {
        // The recorded attribute setup belongs to the old buffers.
        releaseVAO();
    }
    _textureID = textureID;
    _glProgramState = glProgramState;
    _blendType = blendType;
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    generateMaterialID();
}

void MeshCommand::setMatrixPalette(const float* matrixPalette, int matrixPaletteSize)
{
    // batchDraw reads through this pointer, so the floats must stay valid until the command has
    // been drawn.
    _matrixPalette = matrixPalette;
    _matrixPaletteSize = matrixPaletteSize;
}

void MeshCommand::generateMaterialID()
{
    const GLuint program = _glProgramState != nullptr && _glProgramState->getGLProgram() != nullptr
        ? _glProgramState->getGLProgram()->getProgram()
        : 0;
    // Display colour, palette and matrix are left out because batchDraw sets them for each
    // command, so meshes that differ in these can still share a batch.
    const uint32_t key[6] = {program, _textureID, _vertexBuffer, _indexBuffer, _blendType.src, _blendType.dst};
    _materialID = XXH32(key, sizeof(key), 0);
}

void MeshCommand::applyRenderState()
{
    if (_cullFaceEnabled) {
        glEnable(GL_CULL_FACE);
        glCullFace(_cullFace);
    }
    if (_depthTestEnabled || _depthWriteEnabled) {
        RenderContext::requireDepthStencil();
    }
    if (_depthTestEnabled) {
        glEnable(GL_DEPTH_TEST);
    }
    if (_depthWriteEnabled) {
        glDepthMask(GL_TRUE);
    }
}

// Switches features off instead of putting back earlier values. It reads the same flags as
// applyRenderState, so they must not change between the two calls.
void MeshCommand::restoreRenderState()
{
    if (_cullFaceEnabled) {
        glDisable(GL_CULL_FACE);
    }
    if (_depthTestEnabled) {
        glDisable(GL_DEPTH_TEST);
    }
    if (_depthWriteEnabled) {
        glDepthMask(GL_FALSE);
    }
}

void MeshCommand::releaseVAO()
{
    if (_vao != 0) {
        GLExtensions::deleteVertexArrays(1, &_vao);
        _vao = 0;
        GL::bindVAO(0);
    }
}

void MeshCommand::buildVAO()
{
    releaseVAO();
    GLExtensions::genVertexArrays(1, &_vao);
    GL::bindVAO(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    const uint32_t flags = _glProgramState->getVertexAttribsFlags();
    // The loop ends after the highest set bit: flags 5 (binary 101) enable attributes 0 and 2 and
    // stop at 3.
    for (GLuint i = 0; flags >> i != 0; ++i) {
        if ((flags >> i) & 1u) {
            glEnableVertexAttribArray(i);
        }
    }
    _glProgramState->applyAttributes(false);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    // A vertex array records the element buffer binding, so it is unbound first; clearing the
    // element buffer before that would leave the array without indices.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::preBatchDraw()
{
    if (_glProgramState == nullptr) {
        return;
    }
    applyRenderState();
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (Configuration::getInstance()->supportsShareableVAO() && GLExtensions::hasVertexArrayObjects() && _vao == 0) {
        buildVAO();
    }
    if (_vao != 0) {
        GL::bindVAO(_vao);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        _glProgramState->applyAttributes(true);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    }
}

void MeshCommand::batchDraw()
{
    if (_glProgramState == nullptr) {
        return;
    }
    _glProgramState->setUniformVec4("u_color", _displayColor);
    const bool hasPalette = _matrixPaletteSize != 0 && _matrixPalette != nullptr;
    if (hasPalette) {
        _glProgramState->setUniformCallback("u_matrixPalette",
            [this](GLProgram* glProgram, Uniform* uniform) { matrixPaletteCallback(glProgram, uniform); });
    }
    // The program must be current before applyUniforms, because glUniform calls write to the
    // program in use.
    _glProgramState->applyGLProgram(_mv);
    _glProgramState->applyUniforms();
    if (hasPalette) {
        // The state is shared: it must not keep calling into this command once it is gone.
        _glProgramState->setUniformCallback("u_matrixPalette", nullptr);
    }
    // With an element buffer bound, the null pointer means byte offset 0 in it.
    glDrawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, nullptr);
    if (Renderer* renderer = RenderContext::renderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<uint64_t>(_indexCount));
    }
}

void MeshCommand::matrixPaletteCallback(GLProgram*, Uniform* uniform)
{
    glUniform4fv(uniform->location, _matrixPaletteSize, _matrixPalette);
}

void MeshCommand::postBatchDraw()
{
    restoreRenderState();
    if (_vao != 0) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

} // namespace engine
