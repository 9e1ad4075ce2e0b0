#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace hostkit {

// Installed fonts by family name, as the platform's font lookup does it: fontconfig picks
// the best installed match for a name (the default sans-serif face when nothing of that
// name is installed), and a character the chosen face lacks, or maps to a glyph with no
// outline (WenQuanYi Micro Hei's "ǚ" or "℃"), is drawn with the first installed face that
// draws it (the family's fallbacks, then fontconfig's best face for the character,
// WenQuanYi Micro Hei last), so Chinese text and pinyin always render. Each character's
// face is looked up once a family. Faces stay open for the life of the process. Main
// thread only.
class FontFaces {
public:
    static FontFaces& shared();

    // The face a family is drawn with; null only when no usable font is installed.
    FT_Face primaryFace(const std::string& family);
    // The face that draws cp for a family: the primary face when it draws it, else a
    // fallback that does, else the primary face (its missing-glyph box or blank).
    FT_Face faceFor(const std::string& family, char32_t cp);
    // Sets the face's size in pixels unless it already has it; false when the face
    // cannot take that size.
    static bool setPixelSize(FT_Face face, int pixelSize);
    // A copy of the glyph's outline as drawn at the size (hinted, the caller frees it with
    // FT_Done_Glyph); null when the face cannot give one. Each glyph is loaded from the
    // face once per size: labels repeat their letters and loading is most of drawing.
    FT_Glyph outlineGlyph(FT_Face face, FT_UInt index, int pixelSize);

    FT_Library library() const { return _library; }

    FontFaces(const FontFaces&) = delete;
    FontFaces& operator=(const FontFaces&) = delete;

private:
    struct FontSetDeleter {
        void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
    };
    struct FaceDeleter {
        void operator()(FT_FaceRec_* face) const { FT_Done_Face(face); }
    };
    struct ConfigDeleter {
        void operator()(FcConfig* config) const { FcConfigDestroy(config); }
    };
    using FacePtr = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

    // What one family name resolved to.
    struct Family {
        FT_Face primary = nullptr;
        std::unique_ptr<FcFontSet, FontSetDeleter> fallbacks; // best first
        std::unordered_map<char32_t, FT_Face> byCharacter;
    };

    FontFaces();
    ~FontFaces();

    Family& family(const std::string& name);
    FT_Face fallbackFor(const std::string& name, Family& family, char32_t cp);
    // The first face fontconfig ranks for the character (outside the family's list) that
    // draws it; null when none does.
    FT_Face bestFaceFor(const std::string& name, char32_t cp);
    // Whether the face has an outline for cp, or cp is blank by nature (white space,
    // an invisible format character) and the face maps it.
    static bool draws(FT_Face face, char32_t cp);
    // Opens (once) the face a fontconfig pattern names; null when it is not a usable
    // scalable face.
    FT_Face openFace(FcPattern* font);
    FT_Face cjkFace();

    struct GlyphDeleter {
        void operator()(FT_GlyphRec_* glyph) const { FT_Done_Glyph(glyph); }
    };
    using GlyphPtr = std::unique_ptr<FT_GlyphRec_, GlyphDeleter>;
    // Null for a glyph that could not be loaded, so it is not tried again.
    using OutlineKey = std::tuple<FT_Face, FT_UInt, int>;

    FT_Glyph loadOutline(FT_Face face, FT_UInt index, int pixelSize);

    FT_Library _library = nullptr;
    std::unique_ptr<FcConfig, ConfigDeleter> _config;
    // Declared after the library pointer, destroyed before the library is shut down.
    std::map<std::pair<std::string, int>, FacePtr> _faces;
    std::map<std::string, Family> _families;
    std::map<OutlineKey, GlyphPtr> _outlines;
    FT_Face _cjkFace = nullptr;
    bool _cjkLooked = false;
};

} // namespace hostkit
