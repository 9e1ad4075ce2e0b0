#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

namespace engine {
namespace GL {

// Texture units the cache tracks.
constexpr int MAX_ACTIVE_TEXTURE = 16;
// Generic vertex attributes the cache tracks.
constexpr int MAX_VERTEX_ATTRIBS = 16;

// Bit i stands for the attribute at fixed location i.
constexpr uint32_t VERTEX_ATTRIB_FLAG_NONE = 0;
constexpr uint32_t VERTEX_ATTRIB_FLAG_POSITION = 1 << 0;
constexpr uint32_t VERTEX_ATTRIB_FLAG_COLOR = 1 << 1;
constexpr uint32_t VERTEX_ATTRIB_FLAG_TEX_COORDS = 1 << 2;
constexpr uint32_t VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
    VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORDS;

// The state the engine changes most goes through these functions, which skip every GL
// call whose effect is already in place. Code that changes that state with direct GL
// calls must call invalidateStateCache afterwards. Main thread only.

// Forgets every cached value; resets the matrix stacks first.
void invalidateStateCache();

void useProgram(GLuint program);
void deleteProgram(GLuint program);

// (GL_ONE, GL_ZERO) turns blending off.
void blendFunc(GLenum sfactor, GLenum dfactor);
void setBlending(GLenum sfactor, GLenum dfactor);

void bindTexture2D(GLuint texture);
// A unit outside 0..15 is bound straight through, without the cache.
void bindTexture2DN(GLuint textureUnit, GLuint texture);
void deleteTexture(GLuint texture);

// Does nothing unless vertex array objects are supported.
void bindVAO(GLuint vaoId);
// Binds VAO 0 first, then switches only the attributes whose state changes.
void enableVertexAttribs(uint32_t flags);

// Nothing to do: programs read the projection when they upload their uniforms.
void setProjectionMatrixDirty();

} // namespace GL
} // namespace engine
