#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"
#include "engine/render/Uniform.h"
#include "engine/render/VertexAttrib.h"

namespace engine {

// One GL program made of a vertex and a fragment shader. Every shader gets the shared
// "ENG_" uniform header; the engine's attribute names are bound to fixed locations
// before linking; every uniform upload goes through a per-location cache of the last
// bytes sent, so unchanged values cost no GL call.
class GLProgram : public Ref {
public:
    enum {
        VERTEX_ATTRIB_POSITION = 0,
        VERTEX_ATTRIB_COLOR = 1,
        VERTEX_ATTRIB_TEX_COORD = 2,
        VERTEX_ATTRIB_NORMAL = 3,
    };

    // Indices into the built-in uniform locations.
    enum {
        UNIFORM_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    static const char* const ATTRIBUTE_NAME_POSITION;
    static const char* const ATTRIBUTE_NAME_COLOR;
    static const char* const ATTRIBUTE_NAME_TEX_COORD;
    static const char* const ATTRIBUTE_NAME_NORMAL;
    static const char* const UNIFORM_NAME_ALPHA_TEST_VALUE;
    // Names of the built-in uniforms, in index order.
    static const char* const BUILTIN_UNIFORM_NAMES[UNIFORM_MAX];

    // Shown in every log line about this program.
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }

    // Creates the program object and compiles the given sources (null skips one).
    // False when a shader does not compile; its info log is written to the log.
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource);
    // Must come before link.
    void bindAttribLocation(const std::string& attributeName, GLuint index);
    // Binds the fixed attribute locations, links and records attributes and uniforms.
    // False, with the info log written to the log, when linking fails.
    bool link();
    // Reads the built-in uniform locations and points the samplers at units 0 to 3.
    void updateUniforms();

    void use();
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);

    // Null when the program has no such user uniform / active attribute. The pointers
    // stay valid until the next link.
    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    const std::unordered_map<std::string, Uniform>& getUniforms() const { return _userUniforms; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return _vertexAttribs; }

    GLint getUniformLocation(const std::string& name) const;
    GLint getBuiltinUniformLocation(int index) const { return _builtInUniforms[index]; }
    GLuint getProgram() const { return _program; }

    bool usesTime() const { return _flags.usesTime; }
    bool usesRandom() const { return _flags.usesRandom; }

    // Each sends only when the bytes differ from those last sent to the location.
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrix, unsigned int count);

    virtual std::string getDescription() const;

    ~GLProgram() override;

private:
    struct Flags {
        bool usesTime = false;
        bool usesMVP = false;
        bool usesMV = false;
        bool usesP = false;
        bool usesRandom = false;
    };

    bool compileShader(GLuint* shader, GLenum type, const char* source);
    void bindPredefinedVertexAttribs();
    void parseVertexAttribs();
    void parseUniforms();
    // Whether the value must be sent; stores it when so.
    bool updateUniformLocation(GLint location, const void* data, size_t bytes);
    void deleteShaders();

    GLuint _program = 0;
    GLuint _vertShader = 0;
    GLuint _fragShader = 0;
    GLint _builtInUniforms[UNIFORM_MAX] = {};
    std::unordered_map<GLint, std::vector<uint8_t>> _uniformValueCache;
    Flags _flags;
    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
    std::string _name;
};

} // namespace engine
