#pragma once

#include <GLES2/gl2.h>

#include <functional>

#include "engine/core/Mat4.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vec3.h"
#include "engine/core/Vec4.h"

namespace engine {

class GLProgram;
struct Uniform;

// The value of one user uniform of a program state: plain bytes of the uniform's GL
// type, or a callback that uploads it itself.
class UniformValue {
public:
    using Callback = std::function<void(GLProgram*, Uniform*)>;

    UniformValue() = default;
    UniformValue(Uniform* uniform, GLProgram* glprogram);

    void setInt(int value);
    void setFloat(float value);
    void setVec2(const Vec2& value);
    void setVec3(const Vec3& value);
    void setVec4(const Vec4& value);
    void setMat4(const Mat4& value);
    void setTexture(GLuint textureId, GLuint textureUnit);
    void setCallback(const Callback& callback);

    // Uploads through the program's value cache (or runs the callback).
    void apply();

    Uniform* getUniform() const { return _uniform; }
    void setUniform(Uniform* uniform) { _uniform = uniform; }
    bool usesCallback() const { return _useCallback; }
    // The stored floats (the first four); zero until set.
    const float* getFloats() const { return _value.floats; }

private:
    void useStoredValue() { _useCallback = false; }

    Uniform* _uniform = nullptr;
    GLProgram* _glprogram = nullptr;
    bool _useCallback = false;
    // The largest member first, so the empty initialiser zeroes all of it.
    union Value {
        float floats[16];
        int intValue;
        struct {
            GLuint textureId;
            GLuint textureUnit;
        } texture;
    } _value = {};
    Callback _callback;
};

} // namespace engine
