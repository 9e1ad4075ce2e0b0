/*
 * Checks conversion between UTF-8, UTF-16 and wider units, along with the helpers that validate,
 * count, classify and trim characters. Most tests walk a table whose text is spelled out as bytes
 * or code units, so that ill-formed input can be written as well. The whole-string functions
 * report success as a bool. The range functions move a source and a target cursor and return a
 * ConversionResult, and on failure the cursors show how far the conversion got.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/UnicodeUtils.h"

namespace UnicodeUtils = engine::UnicodeUtils;
using UnicodeUtils::ConversionResult;

namespace {

// The length comes from the list, so zero bytes and ill-formed sequences go in unchanged. With a
// list of signed char, values above 0x7F would not compile without casts.
std::string bytes(std::initializer_list<unsigned char> list)
{
    return std::string(list.begin(), list.end());
}

TEST(UnicodeUtilsTest, UTF8ToUTF16Converts)
{
    // F0 9F 98 80 carries the bits of U+1F600. That lies above FFFF, so it needs two units: less
    // 0x10000 it is F600, whose upper ten bits 3D give D83D and whose lower ten bits 200 give
    // DE00.
    struct Case {
        std::string text;
        std::u16string units;
    } const cases[] = {
        {"", u""},
        {bytes({0x41, 0xC3, 0xA9}), {0x0041, 0x00E9}},
        {bytes({0xF0, 0x9F, 0x98, 0x80}), {0xD83D, 0xDE00}},
        {bytes({0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87}), {0x4E2D, 0x6587}},
        {bytes({0xEF, 0xBF, 0xBF, 0xF4, 0x8F, 0xBF, 0xBF}), {0xFFFF, 0xDBFF, 0xDFFF}},
        {bytes({0xC2, 0x80, 0xE0, 0xA0, 0x80, 0xED, 0x9F, 0xBF}), {0x0080, 0x0800, 0xD7FF}},
        // A zero byte converts, but the result ends before it.
        {std::string("ab\0cd", 5), u"ab"},
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that a conversion replaces the old content rather than adding
        // to it, also when the input is empty.
        std::u16string out = u"stale";
        EXPECT_TRUE(UnicodeUtils::UTF8ToUTF16(c.text, out)) << c.text;
        EXPECT_EQ(out, c.units) << c.text;
    }
}

TEST(UnicodeUtilsTest, UTF8ToUTF16RefusesIllegalInputAndKeepsOutput)
{
    // Overlong means that a shorter form exists: C0 80 would stand for 0, E0 9F BF for 7FF and F0
    // 8F BF BF for FFFF. ED A0 80 would be D800, and F4 90 80 80 would be 110000, one past the
    // last code point.
    const std::string cases[] = {
        bytes({0xC0, 0x80}),             // overlong
        bytes({0xC1, 0xBF}),             // overlong
        bytes({0xE0, 0x9F, 0xBF}),       // overlong three-byte
        bytes({0xF0, 0x8F, 0xBF, 0xBF}), // overlong four-byte
        bytes({0xED, 0xA0, 0x80}),       // encoded surrogate
        bytes({0xF4, 0x90, 0x80, 0x80}), // above U+10FFFF
        bytes({0xF5, 0x80, 0x80, 0x80}),
        bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), // five-byte form
        bytes({0x80}),                         // lone continuation
        bytes({0x61, 0xE4, 0xB8}),             // cut off
        bytes({0x61, 0xC3, 0x41}),             // missing continuation
        bytes({0xFF}),
    };
    for (const std::string& text : cases) {
        // All or nothing: in the rows that start with 0x61 the legal first character must not
        // reach the output either.
        std::u16string out = u"kept";
        EXPECT_FALSE(UnicodeUtils::UTF8ToUTF16(text, out));
        EXPECT_EQ(out, u"kept");
    }
}

TEST(UnicodeUtilsTest, UTF16ToUTF8)
{
    // A leading FFFE is a byte order mark read the wrong way round, so the units after it are
    // swapped: 4100 becomes 0041. In the row with D8DE the swap gives DED8, a low surrogate with
    // no high one before it, so the conversion fails. A zero unit does not end the text in this
    // direction, as the last row shows.
    struct Case {
        std::u16string units;
        bool ok;
        std::string text;
    } const cases[] = {
        {u"", true, ""},
        {{0x0041, 0x00E9, 0x4E2D}, true, bytes({0x41, 0xC3, 0xA9, 0xE4, 0xB8, 0xAD})},
        {{0xD83D, 0xDE00}, true, bytes({0xF0, 0x9F, 0x98, 0x80})},
        {{0xFFFE, 0x4100}, true, "A"}, // swapped byte order, mark dropped
        {{0xFFFE, 0x3D00, 0xD8DE, 0x0000}, false, ""},
        {{0xFFFE, 0x3DD8, 0x00DE}, true, bytes({0xF0, 0x9F, 0x98, 0x80})},
        {{0xFEFF, 0x0041}, true, "A"},
        {{0xFEFF}, true, ""},
        {{0x0041, 0xFEFF}, true, bytes({0x41, 0xEF, 0xBB, 0xBF})}, // only a leading mark is dropped
        {{0xD800}, false, ""},
        {{0x0041, 0xDBFF}, false, ""},
        {{0xDC00, 0x0041}, false, ""},
        {{0xD800, 0x0041}, false, ""},
        {{0x0041, 0x0000, 0x0042}, true, std::string("A\0B", 3)},
    };
    for (const Case& c : cases) {
        // Unlike UTF8ToUTF16, a failure here empties the output instead of keeping it, so each
        // failing row expects an empty text.
        std::string out = "stale";
        EXPECT_EQ(UnicodeUtils::UTF16ToUTF8(c.units, out), c.ok) << c.text;
        EXPECT_EQ(out, c.text);
    }
}

TEST(UnicodeUtilsTest, RoundTripOfEveryScalarValueClass)
{
    // One sample per encoded length and around the surrogate range.
    const char32_t samples[] = {0x1, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0x10000, 0x10FFFF};
    // Zero is left out because UTF8ToUTF16 ends its result before a zero byte, so it would not
    // survive the round trip.
    for (const char32_t ch : samples) {
        std::u16string units;
        if (ch < 0x10000) {
            units.push_back(static_cast<char16_t>(ch));
        } else {
            // Builds the surrogate pair by hand, apart from the code under test. For 10FFFF,
            // taking off 10000 leaves FFFFF. Its upper ten bits, 3FF, give DBFF and its lower ten
            // bits, also 3FF, give DFFF.
            units.push_back(static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF)));
        }
        std::string text;
        ASSERT_TRUE(UnicodeUtils::UTF16ToUTF8(units, text)) << std::hex << ch;
        std::u16string back;
        ASSERT_TRUE(UnicodeUtils::UTF8ToUTF16(text, back)) << std::hex << ch;
        EXPECT_EQ(back, units) << std::hex << ch;
        // Counts code points, so a character that takes two UTF-16 units is still one.
        EXPECT_EQ(UnicodeUtils::getCharacterCountInUTF8String(text), 1) << std::hex << ch;
    }
}

TEST(UnicodeUtilsTest, RangeConversionsStopAtTheFaultyCharacter)
{
    // Target too small for the surrogate pair: both cursors stop before it.
    const std::string text = bytes({0x41, 0xF0, 0x9F, 0x98, 0x80});
    const auto* source = reinterpret_cast<const UnicodeUtils::UTF8*>(text.data());
    // Room for two units. The A takes one, and the single unit left cannot hold a surrogate pair.
    char16_t buffer[2] = {0, 0};
    char16_t* target = buffer;
    EXPECT_EQ(UnicodeUtils::convertUTF8toUTF16(&source, source + text.size(), &target, buffer + 2,
                  UnicodeUtils::STRICT_CONVERSION),
        UnicodeUtils::TARGET_EXHAUSTED);
    EXPECT_EQ(source, reinterpret_cast<const UnicodeUtils::UTF8*>(text.data()) + 1);
    EXPECT_EQ(target, buffer + 1);

    // Cut-off input is reported as exhausted before legality.
    const std::string cut = bytes({0x41, 0xC0});
    source = reinterpret_cast<const UnicodeUtils::UTF8*>(cut.data());
    target = buffer;
    // C0 announces a second byte that is not there. The length is checked first, so the result is
    // exhaustion although C0 can never begin a legal character.
    EXPECT_EQ(UnicodeUtils::convertUTF8toUTF16(&source, source + cut.size(), &target, buffer + 2,
                  UnicodeUtils::STRICT_CONVERSION),
        UnicodeUtils::SOURCE_EXHAUSTED);
    EXPECT_EQ(target, buffer + 1);

    // Lenient mode writes U+FFFD for an encoded surrogate; strict refuses it.
    const std::string surrogate = bytes({0xED, 0xA0, 0x80});
    // Both modes must give the same outcome: the source is refused and the target cursor does not
    // move.
    for (const auto flags : {UnicodeUtils::STRICT_CONVERSION, UnicodeUtils::LENIENT_CONVERSION}) {
        source = reinterpret_cast<const UnicodeUtils::UTF8*>(surrogate.data());
        target = buffer;
        const ConversionResult result =
            UnicodeUtils::convertUTF8toUTF16(&source, source + surrogate.size(), &target, buffer + 2, flags);
        // The legality test already refuses encoded surrogates in either mode.
        EXPECT_EQ(result, UnicodeUtils::SOURCE_ILLEGAL);
        EXPECT_EQ(target, buffer);
    }

    // UTF-16 to UTF-8: strict mode stops at a lone low surrogate.
    const char16_t lone[] = {0x0041, 0xDC00};
    const char16_t* units = lone;
    unsigned char out[8] = {};
    unsigned char* outCursor = out;
    outCursor = out;
    EXPECT_EQ(UnicodeUtils::convertUTF16toUTF8(&units, lone + 2, &outCursor, out + 8, UnicodeUtils::STRICT_CONVERSION),
        UnicodeUtils::SOURCE_ILLEGAL);
    // The source cursor rests on the faulty unit and not past it, and the A converted before it
    // stays in the output.
    EXPECT_EQ(units, lone + 1);
    EXPECT_EQ(outCursor, out + 1);

    // No room for a three-byte character.
    const char16_t han[] = {0x4E2D};
    units = han;
    outCursor = out;
    // U+4E2D takes three bytes and the range offers two. No part of the character is counted as
    // written, and neither cursor moves.
    EXPECT_EQ(UnicodeUtils::convertUTF16toUTF8(&units, han + 1, &outCursor, out + 2, UnicodeUtils::STRICT_CONVERSION),
        UnicodeUtils::TARGET_EXHAUSTED);
    EXPECT_EQ(units, han);
    EXPECT_EQ(outCursor, out);
}

// Lenient mode never writes an encoded surrogate (ED A0 80 and the like): each unpaired
// one becomes U+FFFD and the unit after it is still converted.
TEST(UnicodeUtilsTest, LenientUTF16ToUTF8ReplacesUnpairedSurrogates)
{
    // The UTF-8 form of U+FFFD.
    const std::string replacement = bytes({0xEF, 0xBF, 0xBD});
    // In the row DBFF DBFF DC00 the first unit is unpaired and replaced, while the second pairs up
    // with DC00. That makes 10000 + (3FF << 10) + 0 = 10FC00, which is F4 8F B0 80.
    struct Case {
        std::u16string units;
        std::string text;
    } const cases[] = {
        {{0x0041, 0xDC00}, "A" + replacement},
        {{0xDFFF, 0x0041}, replacement + "A"},
        {{0xD800, 0x0041}, replacement + "A"},
        {{0xDBFF, 0xDBFF, 0xDC00}, replacement + bytes({0xF4, 0x8F, 0xB0, 0x80})},
        {{0xDC00, 0xD800}, replacement}, // a high surrogate at the very end waits for more input
        {{0xD83D, 0xDE00}, bytes({0xF0, 0x9F, 0x98, 0x80})},
    };
    for (const Case& c : cases) {
        const char16_t* units = c.units.data();
        // Large enough for each row, the longest result being seven bytes, so running out of room
        // cannot blur the result code.
        unsigned char out[16] = {};
        unsigned char* cursor = out;
        const ConversionResult result = UnicodeUtils::convertUTF16toUTF8(&units, c.units.data() + c.units.size(),
            &cursor, out + sizeof(out), UnicodeUtils::LENIENT_CONVERSION);
        const std::string text(reinterpret_cast<char*>(out), static_cast<size_t>(cursor - out));
        EXPECT_EQ(text, c.text) << c.units.size();
        // isLegalUTF8String() moves the cursor it is given, so it gets one of its own.
        const UnicodeUtils::UTF8* check = out;
        EXPECT_TRUE(UnicodeUtils::isLegalUTF8String(&check, cursor));
        // A high surrogate in last place could still be completed by more input, so even lenient
        // mode reports exhaustion rather than replacing it. back() relies on no row being empty.
        const bool waits = c.units.back() >= 0xD800 && c.units.back() <= 0xDBFF;
        EXPECT_EQ(result, waits ? UnicodeUtils::SOURCE_EXHAUSTED : UnicodeUtils::CONVERSION_OK);
    }
}

TEST(UnicodeUtilsTest, ConvertUTF8toWideWidths)
{
    const std::string text = bytes({0x61, 0xF0, 0x9F, 0x98, 0x80});
    char32_t wide[8] = {};
    // The cursor is a char pointer at any width, so after two four-byte characters it has moved
    // eight bytes.
    char* cursor = reinterpret_cast<char*>(wide);
    EXPECT_TRUE(UnicodeUtils::convertUTF8toWide(4, text, &cursor, 8, nullptr));
    EXPECT_EQ(cursor, reinterpret_cast<char*>(wide + 2));
    EXPECT_EQ(wide[0], U'a');
    EXPECT_EQ(wide[1], U'\U0001F600');

    char copy[8] = {};
    cursor = copy;
    // Width 1 hands the UTF-8 bytes through as they are, provided they are legal.
    EXPECT_TRUE(UnicodeUtils::convertUTF8toWide(1, text, &cursor, sizeof(copy), nullptr));
    EXPECT_EQ(std::string(copy, cursor - copy), text);

    // Illegal input: false and the error cursor on the faulty byte.
    const std::string bad = bytes({0x61, 0x62, 0xC0, 0x80});
    const char* errorAt = nullptr;
    char16_t units[8] = {};
    cursor = reinterpret_cast<char*>(units);
    EXPECT_FALSE(UnicodeUtils::convertUTF8toWide(2, bad, &cursor, 8, &errorAt));
    EXPECT_EQ(errorAt, bad.data() + 2);
    cursor = copy;
    EXPECT_FALSE(UnicodeUtils::convertUTF8toWide(1, bad, &cursor, sizeof(copy), &errorAt));
    EXPECT_EQ(errorAt, bad.data() + 2);
    // At width 1 the cursor does not even move past the legal "ab" in front of the fault.
    EXPECT_EQ(cursor, copy);

    // A target too small is a failure, never an overrun.
    cursor = reinterpret_cast<char*>(units);
    EXPECT_FALSE(UnicodeUtils::convertUTF8toWide(2, text, &cursor, 2, &errorAt));
    // The error cursor also serves when room runs out: it points to the first character that did
    // not fit, the four-byte one at offset 1.
    EXPECT_EQ(errorAt, text.data() + 1);
}

TEST(UnicodeUtilsTest, LegalityAndCharacterCount)
{
    struct Case {
        std::string text;
        // Zero stands for empty as well as for illegal text: 68 69 E4 B8 gives 0 and not 2,
        // although two whole characters come first.
        int count;
    } const cases[] = {
        {"", 0}, {bytes({0x68, 0xC3, 0xA9, 0x6C, 0x6C, 0x6F}), 5}, {bytes({0xFF}), 0},
        {bytes({0x68, 0x69, 0xE4, 0xB8}), 0}, // cut off at the end
        {bytes({0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80}), 2},
        {std::string("ab\0\xFF", 4), 2}, // counted up to the first zero byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnicodeUtils::getCharacterCountInUTF8String(c.text), c.count) << c.text;
    }

    const std::string mixed = bytes({0x41, 0xC3, 0xA9, 0xC3});
    const auto* cursor = reinterpret_cast<const UnicodeUtils::UTF8*>(mixed.data());
    EXPECT_FALSE(UnicodeUtils::isLegalUTF8String(&cursor, cursor + mixed.size()));
    // 41 takes one byte and C3 A9 two, so the cursor stops at offset 3, on the C3 that lacks its
    // second byte.
    EXPECT_EQ(cursor, reinterpret_cast<const UnicodeUtils::UTF8*>(mixed.data()) + 3);

    const unsigned char euro[] = {0xE2, 0x82, 0xAC};
    EXPECT_TRUE(UnicodeUtils::isLegalUTF8(euro, 3));
    EXPECT_FALSE(UnicodeUtils::isLegalUTF8(euro, 2)); // length must match the first byte
    const unsigned char six[] = {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80};
    // The length agrees with the first byte here, yet UTF-8 ends at four bytes, so the form is
    // refused.
    EXPECT_FALSE(UnicodeUtils::isLegalUTF8(six, 6));
}

TEST(UnicodeUtilsTest, Classifiers)
{
    for (const char16_t space :
        {0x0009, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000}) {
        EXPECT_TRUE(UnicodeUtils::isUnicodeSpace(space)) << std::hex << int(space);
    }
    // Mostly close neighbours of accepted values: 0008 and 000E on either side of 0009 to 000D,
    // 200B after 200A, 3001 after 3000.
    for (const char16_t other : {0x0008, 0x000E, 0x0041, 0x200B, 0xFEFF, 0x3001}) {
        EXPECT_FALSE(UnicodeUtils::isUnicodeSpace(other)) << std::hex << int(other);
    }
    for (const char16_t cjk : {0x4E2D, 0x3042, 0xAC00, 0x2E80, 0x2FDF, 0x2FF0, 0x30FF, 0x3100, 0x31BF, 0x31C0, 0x4DFF,
             0x9FBF, 0xD7AF, 0xF900, 0xFAFF, 0xFE30, 0xFE4F}) {
        EXPECT_TRUE(UnicodeUtils::isCJKUnicode(cjk)) << std::hex << int(cjk);
    }
    // Apart from the letter A and the full-width forms FF01 and FF5E, these lie one step outside
    // an accepted value, such as 2E7F before 2E80 or FE50 after FE4F.
    for (const char16_t other : {0x0041, 0xFF01, 0xFF5E, 0x2E7F, 0x2FE0, 0x9FC0, 0xABFF, 0xD7B0, 0xFE50}) {
        EXPECT_FALSE(UnicodeUtils::isCJKUnicode(other)) << std::hex << int(other);
    }
}

TEST(UnicodeUtilsTest, TrimAndLastIndexNotEqual)
{
    // Only spaces at the end are removed. Leading and inner ones stay, and a vector of nothing but
    // spaces becomes empty.
    struct TrimCase {
        std::vector<char16_t> in;
        std::vector<char16_t> out;
    } const trims[] = {
        {{u'a', u' ', 0x3000}, {u'a'}},
        {{u' ', u'a'}, {u' ', u'a'}},
        {{u' ', u'\t', 0x3000}, {}},
        {{}, {}},
        {{u'a', u' ', u'b', u'\n'}, {u'a', u' ', u'b'}},
    };
    for (const TrimCase& c : trims) {
        std::vector<char16_t> units = c.in;
        UnicodeUtils::trimUTF16Vector(units);
        EXPECT_EQ(units, c.out);
    }

    // Searches from the end for a unit that differs from the given one: past the two spaces this
    // is b at index 1. When no unit differs, or there is none, the answer is -1.
    EXPECT_EQ(UnicodeUtils::lastIndexNotEqual({u'a', u'b', u' ', u' '}, u' '), 1);
    EXPECT_EQ(UnicodeUtils::lastIndexNotEqual({u'a', u'b', u' ', u' '}, u'x'), 3);
    EXPECT_EQ(UnicodeUtils::lastIndexNotEqual({u' ', u' '}, u' '), -1);
    EXPECT_EQ(UnicodeUtils::lastIndexNotEqual({}, u' '), -1);
}

} // namespace
