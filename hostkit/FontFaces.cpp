/*
 * Finds a FreeType face for a family name or a single character and hands out scaled glyph
 * outlines. fontconfig sorts the installed fonts for a family, openFace opens them, and draws
 * decides whether a face really shows a character. Families, their faces by character, opened
 * faces and outlines are each cached, failures included. The faces returned belong to _faces, so
 * callers must not free them. No method takes a lock, and loading a glyph changes the face, so
 * calls must come from one thread at a time.
 */
#include "hostkit/FontFaces.h"

#include <strings.h>
#include <unicode/uchar.h>

#include "hostkit/HostLog.h"

namespace hostkit {

namespace {

// Hinting only along y keeps the horizontal spacing the layout measured.
constexpr FT_Int32 kGlyphLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;
// Outlines kept at most (a few hundred bytes each).
constexpr size_t kMaxOutlines = 2048;

// The face every Chinese text can count on (fonts-wqy-microhei).
const char* const kCjkFamily = "WenQuanYi Micro Hei";

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// A family named in Chinese (such as "微软雅黑") is a Chinese font: when it is not
// installed, the best Chinese face stands in for it, not the default Latin one.
bool namesChineseFont(const std::string& name)
{
    const auto* cursor = reinterpret_cast<const FcChar8*>(name.data());
    int left = static_cast<int>(name.size());
    while (left > 0) {
        FcChar32 character = 0;
        // used is the byte length of one UTF-8 character; malformed text ends the search with
        // false. For "微软雅黑" the first character, U+5FAE, already decides. A Japanese family name
        // written in these ideographs counts as Chinese too.
        const int used = FcUtf8ToUcs4(cursor, &character, left);
        if (used <= 0) {
            return false;
        }
        if ((character >= 0x4E00 && character <= 0x9FFF) || (character >= 0x3400 && character <= 0x4DBF)) {
            return true;
        }
        cursor += used;
        left -= used;
    }
    return false;
}

// A scalable face of the family, with the substitutions the system's configuration
// makes (aliases such as Helvetica to an installed sans-serif face).
PatternPtr familyPattern(FcConfig* config, const std::string& name)
{
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) {
        return pattern;
    }
    const std::string family = name.empty() ? "sans-serif" : name;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (namesChineseFont(family)) {
        // The language steers the sort when the family is absent. The name is bound strongly and
        // outranks it, so an installed font of that name still comes first.
        FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    }
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

bool hasFamily(FcPattern* font, const std::string& name)
{
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        if (strcasecmp(reinterpret_cast<const char*>(family), name.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

std::string familyOf(FcPattern* font)
{
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) {
        return "?";
    }
    return reinterpret_cast<const char*>(family);
}

// Characters a font rightly draws as nothing: white space, invisible format characters
// and fillers (U+3164), controls.
bool blankByNature(char32_t cp)
{
    const auto c = static_cast<UChar32>(cp);
    return u_isUWhiteSpace(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)
        || u_charType(c) == U_CONTROL_CHAR;
}

// Asks the coverage fontconfig has recorded, without opening the file, so it is the cheap test
// ahead of openFace and draws. The set stays the pattern's property and is not destroyed here.
bool fontHasCharacter(FcPattern* font, char32_t cp)
{
    FcCharSet* characters = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) == FcResultMatch
        && FcCharSetHasChar(characters, cp) == FcTrue;
}

} // namespace

FontFaces& FontFaces::shared()
{
    static FontFaces faces;
    return faces;
}

FontFaces::FontFaces()
{
    // A failure here is kept as a null member: family then returns entries without a primary face,
    // and faceFor returns null for them.
    if (FT_Init_FreeType(&_library) != 0) {
        _library = nullptr;
        hostkit::log("hostkit: FreeType cannot be initialised; no text can be drawn");
    }
    _config.reset(FcInitLoadConfigAndFonts());
    if (!_config) {
        hostkit::log("hostkit: fontconfig cannot load its configuration; no text can be drawn");
    }
}

FontFaces::~FontFaces()
{
    // Glyphs and faces must go while the library lives. FT_Done_FreeType closes the faces still
    // open, so releasing them after it would free them twice.
    _outlines.clear();
    _families.clear();
    _faces.clear();
    if (_library != nullptr) {
        FT_Done_FreeType(_library);
    }
}

FontFaces::Family& FontFaces::family(const std::string& name)
{
    auto found = _families.find(name);
    if (found != _families.end()) {
        return found->second;
    }
    // The entry is stored before anything can fail, so a family without a usable font is searched
    // for and logged once, and later calls find its null primary.
    Family& entry = _families[name];
    if (_library == nullptr || !_config) {
        return entry;
    }
    PatternPtr pattern = familyPattern(_config.get(), name);
    if (!pattern) {
        return entry;
    }
    FcResult result = FcResultNoMatch;
    entry.fallbacks.reset(FcFontSort(_config.get(), pattern.get(), FcTrue, nullptr, &result));
    if (entry.fallbacks) {
        // The list runs from the closest match down, and the first font that opens becomes the
        // primary. fontconfig offers a substitute for an unknown name, so comparing names is what
        // reveals it.
        for (int i = 0; i < entry.fallbacks->nfont && entry.primary == nullptr; ++i) {
            FcPattern* font = entry.fallbacks->fonts[i];
            entry.primary = openFace(font);
            if (entry.primary != nullptr && !name.empty() && !hasFamily(font, name)) {
                hostkit::log("hostkit: no font named \"%s\" is installed; drawing it with %s", name.c_str(),
                    familyOf(font).c_str());
            }
        }
    }
    // cjkFace does not go through family, so this cannot recurse.
    if (entry.primary == nullptr) {
        entry.primary = cjkFace();
    }
    if (entry.primary == nullptr) {
        hostkit::log("hostkit: no usable font for \"%s\"", name.c_str());
    }
    return entry;
}

FT_Face FontFaces::primaryFace(const std::string& name)
{
    return family(name).primary;
}

FT_Face FontFaces::faceFor(const std::string& name, char32_t cp)
{
    Family& entry = family(name);
    if (entry.primary == nullptr) {
        return nullptr;
    }
    auto cached = entry.byCharacter.find(cp);
    if (cached != entry.byCharacter.end()) {
        return cached->second;
    }
    // The family's own face wins whenever it draws the character, so a Latin primary keeps "A" and
    // only a character it lacks, perhaps U+4E2D, goes to the search.
    FT_Face face = draws(entry.primary, cp) ? entry.primary : fallbackFor(name, entry, cp);
    // Even the last resort is cached, so the costly search and its log line run once for a
    // character in a family.
    entry.byCharacter.emplace(cp, face);
    return face;
}

// Searches in three steps: the family's own sorted list, a new sort that asks for the character,
// then the Chinese face. When all fail it returns the primary, which faceFor has checked, so the
// result is not null.
FT_Face FontFaces::fallbackFor(const std::string& name, Family& entry, char32_t cp)
{
    if (entry.fallbacks) {
        for (int i = 0; i < entry.fallbacks->nfont; ++i) {
            FcPattern* font = entry.fallbacks->fonts[i];
            if (!fontHasCharacter(font, cp)) {
                continue;
            }
            // The recorded coverage promises only that the character is mapped; draws also looks
            // for an outline, so a font with a blank placeholder is passed over.
            FT_Face face = openFace(font);
            if (face != nullptr && draws(face, cp)) {
                return face;
            }
        }
    }
    if (FT_Face best = bestFaceFor(name, cp)) {
        return best;
    }
    FT_Face cjk = cjkFace();
    if (cjk != nullptr && draws(cjk, cp)) {
        return cjk;
    }
    hostkit::log("hostkit: no installed font draws U+%04X; \"%s\" shows it as its own face does",
        static_cast<unsigned>(cp), name.c_str());
    return entry.primary;
}

FT_Face FontFaces::bestFaceFor(const std::string& name, char32_t cp)
{
    // The family's sorted list leaves out faces that add no character to those before
    // them, so a face that only draws what an earlier one maps blank is found here.
    PatternPtr pattern = familyPattern(_config.get(), name);
    using CharSetPtr = std::unique_ptr<FcCharSet, decltype(&FcCharSetDestroy)>;
    CharSetPtr wanted(FcCharSetCreate(), &FcCharSetDestroy);
    // The pattern keeps its own reference to the set, so wanted still releases the one made here.
    if (!pattern || !wanted || !FcCharSetAddChar(wanted.get(), cp)
        || !FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get())) {
        return nullptr;
    }
    FcResult result = FcResultNoMatch;
    // FcFalse turns the trimming off, so fonts dropped from the family's list appear here. The
    // list is longer and sorted anew on each call, which is why this step comes after the cached
    // list.
    const std::unique_ptr<FcFontSet, FontSetDeleter> sorted(
        FcFontSort(_config.get(), pattern.get(), FcFalse, nullptr, &result));
    if (!sorted) {
        return nullptr;
    }
    for (int i = 0; i < sorted->nfont; ++i) {
        FcPattern* font = sorted->fonts[i];
        if (!fontHasCharacter(font, cp)) {
            continue;
        }
        FT_Face face = openFace(font);
        if (face != nullptr && draws(face, cp)) {
            return face;
        }
    }
    return nullptr;
}

// Tells whether the face shows something for the character, or rightly shows nothing. The load
// overwrites the face's glyph slot, so a glyph needed from there must be taken out before this
// call.
bool FontFaces::draws(FT_Face face, char32_t cp)
{
    // Index 0 is the font's missing-glyph box, not a real mapping.
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0) {
        return false;
    }
    if (blankByNature(cp)) {
        return true;
    }
    // Unscaled: the check neither needs nor changes the face's size.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        return false;
    }
    // An outline without contours is a blank glyph. Other formats have no contours to count and
    // are accepted as drawn.
    return face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_contours > 0;
}

