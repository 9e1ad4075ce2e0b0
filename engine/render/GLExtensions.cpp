/*
 * Reaches optional GLES2 functions through pointers that are looked up once and kept for the life
 * of the process. The vertex array and buffer calls go through entryPoints, which fills the table
 * on its first run, and they give a neutral result when a function is missing. Texture format
 * support is found separately, by searching the context's extension string.
 */
#include "engine/render/GLExtensions.h"

#include <GLES2/gl2ext.h>

#include "hostkit/GLSurface.h"

namespace engine {

namespace {

struct EntryPoints {
    PFNGLGENVERTEXARRAYSOESPROC genVertexArrays = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArray = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArrays = nullptr;
    PFNGLMAPBUFFEROESPROC mapBuffer = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmapBuffer = nullptr;
};

template <class Function>
Function lookUp(const char* name)
{
    return reinterpret_cast<Function>(hostkit::glProcAddress(name));
}

const EntryPoints& entryPoints()
{
    // The lookups run once, so a pointer that comes back null stays null for the rest of the
    // process.
    static const EntryPoints points = [] {
        EntryPoints found;
        found.genVertexArrays = lookUp<PFNGLGENVERTEXARRAYSOESPROC>("glGenVertexArraysOES");
        found.bindVertexArray = lookUp<PFNGLBINDVERTEXARRAYOESPROC>("glBindVertexArrayOES");
        found.deleteVertexArrays = lookUp<PFNGLDELETEVERTEXARRAYSOESPROC>("glDeleteVertexArraysOES");
        found.mapBuffer = lookUp<PFNGLMAPBUFFEROESPROC>("glMapBufferOES");
        found.unmapBuffer = lookUp<PFNGLUNMAPBUFFEROESPROC>("glUnmapBufferOES");
        return found;
    }();
    return points;
}

} // namespace

bool GLExtensions::hasVertexArrayObjects()
{
    const EntryPoints& points = entryPoints();
    // All three are required: arrays that can be made but not bound or deleted are of no use.
    return points.genVertexArrays != nullptr && points.bindVertexArray != nullptr
        && points.deleteVertexArrays != nullptr;
}

bool GLExtensions::hasBGRA8888Textures()
{
    // One driver per process: the answer is kept once a context gave it.
    static int known = -1;
    // -1 means not asked yet, 0 means no and 1 means yes.
    if (known < 0) {
        const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        // Without a context known stays -1, so a later call asks again.
        if (list == nullptr) {
            return false;
        }
        known = hostkit::hasExtensionName(list, "GL_EXT_texture_format_BGRA8888") ? 1 : 0;
    }
    return known == 1;
}

bool GLExtensions::hasMapBuffer()
{
    return entryPoints().mapBuffer != nullptr && entryPoints().unmapBuffer != nullptr;
}

void GLExtensions::genVertexArrays(GLsizei count, GLuint* arrays)
{
    if (entryPoints().genVertexArrays != nullptr) {
        entryPoints().genVertexArrays(count, arrays);
    } else {
        // Zeroes the names so the caller does not read uninitialised values; 0 is also the name of
        // the default vertex array.
        for (GLsizei i = 0; i < count; ++i) {
            arrays[i] = 0;
        }
    }
}

void GLExtensions::bindVertexArray(GLuint array)
{
    if (entryPoints().bindVertexArray != nullptr) {
        entryPoints().bindVertexArray(array);
    }
}

void GLExtensions::deleteVertexArrays(GLsizei count, const GLuint* arrays)
{
    if (entryPoints().deleteVertexArrays != nullptr) {
        entryPoints().deleteVertexArrays(count, arrays);
    }
}

void* GLExtensions::mapBuffer(GLenum target, GLenum access)
{
    return entryPoints().mapBuffer != nullptr ? entryPoints().mapBuffer(target, access) : nullptr;
}

GLboolean GLExtensions::unmapBuffer(GLenum target)
{
    // A driver also returns GL_FALSE when the buffer's contents were lost while mapped, so the two
    // cases look alike to the caller.
    return entryPoints().unmapBuffer != nullptr ? entryPoints().unmapBuffer(target) : GL_FALSE;
}

} // namespace engine
