#pragma once

#include <GLES2/gl2.h>

#include <string>

namespace engine {

// An active vertex attribute of a linked program.
struct VertexAttrib {
    GLuint index = 0;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

} // namespace engine
