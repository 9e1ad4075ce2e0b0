/*
 * Stores one uniform value on the CPU and sends it to the GL program when apply runs. The setters
 * only write into a shared union and clear the callback flag, so nothing reaches GL until apply.
 * There the type recorded in the uniform, not the setter last used, decides which union member is
 * read, so setter and uniform type have to agree. A callback replaces this path until a plain
 * value is set again.
 */
#include "engine/render/UniformValue.h"

#include <cstring>

#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"

namespace engine {

UniformValue::UniformValue(Uniform* uniform, GLProgram* glprogram)
    : _uniform(uniform)
    , _glprogram(glprogram)
{
}

void UniformValue::setInt(int value)
{
    _value.intValue = value;
    useStoredValue();
}

void UniformValue::setFloat(float value)
{
    _value.floats[0] = value;
    useStoredValue();
}

void UniformValue::setVec2(const Vec2& value)
{
    _value.floats[0] = value.x;
    _value.floats[1] = value.y;
    useStoredValue();
}

void UniformValue::setVec3(const Vec3& value)
{
    _value.floats[0] = value.x;
    _value.floats[1] = value.y;
    _value.floats[2] = value.z;
    useStoredValue();
}

void UniformValue::setVec4(const Vec4& value)
{
    _value.floats[0] = value.x;
    _value.floats[1] = value.y;
    _value.floats[2] = value.z;
    _value.floats[3] = value.w;
    useStoredValue();
}

// Copies all of the matrix into the union's 16 floats, overwriting whatever smaller value shared
// those bytes.
void UniformValue::setMat4(const Mat4& value)
{
    std::memcpy(_value.floats, value.m, sizeof(value.m));
    useStoredValue();
}

void UniformValue::setTexture(GLuint textureId, GLuint textureUnit)
{
    _value.texture.textureId = textureId;
    _value.texture.textureUnit = textureUnit;
    useStoredValue();
}

void UniformValue::setCallback(const Callback& callback)
{
    // An empty callback still switches the mode: apply then uploads nothing and does not fall back
    // to the stored value.
    _callback = callback;
    _useCallback = true;
}

void UniformValue::apply()
{
    if (_uniform == nullptr || _glprogram == nullptr) {
        return;
    }
    if (_useCallback) {
        if (_callback) {
            _callback(_glprogram, _uniform);
        }
        return;
    }
    // Location and type are read at upload time, so a value kept across setUniform goes to the new
    // uniform.
    const GLint location = _uniform->location;
    const float* f = _value.floats;
    switch (_uniform->type) {
    case GL_INT:
        _glprogram->setUniformLocationWith1i(location, _value.intValue);
        break;
    case GL_FLOAT:
        _glprogram->setUniformLocationWith1f(location, f[0]);
        break;
    case GL_FLOAT_VEC2:
        _glprogram->setUniformLocationWith2f(location, f[0], f[1]);
        break;
    case GL_FLOAT_VEC3:
        _glprogram->setUniformLocationWith3f(location, f[0], f[1], f[2]);
        break;
    case GL_FLOAT_VEC4:
        _glprogram->setUniformLocationWith4f(location, f[0], f[1], f[2], f[3]);
        break;
    case GL_FLOAT_MAT4:
        _glprogram->setUniformLocationWithMatrix4fv(location, f, 1);
        break;
    // The sampler itself receives the unit number, not the texture id; the texture is then bound
    // to that same unit. For texture 7 on unit 2 the uniform is set to 2 and texture 7 is bound to
    // unit 2.
    case GL_SAMPLER_2D:
        _glprogram->setUniformLocationWith1i(location, static_cast<GLint>(_value.texture.textureUnit));
        GL::bindTexture2DN(_value.texture.textureUnit, _value.texture.textureId);
        break;
    // Uniform types without a case here, such as GL_FLOAT_MAT3, are skipped silently.
    default:
        break;
    }
}

} // namespace engine
