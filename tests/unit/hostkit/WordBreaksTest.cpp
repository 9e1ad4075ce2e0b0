#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostkit/WordBreaks.h"

namespace {

using hostkit::WordBreaks;

// One mark per code point; a character beyond the first plane or no character at all
// keeps its neighbours' marks where they belong.
TEST(WordBreaksTest, MarksTheBreaksInsideChineseWordsOnly)
{
    const struct {
        const char* what;
        std::u32string text;
        std::vector<char> splits;
    } cases[] = {
        {"a word, then two of one character", U"做菜更快", {1, 0, 0, 0}},
        {"Latin text", U"well-known words", std::vector<char>(16, 0)},
        {"a character beyond the first plane first", U"\U00020000做菜", {0, 1, 0}},
        {"no character in a word", std::u32string{U'做', char32_t{0x110000}, U'菜'}, {0, 0, 0}},
        {"nothing", U"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WordBreaks::splitsWord(std::u32string_view(c.text)), c.splits) << c.what;
    }
    const std::vector<char> units = WordBreaks::splitsWord(std::u16string_view(u"\U00020000做菜"));
    EXPECT_EQ(units, (std::vector<char>{0, 0, 1, 0})) << "one mark per UTF-16 unit";
}

} // namespace
