#pragma once

#include <GLES2/gl2.h>

#include <functional>

namespace engine {

struct VertexAttrib;

// The value of one vertex attribute of a program state: an attribute pointer, or a
// callback that sets the attribute up itself. Disabled until one is given.
class VertexAttribValue {
public:
    using Callback = std::function<void(VertexAttrib*)>;

    VertexAttribValue() = default;
    explicit VertexAttribValue(VertexAttrib* vertexAttrib)
        : _vertexAttrib(vertexAttrib)
    {
    }

    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, const GLvoid* pointer);
    void setCallback(const Callback& callback);

    // glVertexAttribPointer (or the callback); nothing while disabled.
    void apply();

    VertexAttrib* getVertexAttrib() const { return _vertexAttrib; }
    void setVertexAttrib(VertexAttrib* vertexAttrib) { _vertexAttrib = vertexAttrib; }
    bool isEnabled() const { return _enabled; }

private:
    struct Pointer {
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        const GLvoid* pointer = nullptr;
    };

    VertexAttrib* _vertexAttrib = nullptr;
    bool _useCallback = false;
    bool _enabled = false;
    Pointer _pointer;
    Callback _callback;
};

} // namespace engine