FT_Face FontFaces::openFace(FcPattern* font)
{
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
        return nullptr;
    }
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // The index belongs in the key because one collection file can hold several faces.
    const auto key = std::make_pair(std::string(reinterpret_cast<const char*>(file)), index);
    auto found = _faces.find(key);
    if (found != _faces.end()) {
        return found->second.get();
    }
    FT_Face face = nullptr;
    if (FT_New_Face(_library, key.first.c_str(), index, &face) != 0) {
        hostkit::log("hostkit: cannot open font %s (face %d)", key.first.c_str(), index);
        face = nullptr;
    } else if (!FT_IS_SCALABLE(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        // Colour-bitmap and symbol fonts cannot be drawn at any size or by character.
        FT_Done_Face(face);
        face = nullptr;
    }
    // A failure is remembered too, so a broken file is tried once.
    return _faces.emplace(key, FacePtr(face)).first->second.get();
}

FT_Face FontFaces::cjkFace()
{
    if (_cjkLooked || _library == nullptr || !_config) {
        return _cjkFace;
    }
    // Set before the search, so an absent font is looked for and logged once.
    _cjkLooked = true;
    PatternPtr pattern = familyPattern(_config.get(), kCjkFamily);
    FcResult result = FcResultNoMatch;
    PatternPtr font(pattern ? FcFontMatch(_config.get(), pattern.get(), &result) : nullptr);
    if (font && hasFamily(font.get(), kCjkFamily)) {
        _cjkFace = openFace(font.get());
    }
    if (_cjkFace == nullptr) {
        hostkit::log("hostkit: %s (fonts-wqy-microhei) is not installed; Chinese text may not render", kCjkFamily);
    }
    return _cjkFace;
}

