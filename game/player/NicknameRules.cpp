#include "game/player/NicknameRules.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>
#include <unicode/usetiter.h>
#include <unicode/uspoof.h>

#include "engine/core/Log.h"
#include "engine/core/UnicodeUtils.h"
#include "engine/text/FontFreeType.h"

namespace {

const char32_t kGap = U' ';
// What joins initials ("G.M.Lee"): a gap, but one that binds a dotted word to its neighbours.
const char32_t kDot = U'.';
// Characters that read as a letter of a banned word though they are other letters or no
// letter at all; a name is also read with them replaced.
const std::pair<char32_t, char32_t> kLookAlikes[] = {
    {U'l', U'I'}, {U'|', U'I'}, {U'!', U'I'}, {U'\u0192', U'f'}, {U'\u00a2', U'c'}};
const int kNoScript = -1;
const char* const kGameFont = "fonts/wqy-microhei.ttc";
// Any size: only the face's character map is read.
const int kCoverageFontSize = 12;

// Letters with no compatibility form that read as another letter, by their names: the
// prefix of the name and what replaces it in the name of that letter.
const std::pair<const char*, const char*> kLetterFormNames[] = {
    {"LATIN LETTER SMALL CAPITAL ", "LATIN CAPITAL LETTER "},
    {"GREEK LETTER SMALL CAPITAL ", "GREEK CAPITAL LETTER "},
    {"CYRILLIC LETTER SMALL CAPITAL ", "CYRILLIC CAPITAL LETTER "},
    {"NEGATIVE CIRCLED LATIN CAPITAL LETTER ", "LATIN CAPITAL LETTER "},
    {"NEGATIVE SQUARED LATIN CAPITAL LETTER ", "LATIN CAPITAL LETTER "},
    {"REGIONAL INDICATOR SYMBOL LETTER ", "LATIN CAPITAL LETTER "},
};

icu::UnicodeSet frozenSet(const char* pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet set(icu::UnicodeString::fromUTF8(pattern), status);
    if (U_FAILURE(status)) {
        engine::log("NicknameRules: ICU refuses the set %s (%s)", pattern, u_errorName(status));
    }
    set.freeze();
    return set;
}

// ICU's services and sets, made once.
class Unicode {
public:
    static Unicode& shared()
    {
        static Unicode unicode;
        return unicode;
    }

    // Control, format, surrogate, private-use and unassigned code points (noncharacters
    // are unassigned), line and paragraph separators.
    const icu::UnicodeSet refused = frozenSet("[[:Cc:][:Cf:][:Cs:][:Co:][:Cn:][:Zl:][:Zp:]]");
    // What shows nothing of its own: default-ignorable characters (fillers, variation
    // selectors, the grapheme joiner, tags...), combining marks, the blank braille pattern.
    const icu::UnicodeSet invisible = frozenSet("[[:Default_Ignorable_Code_Point:][:M:][:Cf:]\\u2800]");
    const icu::UnicodeSet spaces = frozenSet("[:White_Space:]");
    const icu::UnicodeSet letters = frozenSet("[:L:]");
    // Letters that stand for none of a word's own (length and tone marks): gaps in a word.
    const icu::UnicodeSet modifierLetters = frozenSet("[:Lm:]");
    // What parts letters: a gap, not part of a word.
    const icu::UnicodeSet gaps = frozenSet("[[:Z:][:P:][:S:]]");

    icu::UnicodeString folded(const icu::UnicodeString& text) const
    {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString decomposed = _decomposed->normalize(text, status);
        icu::UnicodeString kept;
        for (int32_t at = 0; at < decomposed.length(); at = decomposed.moveIndex32(at, 1)) {
            const UChar32 c = decomposed.char32At(at);
            if (invisible.contains(c)) {
                continue;
            }
            const auto form = _letterForms.find(c);
            kept.append(form == _letterForms.end() ? c : form->second);
        }
        icu::UnicodeString result = _composed->normalize(kept, status);
        if (U_FAILURE(status)) {
            return icu::UnicodeString();
        }
        if (_simplified != nullptr) {
            _simplified->transliterate(result);
        }
        return result;
    }

    icu::UnicodeString skeleton(const icu::UnicodeString& text) const
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString result;
        uspoof_getSkeletonUnicodeString(_spoof.get(), 0, text, result, &status);
        return U_FAILURE(status) ? text : result;
    }

private:
    struct SpoofCloser {
        void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
    };

