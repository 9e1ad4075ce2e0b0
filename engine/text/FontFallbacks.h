#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Installed fonts that draw what a TrueType font leaves blank: a character its face does
// not map, or maps to a glyph with no outline (WenQuanYi Micro Hei's "ǚ", "ˊ" or "℃").
// fontconfig ranks the installed faces for the character near the font's family, and the
// first one with an outline for it is chosen; each family and character is looked up
// once, so drawing a known letter again costs no fontconfig call. Main thread only.
class FontFallbacks {
public:
    // One face of an installed font file.
    struct FontFile {
        std::string path;
        int faceIndex = 0;
    };

    static FontFallbacks* getInstance();
    static void destroyInstance();

    // The font that draws cp in place of a face of the family; null when no installed
    // font does (or fontconfig cannot be loaded, logged once).
    const FontFile* fontFor(const std::string& family, char32_t cp);

    // Whether the face has an outline for cp, or cp is blank by nature (white space,
    // an invisible format character, a control) and the face maps it.
    static bool draws(FT_Face face, char32_t cp);
    static bool isBlankByNature(char32_t cp);

    FontFallbacks(const FontFallbacks&) = delete;
    FontFallbacks& operator=(const FontFallbacks&) = delete;

private:
    struct ConfigDeleter {
        void operator()(FcConfig* config) const { FcConfigDestroy(config); }
    };

    FontFallbacks() = default;
    ~FontFallbacks() = default;

    bool loadConfig();
    // The first face of fontconfig's ranking for cp that draws it; -1 when none.
    int choose(const std::string& family, char32_t cp);
    // Whether the font file draws cp (opened for the check alone).
    static bool fileDraws(const FontFile& file, char32_t cp);

    std::unique_ptr<FcConfig, ConfigDeleter> _config;
    bool _configTried = false;
    std::vector<FontFile> _files;
    // Per family and character: the index in _files, or -1 when no font draws it.
    std::map<std::pair<std::string, char32_t>, int> _chosen;
};

} // namespace engine
