/*
 * Draws polygons, outlines and rectangles at once from points in the caller's memory, in a single
 * colour. Every shape ends in drawPrimitive, which fetches the shared shader on first use, sets
 * its uniforms, draws and adds to the renderer's counts. Blending is not set here, so the mode
 * already in place applies.
 */
#include "engine/render/ImmediateDraw.h"

#include <GLES2/gl2.h>

#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace ImmediateDraw {

namespace {

static_assert(sizeof(Vec2) == 2 * sizeof(float), "points are read as tightly packed float pairs");

struct ModuleState {
    bool initialised = false;
    GLProgram* shader = nullptr;
    GLint colorLocation = -1;
    Color4F color{1.0f, 1.0f, 1.0f, 1.0f};
};

ModuleState& module()
{
    static ModuleState state;
    return state;
}

void drawPrimitive(GLenum mode, const Vec2* points, unsigned int count, const Color4F& color)
{
    if (points == nullptr || count == 0) {
        return;
    }
    lazyInit();
    ModuleState& state = module();
    if (state.shader == nullptr) {
        return;
    }
    // The program must be in use before its uniforms are set, as GL writes them to the current
    // program.
    state.shader->use();
    state.shader->setUniformsForBuiltins();
    const GLfloat colour[4] = {color.r, color.g, color.b, color.a};
    state.shader->setUniformLocationWith4fv(state.colorLocation, colour, 1);

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    // Stride 0 means tightly packed pairs, the layout asserted above. With no array buffer bound,
    // GL reads the points during glDrawArrays, so they need not outlive the call.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, points);
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));

    if (Renderer* renderer = RenderContext::renderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(count);
    }
}

} // namespace

void lazyInit()
{
    ModuleState& state = module();
    if (state.initialised) {
        return;
    }
    state.shader = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    // The initialised flag stays false here, so the next draw asks for the program again.
    if (state.shader == nullptr) {
        return;
    }
    state.shader->retain();
    state.colorLocation = state.shader->getUniformLocation("u_color");
    state.initialised = true;
}

// Drawing afterwards is allowed: lazyInit then fetches and retains the program anew.
void free()
{
    ModuleState& state = module();
    if (state.shader != nullptr) {
        state.shader->release();
        state.shader = nullptr;
    }
    state.initialised = false;
}

void drawSolidPoly(const Vec2* points, unsigned int count, Color4F color)
{
    // A fan joins every triangle to the first point, which fills convex polygons correctly.
    drawPrimitive(GL_TRIANGLE_FAN, points, count, color);
}

void drawPoly(const Vec2* points, unsigned int count, bool closePolygon)
{
    drawPrimitive(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, points, count, module().color);
}

void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color)
{
    // The destination is the opposite corner, not a size: (0,0) and (4,2) give (0,0), (4,0),
    // (4,2), (0,2), drawn as two triangles sharing the diagonal from the origin.
    const Vec2 vertices[] = {
        origin,
        Vec2(destination.x, origin.y),
        destination,
        Vec2(origin.x, destination.y),
    };
    drawSolidPoly(vertices, 4, color);
}

} // namespace ImmediateDraw
} // namespace engine
