#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// Strict conversion between UTF-8 (the engine's strings) and UTF-16 (what labels and
// fonts work on), plus the character tests and trimming that text layout needs.
namespace UnicodeUtils {

using UTF8 = unsigned char;
using UTF16 = char16_t;
using UTF32 = char32_t;

enum ConversionResult {
    CONVERSION_OK = 0,
    SOURCE_EXHAUSTED = 1, // the input ends inside a sequence or a surrogate pair
    TARGET_EXHAUSTED = 2, // no room for the next character
    SOURCE_ILLEGAL = 3,   // an illegal sequence or an unpaired surrogate
};

enum ConversionFlags {
    STRICT_CONVERSION = 0,
    LENIENT_CONVERSION = 1, // surrogates and out-of-range values become U+FFFD
};

// UTF-8 to UTF-16 units. Empty text gives an empty result. False, with out untouched,
// on any illegal, surrogate-encoding or cut-off sequence. The result ends before the
// first zero unit.
bool UTF8ToUTF16(const std::string& text, std::u16string& out);
// UTF-16 units to UTF-8 (a leading byte-order mark of either order is honoured and
// dropped). False, with out emptied, on any unpaired surrogate.
bool UTF16ToUTF8(const std::u16string& text, std::string& out);
// Characters in the text up to its first zero byte; 0 when it is not entirely legal UTF-8.
int getCharacterCountInUTF8String(const std::string& text);

bool isUnicodeSpace(UTF16 unit);
// CJK ideographs, kana, hangul and their punctuation; not the full-width ASCII forms.
bool isCJKUnicode(UTF16 unit);
// Drops the trailing run of spaces, if any.
void trimUTF16Vector(std::vector<UTF16>& units);
// Index of the last element that differs from unit; -1 when there is none.
int lastIndexNotEqual(const std::vector<UTF16>& units, UTF16 unit);

// Range conversions: both cursors advance. On any result but CONVERSION_OK the source
// cursor rests on the character that was not converted and the target cursor after the
// last unit written.
ConversionResult convertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
    UTF16* targetEnd, ConversionFlags flags);
ConversionResult convertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart,
    UTF32* targetEnd, ConversionFlags flags);
ConversionResult convertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart,
    UTF8* targetEnd, ConversionFlags flags);

// Whether the length bytes are exactly one legal sequence: no overlong form, no encoded
// surrogate, nothing above U+10FFFF.
bool isLegalUTF8(const UTF8* bytes, int length);
// Checks sequence after sequence; on the first illegal or cut-off one, false with the
// cursor on it.
bool isLegalUTF8String(const UTF8** cursor, const UTF8* end);
// Sequences in a zero-terminated text; 0 when any sequence is illegal or cut off.
int getUTF8StringLength(const UTF8* text);

// Converts text strictly into units of unitWidth bytes at *result: 1 checks and copies
// the UTF-8, 2 gives UTF-16, 4 gives UTF-32. capacity is the room at *result in units.
// On success *result advances past the output; otherwise *errorAt (when given) points
// at the byte where conversion stopped and the result is false. Other widths do nothing.
bool convertUTF8toWide(int unitWidth, const std::string& text, char** result, size_t capacity, const char** errorAt);
// UTF-16 to UTF-8 in strict mode, honouring a leading byte-order mark; false and an
// empty out on failure.
bool convertUTF16StringToUTF8(const std::u16string& units, std::string& out);

} // namespace UnicodeUtils
} // namespace engine
