#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <unicode/unistr.h>

// The rules a nickname keeps, the game server's own (tools/gameserver/names.py, on ICU's
// data of the same version, so the two agree; tests/fixtures/nicknames.json is the table
// both test): 4 to 14 UTF-8 bytes; no control, format, surrogate, private-use or
// unassigned code point, nor a line or paragraph separator; only characters the game's
// font has, at least one of them visible (a letter whose glyph has no outline, "ǔ", is
// drawn from a fallback font and read as any other); none of the banned words, matched
// on ICU's confusable skeletons (Unicode's look-alike data) of the folded name, in its
// case-folded and its upper-case form, as written and with the look-alikes of letters as
// those letters ("l", "|", "!" as "I", "ƒ" as "f", "¢" as "c"). Spaces, punctuation,
// symbols, digits, modifier letters and letters of another script than the word's are
// gaps a word is found across ("系1统", "G一M"); a word of Latin letters counts only where
// no Latin letter touches it without a gap, or the letter touching it is another banned
// word's ("GM Tom" and "GMGM" hold "GM", "Egmont" does not); spelled with dots, a single
// dot joins it to a Latin letter beside it, as initials are ("G.M.Lee" passes, "G.M Lee"
// does not). Main thread only.
class NicknameRules {
public:
    static constexpr std::size_t kMinBytes = 4;
    static constexpr std::size_t kMaxBytes = 14;

    // The characters a font has (its Unicode map).
    struct Coverage {
        std::vector<char32_t> drawn;
    };

    // coverage: the game font's (fontCoverage). Banned words without a letter are left
    // out (logged): they would refuse every name.
    NicknameRules(const std::vector<std::string>& bannedWords, Coverage coverage);
    ~NicknameRules();
    NicknameRules(const NicknameRules&) = delete;
    NicknameRules& operator=(const NicknameRules&) = delete;

    // The prompt key of the rule the name breaks: "nichengxianzhi" for its length,
    // "feifazifu" for any other; empty when it may be the player's name.
    std::string refusal(const std::string& name) const;

    // The text as it reads, in UTF-8: in compatibility decomposition without invisible
    // characters and combining marks, small capitals, negative circled or squared letters
    // and regional indicators as their capitals, recomposed, traditional Chinese as
    // simplified. Empty for text that is not UTF-8.
    static std::string folded(const std::string& text);
    // The characters of face 0 of a font file of the bundle, sorted; empty
    // (logged) when the font cannot be opened.
    static Coverage fontCoverage(const std::string& fontFile);
    // Those of the game's font ("fonts/wqy-microhei.ttc"), read once.
    static const Coverage& gameFontCoverage();

    struct Form;
    struct Word;

private:
    bool draws(char32_t character) const;
    bool holdsBanned(const Form& form, size_t firstWord) const;
    bool holdsBanned(const icu::UnicodeString& folded) const;

    // Each word twice: its case-folded form, then its upper-case one.
    std::vector<Word> _words;
    Coverage _coverage;
};
