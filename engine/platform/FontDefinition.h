#pragma once

#include <string>

#include "engine/core/Color3B.h"
#include "engine/core/Size.h"
#include "engine/platform/TextAlignment.h"

namespace engine {

struct FontShadow {
    bool shadowEnabled = false;
    Size shadowOffset;
    float shadowBlur = 0.0f;
    float shadowOpacity = 0.0f;
};

struct FontStroke {
    bool strokeEnabled = false;
    Color3B strokeColor = Color3B::BLACK;
    float strokeSize = 0.0f;
};

// A system-font text as labels, textures and the platform's text drawing share it.
// Sizes and dimensions are in points; the texture scales them to pixels.
struct FontDefinition {
    std::string fontName;
    int fontSize = 0;
    TextHAlignment alignment = TextHAlignment::CENTER;
    TextVAlignment vertAlignment = TextVAlignment::TOP;
    Size dimensions;
    Color3B fontFillColor = Color3B::WHITE;
    FontShadow shadow;
    FontStroke stroke;
};

} // namespace engine
