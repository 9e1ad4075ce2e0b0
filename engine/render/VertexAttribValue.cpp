/*
 * Records how a vertex attribute is to be set up and replays that on apply, with the latest setter
 * deciding between pointer and callback.
 */
#include "engine/render/VertexAttribValue.h"

#include "engine/render/VertexAttrib.h"

namespace engine {

void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, const GLvoid* pointer)
{
    // Only the address is kept. With no array buffer bound, GL reads the vertices at draw time, so
    // that memory must still be valid then.
    _pointer = Pointer{size, type, normalized, stride, pointer};
    _callback = nullptr;
    _useCallback = false;
    _enabled = true;
}

void VertexAttribValue::setCallback(const Callback& callback)
{
    _callback = callback;
    _useCallback = true;
    _enabled = true;
}

void VertexAttribValue::apply()
{
    if (!_enabled || _vertexAttrib == nullptr) {
        return;
    }
    if (_useCallback) {
        if (_callback) {
            _callback(_vertexAttrib);
        }
        return;
    }
    glVertexAttribPointer(_vertexAttrib->index, _pointer.size, _pointer.type, _pointer.normalized, _pointer.stride,
        _pointer.pointer);
}

} // namespace engine
