#pragma once

#include <string>

#include "engine/core/Vec2.h"
#include "engine/text/GlyphCollection.h"
#include "engine/text/TTFConfig.h"

namespace engine {

class FontAtlas;
class Texture2D;

// The process-wide table that lets labels share one atlas per font description. The
// store keeps no reference of its own: every atlas it returns carries one reference
// for the caller, who gives it back with releaseFontAtlas; the entry goes with the
// last one. What a key leaves out (a TrueType glyph collection, a bitmap font's image
// offset, a char map's cells when made from a file) is decided by the first request.
class FontAtlasStore {
public:
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
        int startCharMap);
    // True when the atlas was in the store: one reference given back.
    static bool releaseFontAtlas(FontAtlas* atlas);

    // The file name, the collection's tag, "df" for distance fields, the size.
    static std::string generateFontName(const std::string& fontFileName, int size, GlyphCollection glyphs,
        bool useDistanceField);
    // Atlases in the store.
    static size_t getAtlasCount();
};

} // namespace engine