    Unicode()
    {
        UErrorCode status = U_ZERO_ERROR;
        _decomposed = icu::Normalizer2::getNFKDInstance(status);
        _composed = icu::Normalizer2::getNFCInstance(status);
        _spoof.reset(uspoof_open(&status));
        if (U_FAILURE(status)) {
            engine::log("NicknameRules: ICU's normalisers or spoof checker are missing (%s)", u_errorName(status));
        }
        UErrorCode transliteratorStatus = U_ZERO_ERROR;
        _simplified.reset(icu::Transliterator::createInstance("Traditional-Simplified", UTRANS_FORWARD,
            transliteratorStatus));
        if (U_FAILURE(transliteratorStatus)) {
            _simplified.reset();
            engine::log("NicknameRules: ICU has no Traditional-Simplified transliterator (%s); "
                        "traditional forms are matched as they are", u_errorName(transliteratorStatus));
        }
        findLetterForms();
    }

    void findLetterForms()
    {
        const icu::UnicodeSet candidates = frozenSet("[[[:Ll:][:So:]]&[:Decomposition_Type=None:]]");
        for (icu::UnicodeSetIterator it(candidates); it.next();) {
            const UChar32 c = it.getCodepoint();
            char buffer[128];
            UErrorCode status = U_ZERO_ERROR;
            const int32_t length = u_charName(c, U_UNICODE_CHAR_NAME, buffer, sizeof buffer, &status);
            if (U_FAILURE(status) || length <= 0) {
                continue;
            }
            const std::string name(buffer, static_cast<size_t>(length));
            for (const auto& [prefix, replacement] : kLetterFormNames) {
                const std::string start(prefix);
                if (name.size() <= start.size() || name.compare(0, start.size(), start) != 0) {
                    continue;
                }
                const std::string target = replacement + name.substr(start.size());
                UErrorCode found = U_ZERO_ERROR;
                const UChar32 letter = u_charFromName(U_EXTENDED_CHAR_NAME, target.c_str(), &found);
                if (U_SUCCESS(found)) {
                    _letterForms.emplace(c, letter);
                }
            }
        }
    }

    const icu::Normalizer2* _decomposed = nullptr;
    const icu::Normalizer2* _composed = nullptr;
    std::unique_ptr<USpoofChecker, SpoofCloser> _spoof;
    std::unique_ptr<icu::Transliterator> _simplified;
    std::map<UChar32, UChar32> _letterForms;
};

// The text's characters; false when it is not well-formed UTF-8.
bool decode(const std::string& text, std::u32string& characters)
{
    characters.assign(text.size(), U'\0');
    const auto* source = reinterpret_cast<const engine::UnicodeUtils::UTF8*>(text.data());
    char32_t* target = characters.data();
    const engine::UnicodeUtils::ConversionResult result = engine::UnicodeUtils::convertUTF8toUTF32(&source,
        source + text.size(), &target, characters.data() + characters.size(), engine::UnicodeUtils::STRICT_CONVERSION);
    characters.resize(static_cast<size_t>(target - characters.data()));
    return result == engine::UnicodeUtils::CONVERSION_OK;
}

icu::UnicodeString unicodeOf(const std::u32string& characters)
{
    icu::UnicodeString text;
    for (const char32_t c : characters) {
        text.append(static_cast<UChar32>(c));
    }
    return text;
}

std::u32string charactersOf(const icu::UnicodeString& text)
{
    std::u32string characters;
    for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
        characters.push_back(static_cast<char32_t>(text.char32At(at)));
    }
    return characters;
}

bool isAsciiLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// The folded text with the look-alikes of letters as those letters.
icu::UnicodeString withLookAlikes(const icu::UnicodeString& folded)
{
    icu::UnicodeString read;
    for (int32_t at = 0; at < folded.length(); at = folded.moveIndex32(at, 1)) {
        UChar32 c = folded.char32At(at);
        for (const auto& [alike, letter] : kLookAlikes) {
            if (c == static_cast<UChar32>(alike)) {
                c = static_cast<UChar32>(letter);
            }
        }
        read.append(c);
    }
    return read;
}

} // namespace

// A name as banned words are matched in it: its letters as text (every run of gaps one
// kGap), and for each character of text whether it stands for a letter of the name (a
// digit may read as a letter, but touches no word), the script of that letter (kNoScript
// for what is no letter of any script: a digit, a modifier letter, a gap) and whether it
// is a gap of a single dot.
struct NicknameRules::Form {
    std::u32string text;
    std::vector<bool> letters;
    std::vector<int> scripts;
    std::vector<bool> dots;

    enum class Case { Folded, Upper };

