#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>

#include "engine/core/BlendFunc.h"
#include "engine/core/Mat4.h"
#include "engine/core/Vec4.h"
#include "engine/render/RenderCommand.h"

namespace engine {

class GLProgram;
class GLProgramState;
struct Uniform;

// An indexed mesh from the caller's GL buffers. The renderer chains consecutive mesh
// commands of equal material id between one preBatchDraw and one postBatchDraw.
class MeshCommand : public RenderCommand {
public:
    MeshCommand() { _type = Type::MESH_COMMAND; }
    ~MeshCommand() override;

    MeshCommand(const MeshCommand&) = delete;
    MeshCommand& operator=(const MeshCommand&) = delete;

    // The buffers stay the caller's. The material id is derived from program, texture,
    // buffers and blend function.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
        GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat, ptrdiff_t indexCount,
        const Mat4& mv);

    void setCullFaceEnabled(bool enabled) { _cullFaceEnabled = enabled; }
    void setCullFace(GLenum cullFace) { _cullFace = cullFace; }
    void setDepthTestEnabled(bool enabled) { _depthTestEnabled = enabled; }
    void setDepthWriteEnabled(bool enabled) { _depthWriteEnabled = enabled; }
    void setDisplayColor(const Vec4& color) { _displayColor = color; }
    // Groups of four floats; not copied.
    void setMatrixPalette(const float* matrixPalette, int matrixPaletteSize);

    void preBatchDraw();
    void batchDraw();
    void postBatchDraw();

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getVAO() const { return _vao; }

private:
    void applyRenderState();
    void restoreRenderState();
    void buildVAO();
    void releaseVAO();
    void generateMaterialID();
    void matrixPaletteCallback(GLProgram* glProgram, Uniform* uniform);

    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::NO_BLEND;
    Vec4 _displayColor{1.0f, 1.0f, 1.0f, 1.0f};
    const float* _matrixPalette = nullptr;
    int _matrixPaletteSize = 0;
    uint32_t _materialID = 0;
    GLuint _vao = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    GLenum _primitive = GL_TRIANGLES;
    GLenum _indexFormat = GL_UNSIGNED_SHORT;
    ptrdiff_t _indexCount = 0;
    bool _cullFaceEnabled = false;
    GLenum _cullFace = GL_BACK;
    bool _depthTestEnabled = false;
    bool _depthWriteEnabled = false;
    Mat4 _mv;
};

} // namespace engine
