#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>

#include "engine/core/BlendFunc.h"
#include "engine/core/Mat4.h"
#include "engine/render/RenderCommand.h"

namespace engine {

class GLProgramState;
struct TexturedQuad;

// Quads of one texture, program state and blend function. The renderer merges
// neighbouring quad commands of the same non-zero material id into one draw call.
class QuadCommand : public RenderCommand {
public:
    QuadCommand() { _type = Type::QUAD_COMMAND; }

    // The quads are neither copied nor owned: they must stay valid until the frame is
    // rendered. The program state must not be null.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
        const TexturedQuad* quads, ptrdiff_t quadCount, const Mat4& mv);

    // Binds the texture, sets the blend function and applies the program state.
    void useMaterial() const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    const TexturedQuad* getQuads() const { return _quads; }
    ptrdiff_t getQuadCount() const { return _quadsCount; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

private:
    void generateMaterialID();

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::NO_BLEND;
    const TexturedQuad* _quads = nullptr;
    ptrdiff_t _quadsCount = 0;
    Mat4 _mv;
};

} // namespace engine