    Form(const icu::UnicodeString& folded, Case form)
    {
        const Unicode& unicode = Unicode::shared();
        for (int32_t at = 0; at < folded.length(); at = folded.moveIndex32(at, 1)) {
            const UChar32 c = folded.char32At(at);
            if (unicode.gaps.contains(c)) {
                if (!text.empty() && text.back() != kGap) {
                    push(kGap, false, kNoScript);
                    dots.back() = c == static_cast<UChar32>(kDot);
                } else if (!text.empty()) {
                    dots.back() = false;
                }
                continue;
            }
            icu::UnicodeString one(c);
            if (form == Case::Folded) {
                one.foldCase();
            } else {
                one.toUpper(icu::Locale::getRoot());
            }
            const bool letter = unicode.letters.contains(c) != 0;
            const int script = scriptOf(c);
            for (const char32_t piece : charactersOf(unicode.skeleton(one))) {
                push(piece, letter, script);
            }
        }
        if (!text.empty() && text.back() == kGap) {
            text.pop_back();
            letters.pop_back();
            scripts.pop_back();
            dots.pop_back();
        }
    }

    // Whether index holds a Latin letter that stands for a letter of the name.
    bool touched(size_t index) const
    {
        return index < text.size() && letters[index] && isAsciiLetter(text[index]);
    }

    // Whether a dot parts letters between start and end.
    bool dotted(size_t start, size_t end) const
    {
        for (size_t index = start; index < end && index < dots.size(); ++index) {
            if (dots[index]) {
                return true;
            }
        }
        return false;
    }

    // Whether index holds a single dot with a Latin letter of the name before it.
    bool joinedBefore(size_t index) const
    {
        return index < text.size() && dots[index] && index > 0 && touched(index - 1);
    }

    // Whether index holds a single dot with a Latin letter of the name after it.
    bool joinedAfter(size_t index) const
    {
        return index < text.size() && dots[index] && touched(index + 1);
    }

private:
    void push(char32_t c, bool letter, int script)
    {
        text.push_back(c);
        letters.push_back(letter);
        scripts.push_back(script);
        dots.push_back(false);
    }

    // The script of a letter that may be a word's own; kNoScript for anything else.
    static int scriptOf(UChar32 c)
    {
        const Unicode& unicode = Unicode::shared();
        if (!unicode.letters.contains(c) || unicode.modifierLetters.contains(c)) {
            return kNoScript;
        }
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(c, &status);
        if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED) {
            return kNoScript;
        }
        return static_cast<int>(script);
    }
};

// A banned word in one form: a word of Latin letters stands alone, any other is found
// anywhere. Between two of its letters a name may hold gaps: spaces, punctuation,
// symbols, digits, modifier letters and letters of none of the word's scripts.
struct NicknameRules::Word {
    std::u32string letters;
    std::set<int> scripts;
    bool latin = false;

    explicit Word(const Form& form)
    {
        for (size_t index = 0; index < form.text.size(); ++index) {
            if (form.text[index] != kGap) {
                letters.push_back(form.text[index]);
            }
            if (form.scripts[index] != kNoScript) {
                scripts.insert(form.scripts[index]);
            }
        }
        latin = !letters.empty() && std::all_of(letters.begin(), letters.end(), isAsciiLetter);
    }

    // Where the matches of this word that start at start end (past their last letter).
    std::set<size_t> ends(const Form& form, size_t start) const
    {
        std::set<size_t> found;
        std::set<std::pair<size_t, size_t>> states = {{start, 0}};
        while (!states.empty()) {
            const auto [at, matched] = *states.begin();
            states.erase(states.begin());
            if (matched == letters.size()) {
                found.insert(at);
                continue;
            }
            if (at >= form.text.size()) {
                continue;
            }
            if (form.text[at] == letters[matched]) {
                states.emplace(at + 1, matched + 1);
            }
            if (matched > 0 && parts(form, at)) {
                states.emplace(at + 1, matched);
            }
        }
        return found;
    }

private:
    // Whether the character at index of form is a gap inside this word.
    bool parts(const Form& form, size_t index) const
    {
        const int script = form.scripts[index];
        return script == kNoScript || (!scripts.empty() && scripts.count(script) == 0);
    }
};

NicknameRules::NicknameRules(const std::vector<std::string>& bannedWords, Coverage coverage)
    : _coverage(std::move(coverage))
{
    std::sort(_coverage.drawn.begin(), _coverage.drawn.end());
    const Unicode& unicode = Unicode::shared();
    for (const std::string& word : bannedWords) {
        std::u32string characters;
        if (!decode(word, characters)) {
            engine::log("NicknameRules: a banned word is not UTF-8; left out");
            continue;
        }
        const icu::UnicodeString folded = unicode.folded(unicodeOf(characters));
        const Word lower(Form(folded, Form::Case::Folded));
        const Word upper(Form(folded, Form::Case::Upper));
        if (lower.letters.empty() || upper.letters.empty()) {
            engine::log("NicknameRules: banned word \"%s\" has no letters; left out", word.c_str());
            continue;
        }
        _words.push_back(lower);
        _words.push_back(upper);
    }
}

