/*
 * Remembers the program, blending, textures, vertex array object and attribute arrays last set, so
 * that repeated requests cost no GL call. Each function compares the request with one shared
 * record, updates the record and calls GL only on a difference. The deleting functions also drop
 * the deleted name from the record.
 */
#include "engine/render/GLStateCache.h"

#include "engine/core/Configuration.h"
#include "engine/render/GLExtensions.h"
#include "engine/render/RenderContext.h"

namespace engine {
namespace GL {

namespace {

// -1 marks "unknown": the next request always reaches GL.
constexpr GLuint UNKNOWN = static_cast<GLuint>(-1);

struct CachedState {
    GLuint currentProgram = UNKNOWN;
    GLenum blendingSource = UNKNOWN;
    GLenum blendingDest = UNKNOWN;
    GLenum activeTexture = UNKNOWN;
    GLuint boundTextures[MAX_ACTIVE_TEXTURE];
    uint32_t attributeFlags = 0;
    GLuint vao = 0;

    // The texture array has no initialiser of its own; without this its first comparisons would
    // read indeterminate values.
    CachedState() { forgetTextures(); }

    void forgetTextures()
    {
        for (GLuint& texture : boundTextures) {
            texture = UNKNOWN;
        }
    }
};

CachedState& state()
{
    static CachedState cached;
    return cached;
}

bool vertexArraysUsable()
{
    return Configuration::getInstance()->supportsShareableVAO() && GLExtensions::hasVertexArrayObjects();
}

} // namespace

void invalidateStateCache()
{
    RenderContext::resetMatrixStacks();
    CachedState& cached = state();
    cached.attributeFlags = 0;
    cached.currentProgram = UNKNOWN;
    cached.forgetTextures();
    // The active unit too: whoever invalidates may have switched it with a direct call.
    cached.activeTexture = UNKNOWN;
    cached.blendingSource = UNKNOWN;
    cached.blendingDest = UNKNOWN;
    cached.vao = 0;
}

void useProgram(GLuint program)
{
    CachedState& cached = state();
    if (program != cached.currentProgram) {
        cached.currentProgram = program;
        glUseProgram(program);
    }
}

void deleteProgram(GLuint program)
{
    CachedState& cached = state();
    // GL may give a deleted name to a new program. If the old record stayed, useProgram would take
    // the new one for current and skip glUseProgram.
    if (program == cached.currentProgram) {
        cached.currentProgram = UNKNOWN;
    }
    glDeleteProgram(program);
}

void blendFunc(GLenum sfactor, GLenum dfactor)
{
    CachedState& cached = state();
    // Both factors must match, since glBlendFunc sets them as a pair.
    if (sfactor == cached.blendingSource && dfactor == cached.blendingDest) {
        return;
    }
    cached.blendingSource = sfactor;
    cached.blendingDest = dfactor;
    setBlending(sfactor, dfactor);
}

// Issues the calls without consulting or updating the cached pair; blendFunc does the recording.
// Factors one and zero, under GL's default add equation, yield the source colour unchanged, so
// blending can simply be disabled.
void setBlending(GLenum sfactor, GLenum dfactor)
{
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
    }
}

void bindTexture2D(GLuint texture)
{
    bindTexture2DN(0, texture);
}

void bindTexture2DN(GLuint textureUnit, GLuint texture)
{
    CachedState& cached = state();
    if (textureUnit >= static_cast<GLuint>(MAX_ACTIVE_TEXTURE)) {
        // Untracked unit: bind it, and forget the active unit since it changed behind the cache.
        glActiveTexture(GL_TEXTURE0 + textureUnit);
        glBindTexture(GL_TEXTURE_2D, texture);
        cached.activeTexture = UNKNOWN;
        return;
    }
    if (cached.boundTextures[textureUnit] == texture) {
        return;
    }
    // With unit 0 active, bindTexture2DN(3, 7) records 7 for unit 3, switches to unit 3 and binds.
    // The same call again returns above without any GL call.
    cached.boundTextures[textureUnit] = texture;
    const GLenum unit = GL_TEXTURE0 + textureUnit;
    if (cached.activeTexture != unit) {
        cached.activeTexture = unit;
        glActiveTexture(unit);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
}

void deleteTexture(GLuint texture)
{
    CachedState& cached = state();
    // One texture may be bound to several units, so the whole table is searched. A stale entry
    // would hide the first bind of a new texture that received the same name.
    for (GLuint& bound : cached.boundTextures) {
        if (bound == texture) {
            bound = UNKNOWN;
        }
    }
    glDeleteTextures(1, &texture);
}

void bindVAO(GLuint vaoId)
{
    if (!vertexArraysUsable()) {
        return;
    }
    CachedState& cached = state();
    if (cached.vao != vaoId) {
        cached.vao = vaoId;
        GLExtensions::bindVertexArray(vaoId);
    }
}

void enableVertexAttribs(uint32_t flags)
{
    // Enabled arrays belong to the bound vertex array object, and the cached mask describes those
    // of object 0.
    bindVAO(0);
    CachedState& cached = state();
    for (int i = 0; i < MAX_VERTEX_ATTRIBS; ++i) {
        const uint32_t bit = 1u << i;
        const bool enabled = (flags & bit) != 0;
        // Going from mask 7 to mask 5 differs only in bit 1, so the loop makes a single call,
        // disabling attribute 1.
        if (enabled == ((cached.attributeFlags & bit) != 0)) {
            continue;
        }
        if (enabled) {
            glEnableVertexAttribArray(i);
        } else {
            glDisableVertexAttribArray(i);
        }
    }
    cached.attributeFlags = flags;
}

void setProjectionMatrixDirty() {}

} // namespace GL
} // namespace engine
