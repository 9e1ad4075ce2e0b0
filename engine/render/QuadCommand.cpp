/*
 * Describes a run of quads by pointer and reduces its program, texture and blend function to one
 * hash, which the renderer compares to decide what can share a draw call. The hash is recomputed
 * in init when one of those three changes.
 */
#include "engine/render/QuadCommand.h"

#include <xxhash.h>

#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/GLStateCache.h"

namespace engine {

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
    const TexturedQuad* quads, ptrdiff_t quadCount, const Mat4& mv)
{
    _globalOrder = globalOrder;
    _quads = quads;
    _quadsCount = quadCount;
    _mv = mv;

    if (_textureID != textureID || _blendType != blendType || _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        generateMaterialID();
    }
}

void QuadCommand::generateMaterialID()
{
    // States with uniform values of their own are never merged: each command would need them applied.
    if (_glProgramState == nullptr || _glProgramState->getUniformCount() > 0) {
        _materialID = 0;
        return;
    }
    // The model-view matrix is not part of the key: the renderer transforms the vertices on the
    // CPU, so quads under different matrices can still be merged.
    const uint32_t key[4] = {
        _glProgramState->getGLProgram()->getProgram(),
        _textureID,
        _blendType.src,
        _blendType.dst,
    };
    _materialID = XXH32(key, sizeof(key), 0);
}

void QuadCommand::useMaterial() const
{
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _glProgramState->apply(_mv);
}

} // namespace engine
