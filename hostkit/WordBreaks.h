#pragma once

#include <string_view>
#include <vector>

namespace hostkit {

// Chinese and Japanese put no spaces between words, so the line-breaking rules allow a
// break around every ideograph, also inside a word ("做 / 菜"). ICU's word break
// iterator knows the words from its dictionary: these functions mark the breaks
// between two ideographs that are no word boundary, so that text layout takes them only
// when no whole word fits. Text without two ideographs side by side costs a scan only.
// Safe on any thread (each keeps its own iterator).
class WordBreaks {
public:
    // One entry per UTF-16 unit: 1 where a break after that unit splits a word.
    static std::vector<char> splitsWord(std::u16string_view text);
    // One entry per code point, as above.
    static std::vector<char> splitsWord(std::u32string_view text);
};

} // namespace hostkit
