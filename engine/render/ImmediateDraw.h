#pragma once

#include "engine/core/Color4F.h"
#include "engine/core/Vec2.h"

namespace engine {
namespace ImmediateDraw {

// Flat-colour polygons drawn straight to GL with "ShaderPosition_uColor" and the current
// model-view matrix. Only for code already running inside a custom command.

// Fetches the program on first use.
void lazyInit();
// Lets the program go; the next drawing call fetches it again.
void free();

void drawSolidPoly(const Vec2* points, unsigned int count, Color4F color);
// An outline in white: a line loop when closed, a line strip otherwise.
void drawPoly(const Vec2* points, unsigned int count, bool closePolygon);
void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color);

} // namespace ImmediateDraw
} // namespace engine
