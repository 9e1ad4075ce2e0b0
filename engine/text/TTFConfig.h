#pragma once

#include <string>

#include "engine/text/GlyphCollection.h"

namespace engine {

// How a label asks for a TrueType font: the file, the size in points and how its atlas
// is made. The custom glyph text is not owned.
struct TTFConfig {
    std::string fontFilePath;
    int fontSize = 12;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    int outlineSize = 0;

    TTFConfig() = default;
    explicit TTFConfig(const std::string& filePath, int size = 12,
        GlyphCollection glyphCollection = GlyphCollection::DYNAMIC, const char* custom = nullptr,
        bool useDistanceField = false, int outline = 0)
        : fontFilePath(filePath)
        , fontSize(size)
        , glyphs(glyphCollection)
        , customGlyphs(custom)
        , distanceFieldEnabled(useDistanceField)
        , outlineSize(outline)
    {
    }
};

} // namespace engine