FT_Glyph FontFaces::outlineGlyph(FT_Face face, FT_UInt index, int pixelSize)
{
    // The outline is scaled and hinted for one size, so the same glyph at 12 and at 24 pixels
    // takes two entries.
    const OutlineKey key(face, index, pixelSize);
    auto found = _outlines.find(key);
    if (found == _outlines.end()) {
        // Bounded: a text of many distinct glyphs and sizes starts the store afresh.
        if (_outlines.size() >= kMaxOutlines) {
            _outlines.clear();
        }
        // A failed load is stored as null and not tried again until the store is cleared.
        found = _outlines.emplace(key, GlyphPtr(loadOutline(face, index, pixelSize))).first;
    }
    // The caller owns the copy and may consume it, as CoveragePlane::addGlyph does. Handing out
    // copies also lets the store be cleared while glyphs are in use.
    FT_Glyph copy = nullptr;
    if (found->second == nullptr || FT_Glyph_Copy(found->second.get(), &copy) != 0) {
        return nullptr;
    }
    return copy;
}

FT_Glyph FontFaces::loadOutline(FT_Face face, FT_UInt index, int pixelSize)
{
    FT_Glyph glyph = nullptr;
    // The size comes first because FT_Load_Glyph scales to the face's current size, which all
    // users of the face share. FT_Get_Glyph then copies the outline out of the slot before the
    // next load replaces it.
    if (!setPixelSize(face, pixelSize) || FT_Load_Glyph(face, index, kGlyphLoadFlags) != 0
        || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || FT_Get_Glyph(face->glyph, &glyph) != 0) {
        return nullptr;
    }
    return glyph;
}

bool FontFaces::setPixelSize(FT_Face face, int pixelSize)
{
    // Skips the call when the face already has this size in both directions, the usual case within
    // one text. Below, a width of 0 means "same as the height": 0 and 24 give 24 by 24.
    if (face->size != nullptr && face->size->metrics.y_ppem == pixelSize && face->size->metrics.x_ppem == pixelSize) {
        return true;
    }
    return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0;
}

} // namespace hostkit