NicknameRules::~NicknameRules() = default;

bool NicknameRules::draws(char32_t character) const
{
    return std::binary_search(_coverage.drawn.begin(), _coverage.drawn.end(), character);
}

// Any word of other letters counts wherever it stands; Latin words count as a row of them
// one after another (one alone, or a word beside itself or another word) that no other
// Latin letter touches.
bool NicknameRules::holdsBanned(const Form& form, size_t firstWord) const
{
    std::map<size_t, std::set<size_t>> latinEnds;
    for (size_t index = firstWord; index < _words.size(); index += 2) {
        const Word& word = _words[index];
        for (size_t start = 0; start < form.text.size(); ++start) {
            const std::set<size_t> ends = word.ends(form, start);
            if (!ends.empty() && !word.latin) {
                return true;
            }
            latinEnds[start].insert(ends.begin(), ends.end());
        }
    }
    // Rows start where no letter touches a word on the left (nor joins it by a dot, where
    // the word is spelled with dots).
    std::vector<size_t> reached;
    std::set<size_t> seen;
    for (const auto& [start, ends] : latinEnds) {
        const bool joined = start > 0
            && std::any_of(ends.begin(), ends.end(), [&form, start = start](size_t end) {
                   return form.dotted(start, end) && form.joinedBefore(start - 1);
               });
        if (!ends.empty() && !(start > 0 && form.touched(start - 1)) && !joined) {
            reached.push_back(start);
            seen.insert(start);
        }
    }
    while (!reached.empty()) {
        const size_t start = reached.back();
        reached.pop_back();
        for (const size_t end : latinEnds[start]) {
            const bool joined = form.dotted(start, end) && form.joinedAfter(end);
            if (!form.touched(end) && !joined) {
                return true;
            }
            const size_t beside = joined ? end + 1 : end;
            const auto next = latinEnds.find(beside);
            if (next != latinEnds.end() && !next->second.empty() && seen.insert(beside).second) {
                reached.push_back(beside);
            }
        }
    }
    return false;
}

bool NicknameRules::holdsBanned(const icu::UnicodeString& folded) const
{
    // Words are kept in pairs: the case-folded form, then the upper-case one.
    return holdsBanned(Form(folded, Form::Case::Folded), 0) || holdsBanned(Form(folded, Form::Case::Upper), 1);
}

std::string NicknameRules::refusal(const std::string& name) const
{
    if (name.size() < kMinBytes || name.size() > kMaxBytes) {
        return "nichengxianzhi";
    }
    std::u32string characters;
    if (!decode(name, characters)) {
        return "feifazifu";
    }
    const Unicode& unicode = Unicode::shared();
    for (const char32_t c : characters) {
        if (unicode.refused.contains(static_cast<UChar32>(c)) || !draws(c)) {
            return "feifazifu";
        }
    }
    const icu::UnicodeString folded = unicode.folded(unicodeOf(characters));
    bool visible = false;
    for (int32_t at = 0; at < folded.length() && !visible; at = folded.moveIndex32(at, 1)) {
        visible = !unicode.spaces.contains(folded.char32At(at));
    }
    if (!visible) {
        return "feifazifu";
    }
    if (holdsBanned(folded) || holdsBanned(withLookAlikes(folded))) {
        return "feifazifu";
    }
    return "";
}

std::string NicknameRules::folded(const std::string& text)
{
    std::u32string characters;
    std::string result;
    if (decode(text, characters)) {
        Unicode::shared().folded(unicodeOf(characters)).toUTF8String(result);
    }
    return result;
}

NicknameRules::Coverage NicknameRules::fontCoverage(const std::string& fontFile)
{
    Coverage coverage;
    engine::FontFreeType* font =
        engine::FontFreeType::create(fontFile, kCoverageFontSize, engine::GlyphCollection::DYNAMIC, nullptr);
    if (font == nullptr) {
        engine::log("NicknameRules: cannot open the font %s; no nickname can be checked", fontFile.c_str());
        return coverage;
    }
    FT_Face face = font->getFace();
    FT_UInt glyph = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0; code = FT_Get_Next_Char(face, code, &glyph)) {
        coverage.drawn.push_back(static_cast<char32_t>(code));
    }
    font->release();
    return coverage;
}

const NicknameRules::Coverage& NicknameRules::gameFontCoverage()
{
    static const Coverage coverage = fontCoverage(kGameFont);
    return coverage;
}
