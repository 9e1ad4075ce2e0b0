#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"
#include "engine/render/UniformValue.h"
#include "engine/render/VertexAttribValue.h"

namespace engine {

class GLProgram;

// A program with a value for each of its user uniforms and vertex attributes, applied
// in one call before a draw. One state per program is shared through
// GLProgramStateCache, so a value set on it is seen by every node using that program.
class GLProgramState : public Ref {
public:
    // The shared state of the named built-in program; null when there is no such program.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& name);
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* glprogram);

    GLProgramState() = default;
    ~GLProgramState() override;

    bool init(GLProgram* glprogram);

    // Program, built-in uniforms, attributes and user uniforms.
    void apply(const Mat4& modelView);
    void applyGLProgram(const Mat4& modelView);
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    GLProgram* getGLProgram() const { return _glprogram; }
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    size_t getUniformCount() const { return _uniforms.size(); }
    size_t getVertexAttribCount() const { return _attributes.size(); }

    // Null when the program has no user uniform / attribute of that name.
    UniformValue* getUniformValue(const std::string& name);
    VertexAttribValue* getVertexAttribValue(const std::string& name);

    // Each does nothing when the program has no user uniform of that name.
    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformVec4(const std::string& name, const Vec4& value);
    void setUniformMat4(const std::string& name, const Mat4& value);
    void setUniformTexture(const std::string& name, GLuint textureId, GLuint textureUnit);
    void setUniformCallback(const std::string& name, const UniformValue::Callback& callback);

    // Each does nothing when the program has no active attribute of that name.
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
        const GLvoid* pointer);
    void setVertexAttribCallback(const std::string& name, const VertexAttribValue::Callback& callback);

private:
    void refreshRecords();
    void markEnabled(const VertexAttribValue& value);

    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    uint32_t _vertexAttribsFlags = 0;
    GLProgram* _glprogram = nullptr;
};

} // namespace engine
