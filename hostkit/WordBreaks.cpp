#include "hostkit/WordBreaks.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

#include <memory>

#include "hostkit/HostLog.h"

namespace hostkit {

namespace {

// Characters written without spaces between words: ideographs and the small kana that
// join them.
bool isIdeograph(UChar32 cp)
{
    const auto lineClass = static_cast<ULineBreak>(u_getIntPropertyValue(cp, UCHAR_LINE_BREAK));
    return lineClass == U_LB_IDEOGRAPHIC || lineClass == U_LB_CONDITIONAL_JAPANESE_STARTER;
}

// Where each code point of the text ends, in units, and whether two ideographs meet.
struct CodePoints {
    std::vector<int32_t> ends;
    bool ideographPair = false;
};

CodePoints scan(std::u16string_view text)
{
    CodePoints found;
    bool previousIdeograph = false;
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 cp = 0;
        U16_NEXT(text.data(), i, length, cp);
        const bool ideograph = isIdeograph(cp);
        found.ideographPair = found.ideographPair || (ideograph && previousIdeograph);
        previousIdeograph = ideograph;
        found.ends.push_back(i);
    }
    return found;
}

// Building a dictionary-backed iterator takes long next to one text's layout: each
// thread makes one and keeps it. Null when ICU cannot make one (logged once).
icu::BreakIterator* wordIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator;
    thread_local bool tried = false;
    if (!tried) {
        tried = true;
        UErrorCode status = U_ZERO_ERROR;
        iterator.reset(icu::BreakIterator::createWordInstance(icu::Locale::getChinese(), status));
        if (U_FAILURE(status) || iterator == nullptr) {
            log("hostkit: no word break iterator (%s): Chinese lines may break inside words", u_errorName(status));
            iterator.reset();
        }
    }
    return iterator.get();
}

struct UTextCloser {
    void operator()(UText* text) const { utext_close(text); }
};

// 1 at each unit offset (0 to length) that is a word boundary; empty when none are known.
std::vector<char> wordBoundaries(std::u16string_view text)
{
    icu::BreakIterator* iterator = wordIterator();
    if (iterator == nullptr) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UText, UTextCloser> utext(
        utext_openUChars(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    // The iterator keeps a reference to the text past this call but reads it only after
    // the next setText.
    if (U_SUCCESS(status)) {
        iterator->setText(utext.get(), status);
    }
    if (U_FAILURE(status)) {
        log("hostkit: word boundaries of a text of %zu units not found (%s)", text.size(), u_errorName(status));
        return {};
    }
    std::vector<char> boundaries(text.size() + 1, 0);
    for (int32_t at = iterator->first(); at != icu::BreakIterator::DONE; at = iterator->next()) {
        boundaries[static_cast<size_t>(at)] = 1;
    }
    return boundaries;
}

// 1 after each unit where a break would split a word.
std::vector<char> markSplits(std::u16string_view text, const CodePoints& points)
{
    std::vector<char> splits(text.size(), 0);
    if (!points.ideographPair) {
        return splits;
    }
    const std::vector<char> boundaries = wordBoundaries(text);
    if (boundaries.empty()) {
        return splits;
    }
    for (size_t k = 1; k < points.ends.size(); ++k) {
        const int32_t at = points.ends[k - 1];
        UChar32 before = 0;
        UChar32 after = 0;
        U16_GET(text.data(), 0, at - 1, static_cast<int32_t>(text.size()), before);
        U16_GET(text.data(), 0, at, static_cast<int32_t>(text.size()), after);
        splits[static_cast<size_t>(at - 1)] =
            isIdeograph(before) && isIdeograph(after) && boundaries[static_cast<size_t>(at)] == 0;
    }
    return splits;
}

} // namespace

std::vector<char> WordBreaks::splitsWord(std::u16string_view text)
{
    return markSplits(text, scan(text));
}

std::vector<char> WordBreaks::splitsWord(std::u32string_view text)
{
    // What is no character becomes one U+FFFD, so code points and units still pair up.
    const icu::UnicodeString converted =
        icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()), static_cast<int32_t>(text.size()));
    const std::u16string_view units(converted.getBuffer(), static_cast<size_t>(converted.length()));
    const CodePoints points = scan(units);
    const std::vector<char> byUnit = markSplits(units, points);
    std::vector<char> splits(text.size(), 0);
    for (size_t i = 0; i < splits.size() && i < points.ends.size(); ++i) {
        splits[i] = byUnit[static_cast<size_t>(points.ends[i] - 1)];
    }
    return splits;
}

} // namespace hostkit
