/*
 * Finds an installed font file that can draw a character another face leaves blank. A lookup goes
 * first to the stored choices; on a miss fontconfig sorts the installed faces for the character,
 * and each candidate is opened with FreeType until one really has an outline for it. Results,
 * failures included, are stored as indices into a list of files that only grows, so clearing the
 * choices leaves the indices valid. The fontconfig configuration is loaded at the first lookup
 * that needs it.
 */
#include "engine/text/FontFallbacks.h"

#include <unicode/uchar.h>

#include "engine/core/Log.h"
#include "engine/text/FreeTypeLibrary.h"

namespace engine {

namespace {

FontFallbacks* s_sharedFallbacks = nullptr;

// Families and characters whose choice is kept at most.
constexpr size_t kMaxChoices = 4096;

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct CharSetDeleter {
    void operator()(FcCharSet* characters) const { FcCharSetDestroy(characters); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

// The family with the character asked for: fontconfig ranks a face's coverage of the
// character above its family, so faces that have it come first, those like the family
// first among them.
std::unique_ptr<FcPattern, PatternDeleter> characterPattern(FcConfig* config, const std::string& family, char32_t cp)
{
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    std::unique_ptr<FcCharSet, CharSetDeleter> wanted(FcCharSetCreate());
    if (!pattern || !wanted || !FcCharSetAddChar(wanted.get(), cp)
        || !FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get())
        || !FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue)) {
        return nullptr;
    }
    // Without a family name the pattern carries no family of its own, and the substitutions below
    // supply the defaults.
    if (!family.empty()) {
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    // FcFontSort expects a pattern that has been through both substitutions, the configuration's
    // rules first and then the defaults for whatever is still unset.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

bool hasCharacter(FcPattern* font, char32_t cp)
{
    // The set still belongs to the font pattern, so it is not destroyed here.
    FcCharSet* characters = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) == FcResultMatch
        && FcCharSetHasChar(characters, cp) == FcTrue;
}

} // namespace

FontFallbacks* FontFallbacks::getInstance()
{
    if (s_sharedFallbacks == nullptr) {
        s_sharedFallbacks = new FontFallbacks();
    }
    return s_sharedFallbacks;
}

// Also drops the stored files and choices, so pointers from fontFor end here; a later getInstance
// starts with an empty store.
void FontFallbacks::destroyInstance()
{
    delete s_sharedFallbacks;
    s_sharedFallbacks = nullptr;
}

bool FontFallbacks::isBlankByNature(char32_t cp)
{
    const auto c = static_cast<UChar32>(cp);
    return u_isUWhiteSpace(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)
        || u_charType(c) == U_CONTROL_CHAR;
}

bool FontFallbacks::draws(FT_Face face, char32_t cp)
{
    // Index 0 is FreeType's missing glyph, so a null face and an unmapped character take the same
    // way out.
    const FT_UInt index = face != nullptr ? FT_Get_Char_Index(face, cp) : 0;
    if (index == 0) {
        return false;
    }
    // Decided before the outline is looked at: a space has no contours and would otherwise count
    // as missing. The load below replaces the content of the face's glyph slot, so callers must
    // load their own glyph after this check.
    if (isBlankByNature(cp)) {
        return true;
    }
    // Unscaled: the check neither needs nor changes the face's size.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        return false;
    }
    return face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_contours > 0;
}

// The result points into _files, whose elements may move when a later lookup adds a file, so use
// it before the next call.
const FontFallbacks::FontFile* FontFallbacks::fontFor(const std::string& family, char32_t cp)
{
    const auto key = std::make_pair(family, cp);
    auto found = _chosen.find(key);
    if (found == _chosen.end()) {
        // Bounded: fonts of many families (files a player brings) start the store afresh.
        if (_chosen.size() >= kMaxChoices) {
            _chosen.clear();
        }
        found = _chosen.emplace(key, choose(family, cp)).first;
    }
    return found->second < 0 ? nullptr : &_files[static_cast<size_t>(found->second)];
}

bool FontFallbacks::loadConfig()
{
    if (!_configTried) {
        // Set before the attempt, so a failure is neither retried nor logged again.
        _configTried = true;
        _config.reset(FcInitLoadConfigAndFonts());
        if (!_config) {
            log("FontFallbacks: fontconfig cannot load its configuration; letters a font lacks stay blank");
        }
    }
    return _config != nullptr;
}

int FontFallbacks::choose(const std::string& family, char32_t cp)
{
    // Blank characters leave before fontconfig is touched, so a missing space does not cause the
    // configuration to be loaded.
    if (isBlankByNature(cp) || !loadConfig()) {
        return -1;
    }
    const auto pattern = characterPattern(_config.get(), family, cp);
    FcResult result = FcResultNoMatch;
    // FcFalse keeps the list untrimmed. Trimming drops fonts whose characters earlier ones already
    // cover, yet an earlier font may map this character to an empty glyph, and the later one is
    // then needed.
    const std::unique_ptr<FcFontSet, FontSetDeleter> sorted(
        pattern ? FcFontSort(_config.get(), pattern.get(), FcFalse, nullptr, &result) : nullptr);
    for (int i = 0; sorted && i < sorted->nfont; ++i) {
        FcPattern* font = sorted->fonts[i];
        FcChar8* path = nullptr;
        if (!hasCharacter(font, cp) || FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch) {
            continue;
        }
        FontFile file{reinterpret_cast<const char*>(path), 0};
        FcPatternGetInteger(font, FC_INDEX, 0, &file.faceIndex);
        if (!fileDraws(file, cp)) {
            continue;
        }
        // A file chosen before for another character or family keeps its index instead of being
        // stored twice.
        for (size_t known = 0; known < _files.size(); ++known) {
            if (_files[known].path == file.path && _files[known].faceIndex == file.faceIndex) {
                return static_cast<int>(known);
            }
        }
        _files.push_back(file);
        return static_cast<int>(_files.size() - 1);
    }
    log("FontFallbacks: no installed font draws U+%04X; \"%s\" leaves it blank", static_cast<unsigned>(cp),
        family.c_str());
    return -1;
}

bool FontFallbacks::fileDraws(const FontFile& file, char32_t cp)
{
    // A successful acquire is matched by the release at the end, after the face is closed, since
    // the face belongs to the library.
    FT_Library library = FreeTypeLibrary::acquire();
    if (library == nullptr) {
        return false;
    }
    FT_Face face = nullptr;
    bool drawn = false;
    if (FT_New_Face(library, file.path.c_str(), file.faceIndex, &face) != 0) {
        log("FontFallbacks: cannot open font %s (face %d)", file.path.c_str(), file.faceIndex);
    } else {
        // Colour-bitmap and symbol fonts cannot be drawn at any size or by character.
        drawn = FT_IS_SCALABLE(face) && FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 && draws(face, cp);
        FT_Done_Face(face);
    }
    FreeTypeLibrary::release();
    return drawn;
}

} // namespace engine
