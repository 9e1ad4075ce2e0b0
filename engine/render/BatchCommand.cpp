/*
 * Stores one atlas draw and replays it later, so the program and whatever the callback uses must
 * still exist when execute runs.
 */
#include "engine/render/BatchCommand.h"

#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"

namespace engine {

void BatchCommand::set(float globalOrder, GLProgram* glProgram, const BlendFunc& blendType, GLuint textureID,
    std::function<void()> drawQuads, const Mat4& mv)
{
    _globalOrder = globalOrder;
    _glProgram = glProgram;
    _blendType = blendType;
    _textureID = textureID;
    _drawQuads = std::move(drawQuads);
    _mv = mv;
}

void BatchCommand::execute()
{
    if (_glProgram == nullptr || !_drawQuads) {
        return;
    }
    // The program has to be in use first, because OpenGL ES 2 sets uniforms on the current
    // program.
    _glProgram->use();
    _glProgram->setUniformsForBuiltins(_mv);
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _drawQuads();
}

} // namespace engine
