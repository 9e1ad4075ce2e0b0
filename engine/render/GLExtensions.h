#pragma once

#include <GLES2/gl2.h>

namespace engine {

// Entry points of the OES vertex-array-object and buffer-mapping extensions. The GLES2
// library does not export them, so they are fetched from the driver (through hostkit) on first use (a current
// context is needed then). Calls through a missing entry point do nothing.
class GLExtensions {
public:
    // All three vertex-array-object entry points were found.
    static bool hasVertexArrayObjects();
    // Both buffer-mapping entry points were found.
    static bool hasMapBuffer();
    // Whether textures can be stored as BGRA (GL_EXT_texture_format_BGRA8888). Asked of
    // the current context; false while none is current.
    static bool hasBGRA8888Textures();

    static void genVertexArrays(GLsizei count, GLuint* arrays);
    static void bindVertexArray(GLuint array);
    static void deleteVertexArrays(GLsizei count, const GLuint* arrays);
    // Null when mapping is unavailable or fails.
    static void* mapBuffer(GLenum target, GLenum access);
    static GLboolean unmapBuffer(GLenum target);
};

} // namespace engine
