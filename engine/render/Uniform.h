#pragma once

#include <GLES2/gl2.h>

#include <string>

namespace engine {

// An active uniform of a linked program.
struct Uniform {
    GLint location = -1;
    // Array length; 1 for a plain uniform.
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

} // namespace engine
