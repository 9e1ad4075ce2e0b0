/*
 * Converts text between UTF-8, UTF-16 and UTF-32 and classifies and trims UTF-16 units. The range
 * converters go character by character: they decode and check at the source cursor, make sure the
 * target has room, then write, and hand both cursors back to the caller at the end. The string
 * functions wrap them in strict mode. UTF-8 sequence lengths come from trailingBytes() and
 * legality from isLegalUTF8() throughout, so counting, checking and converting agree on what a
 * character is. No state is kept between calls.
 */
#include "engine/core/UnicodeUtils.h"

#include <cstring>

namespace engine {
namespace UnicodeUtils {
namespace {

constexpr UTF32 kReplacementCharacter = 0xFFFD;
constexpr UTF32 kMaxBmp = 0xFFFF;
constexpr UTF32 kMaxLegalUtf32 = 0x10FFFF;
constexpr UTF32 kHighSurrogateStart = 0xD800;
constexpr UTF32 kHighSurrogateEnd = 0xDBFF;
constexpr UTF32 kLowSurrogateStart = 0xDC00;
constexpr UTF32 kLowSurrogateEnd = 0xDFFF;
// A surrogate pair carries the code point minus this base as 20 bits, ten in each half.
constexpr UTF32 kHalfBase = 0x10000;
constexpr int kHalfShift = 10;
constexpr UTF32 kHalfMask = 0x3FF;
constexpr UTF16 kByteOrderMark = 0xFEFF;
// The byte-order mark as it looks when the two bytes of each unit are in the other order.
constexpr UTF16 kSwappedByteOrderMark = 0xFFFE;

// What a sequence's bytes add up to beyond its code point, by number of trailing bytes.
constexpr UTF32 kOffsetsFromUTF8[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL, 0x03C82080UL, 0xFA082080UL,
    0x82082080UL};
// The marker bits of a sequence's first byte, by sequence length.
constexpr UTF8 kFirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

// Trailing bytes of the sequence that starts with this byte (continuation bytes count
// as a sequence of one, which the legality test then refuses).
int trailingBytes(UTF8 first)
{
    if (first < 0xC0) {
        return 0;
    }
    if (first < 0xE0) {
        return 1;
    }
    if (first < 0xF0) {
        return 2;
    }
    if (first < 0xF8) {
        return 3;
    }
    // Five- and six-byte lead bytes still get their full length here; isLegalUTF8() then refuses
    // them by that length.
    if (first < 0xFC) {
        return 4;
    }
    return 5;
}

bool isSurrogate(UTF32 ch)
{
    // The high and low ranges adjoin, so one test from D800 to DFFF covers both halves.
    return ch >= kHighSurrogateStart && ch <= kLowSurrogateEnd;
}

bool isHighSurrogate(UTF32 ch)
{
    return ch >= kHighSurrogateStart && ch <= kHighSurrogateEnd;
}

bool isLowSurrogate(UTF32 ch)
{
    return ch >= kLowSurrogateStart && ch <= kLowSurrogateEnd;
}

bool isContinuationByte(UTF8 byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

// Reads the next UTF-8 character. On CONVERSION_OK *source has moved past it; otherwise
// it has not moved.
ConversionResult readUTF8Character(const UTF8** source, const UTF8* sourceEnd, UTF32* character)
{
    const UTF8* start = *source;
    // Reads the first byte unchecked, so the caller must make sure that *source lies before
    // sourceEnd.
    const int extra = trailingBytes(*start);
    // Must come before the legality test, which reads as many bytes as the first one promises. A
    // sequence cut off by sourceEnd therefore counts as exhausted even if the bytes present are
    // already illegal.
    if (extra >= sourceEnd - start) {
        return SOURCE_EXHAUSTED;
    }
    if (!isLegalUTF8(start, extra + 1)) {
        return SOURCE_ILLEGAL;
    }
    // Adds up the raw bytes with their marker bits and takes the markers' total off in one step.
    // For C3 A9, 0xC3 << 6 is 0x30C0, plus 0xA9 is 0x3169, minus 0x3080 leaves U+00E9.
    UTF32 ch = 0;
    for (int i = 0; i <= extra; ++i) {
        ch = (ch << 6) + start[i];
    }
    *character = ch - kOffsetsFromUTF8[extra];
    *source = start + extra + 1;
    return CONVERSION_OK;
}

// The limits follow from the payload bits: two bytes carry 11, hence 0x800, and three carry 16,
// hence 0x10000. Values above U+10FFFF are not told apart, but a joined surrogate pair cannot
// exceed that.
int utf8LengthOf(UTF32 ch)
{
    if (ch < 0x80) {
        return 1;
    }
    if (ch < 0x800) {
        return 2;
    }
    if (ch < 0x10000) {
        return 3;
    }
    return 4;
}

void writeUTF8(UTF32 ch, int length, UTF8* target)
{
    // Works from the last byte back, six bits at a time, so what remains in ch belongs in the
    // first byte. U+20AC in three bytes gives AC, then 82, then 2 | E0 = E2. The caller must have
    // checked that the target has room for length bytes.
    for (int i = length - 1; i > 0; --i) {
        target[i] = static_cast<UTF8>((ch & 0x3F) | 0x80);
        ch >>= 6;
    }
    target[0] = static_cast<UTF8>(ch | kFirstByteMark[length]);
}

} // namespace

bool isLegalUTF8(const UTF8* bytes, int length)
{
    // Five- and six-byte forms lie above U+10FFFF.
    if (length < 1 || length > 4 || length != trailingBytes(bytes[0]) + 1) {
        return false;
    }
    const UTF8 first = bytes[0];
    for (int i = 1; i < length; ++i) {
        if (!isContinuationByte(bytes[i])) {
            return false;
        }
    }
    // These four first bytes need a narrower second byte than 80-BF. E0 80 80 would otherwise
    // decode to zero and ED A0 80 to U+D800, although their trailing bytes are in range.
    if (length >= 2) {
        const UTF8 second = bytes[1];
        if ((first == 0xE0 && second < 0xA0) ||  // overlong three-byte form
            (first == 0xED && second >= 0xA0) || // an encoded surrogate
            (first == 0xF0 && second < 0x90) ||  // overlong four-byte form
            (first == 0xF4 && second >= 0x90)) { // above U+10FFFF
            return false;
        }
    }
    // 80-BF cannot start a sequence, C0 and C1 only start overlong ones, F5 and up
    // only values above U+10FFFF.
    return !(first >= 0x80 && first <= 0xC1) && first <= 0xF4;
}

bool isLegalUTF8String(const UTF8** cursor, const UTF8* end)
{
    // Each turn moves on by at least one byte, so the loop ends. The end pointer alone bounds it,
    // and a zero byte passes as an ordinary character.
    while (*cursor < end) {
        const int length = trailingBytes(**cursor) + 1;
        if (length > end - *cursor || !isLegalUTF8(*cursor, length)) {
            return false;
        }
        *cursor += length;
    }
    return true;
}

int getUTF8StringLength(const UTF8* text)
{
    // A result of 0 stands for null, empty and illegal text alike.
    if (text == nullptr) {
        return 0;
    }
    const UTF8* cursor = text;
    const UTF8* end = text + std::strlen(reinterpret_cast<const char*>(text));
    int count = 0;
    while (cursor < end) {
        const int length = trailingBytes(*cursor) + 1;
        // The remaining length is compared first, so the legality test never reads past the
        // terminating zero.
        if (length > end - cursor || !isLegalUTF8(cursor, length)) {
            return 0;
        }
        cursor += length;
        ++count;
    }
    return count;
}

ConversionResult convertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
    UTF16* targetEnd, ConversionFlags flags)
{
    ConversionResult result = CONVERSION_OK;
    const UTF8* source = *sourceStart;
    UTF16* target = *targetStart;
    while (source < sourceEnd) {
        // The reader moves source past the character, so its start is kept for putting the cursor
        // back when the character cannot be written.
        const UTF8* characterStart = source;
        UTF32 ch = 0;
        result = readUTF8Character(&source, sourceEnd, &ch);
        if (result != CONVERSION_OK) {
            break;
        }
        // Checked only once a character has been decoded: illegal input is reported ahead of a
        // full target, and a target that is filled exactly by the last character still gives
        // CONVERSION_OK.
        if (target >= targetEnd) {
            source = characterStart;
            result = TARGET_EXHAUSTED;
            break;
        }
        if (ch <= kMaxBmp) {
            if (isSurrogate(ch)) {
                if (flags == STRICT_CONVERSION) {
                    source = characterStart;
                    result = SOURCE_ILLEGAL;
                    break;
                }
                *target++ = static_cast<UTF16>(kReplacementCharacter);
            } else {
                *target++ = static_cast<UTF16>(ch);
            }
        } else if (ch > kMaxLegalUtf32) {
            if (flags == STRICT_CONVERSION) {
                source = characterStart;
                result = SOURCE_ILLEGAL;
                break;
            }
            *target++ = static_cast<UTF16>(kReplacementCharacter);
        } else {
            // A pair is written whole or not at all; half of one would leave an unpaired surrogate
            // at the end of the output.
            if (targetEnd - target < 2) {
                source = characterStart;
                result = TARGET_EXHAUSTED;
                break;
            }
            // For U+1F600 this leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower
            // ten, 0x200, give DE00.
            ch -= kHalfBase;
            *target++ = static_cast<UTF16>((ch >> kHalfShift) + kHighSurrogateStart);
            *target++ = static_cast<UTF16>((ch & kHalfMask) + kLowSurrogateStart);
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult convertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart,
    UTF32* targetEnd, ConversionFlags flags)
{
    ConversionResult result = CONVERSION_OK;
    const UTF8* source = *sourceStart;
    UTF32* target = *targetStart;
    while (source < sourceEnd) {
        const UTF8* characterStart = source;
        UTF32 ch = 0;
        const ConversionResult read = readUTF8Character(&source, sourceEnd, &ch);
        if (read != CONVERSION_OK) {
            result = read;
            break;
        }
        // Every character takes exactly one UTF-32 unit, so one free place is enough.
        if (target >= targetEnd) {
            source = characterStart;
            result = TARGET_EXHAUSTED;
            break;
        }
        if (ch > kMaxLegalUtf32) {
            // Recorded, but the rest of the text is still converted.
            *target++ = kReplacementCharacter;
            result = SOURCE_ILLEGAL;
        } else if (isSurrogate(ch)) {
            if (flags == STRICT_CONVERSION) {
                source = characterStart;
                result = SOURCE_ILLEGAL;
                break;
            }
            *target++ = kReplacementCharacter;
        } else {
            *target++ = ch;
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult convertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart,
    UTF8* targetEnd, ConversionFlags flags)
{
    ConversionResult result = CONVERSION_OK;
    const UTF16* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd) {
        const UTF16* characterStart = source;
        UTF32 ch = *source++;
        if (isHighSurrogate(ch)) {
            // The missing half may follow in the caller's next piece of text, so this is exhausted
            // rather than illegal, in lenient mode too, and the high surrogate stays unread.
            if (source >= sourceEnd) {
                source = characterStart;
                result = SOURCE_EXHAUSTED;
                break;
            }
            // Only looked at. If it is not a low surrogate, source stays on it, and lenient mode
            // reads it as a character of its own on the next turn.
            const UTF32 low = *source;
            if (isLowSurrogate(low)) {
                // For D83D DE00 this is (0x3D << 10) + 0x200 + 0x10000 = U+1F600.
                ch = ((ch - kHighSurrogateStart) << kHalfShift) + (low - kLowSurrogateStart) + kHalfBase;
                ++source;
            }
        }
        // A joined pair is at least 0x10000 by now, so whatever still tests as a surrogate is a
        // lone half.
        if (isSurrogate(ch)) {
            // Unpaired: encoding it would give ill-formed UTF-8.
            if (flags == STRICT_CONVERSION) {
                source = characterStart;
                result = SOURCE_ILLEGAL;
                break;
            }
            ch = kReplacementCharacter;
        }
        const int length = utf8LengthOf(ch);
        // writeUTF8() does not check for room, so the whole sequence must fit before it is called.
        if (targetEnd - target < length) {
            source = characterStart;
            result = TARGET_EXHAUSTED;
            break;
        }
        writeUTF8(ch, length, target);
        target += length;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

bool convertUTF8toWide(int unitWidth, const std::string& text, char** result, size_t capacity, const char** errorAt)
{
    const UTF8* source = reinterpret_cast<const UTF8*>(text.data());
    const UTF8* sourceEnd = source + text.size();
    bool converted = true;
    switch (unitWidth) {
    case 1: {
        // The text is checked in full before any copying, so a failure writes nothing and leaves
        // *result alone. The wider cases can leave converted characters behind and *result
        // advanced past them.
        converted = isLegalUTF8String(&source, sourceEnd);
        if (converted && text.size() > capacity) {
            converted = false;
        }
        if (converted) {
            std::memcpy(*result, text.data(), text.size());
            *result += text.size();
        }
        break;
    }
    case 2: {
        // *result must be aligned for the unit type. The end pointer is computed on the typed
        // pointer, so capacity counts units and not bytes.
        UTF16* target = reinterpret_cast<UTF16*>(*result);
        converted =
            convertUTF8toUTF16(&source, sourceEnd, &target, target + capacity, STRICT_CONVERSION) == CONVERSION_OK;
        *result = reinterpret_cast<char*>(target);
        break;
    }
    case 4: {
        UTF32* target = reinterpret_cast<UTF32*>(*result);
        converted =
            convertUTF8toUTF32(&source, sourceEnd, &target, target + capacity, STRICT_CONVERSION) == CONVERSION_OK;
        *result = reinterpret_cast<char*>(target);
        break;
    }
    // Returns ahead of the error report, so neither *result nor *errorAt is touched.
    default:
        return true;
    }
    if (!converted && errorAt != nullptr) {
        *errorAt = reinterpret_cast<const char*>(source);
    }
    return converted;
}

bool convertUTF16StringToUTF8(const std::u16string& units, std::string& out)
{
    if (units.empty()) {
        out.clear();
        return true;
    }
    std::u16string swapped;
    const std::u16string* source = &units;
    // The mark is swapped along with the rest and becomes 0xFEFF, so the test further down drops
    // it for both byte orders.
    if (units[0] == kSwappedByteOrderMark) {
        swapped = units;
        for (UTF16& unit : swapped) {
            // For example, 0x4100 becomes 0x0041.
            unit = static_cast<UTF16>(((unit & 0xFF) << 8) | (unit >> 8));
        }
        source = &swapped;
    }
    const UTF16* begin = source->data();
    const UTF16* end = begin + source->size();
    if (*begin == kByteOrderMark) {
        ++begin;
    }

    // A single unit needs at most three bytes and a surrogate pair four for its two units, so the
    // conversion cannot run out of room.
    out.assign(source->size() * 4 + 1, '\0');
    UTF8* targetStart = reinterpret_cast<UTF8*>(&out[0]);
    UTF8* target = targetStart;
    if (convertUTF16toUTF8(&begin, end, &target, targetStart + out.size(), STRICT_CONVERSION) != CONVERSION_OK) {
        out.clear();
        return false;
    }
    // Cuts off the unused zeros. Text consisting only of a byte-order mark ends up empty, and that
    // is a success.
    out.resize(static_cast<size_t>(target - targetStart));
    return true;
}

// A leading U+FEFF is kept as a unit here, whereas UTF16ToUTF8() drops it, so it does not survive
// a round trip.
bool UTF8ToUTF16(const std::string& text, std::u16string& out)
{
    if (text.empty()) {
        out.clear();
        return true;
    }
    // Never more UTF-16 units than UTF-8 bytes; one more keeps a terminating zero.
    std::vector<UTF16> scratch(text.size() + 1, 0);
    char* cursor = reinterpret_cast<char*>(scratch.data());
    // The capacity passed leaves out the extra unit, so a zero always follows the output and stops
    // the search below. Because out is assigned only after success, a failure leaves it as it was.
    if (!convertUTF8toWide(2, text, &cursor, text.size(), nullptr)) {
        return false;
    }
    const UTF16* units = scratch.data();
    size_t length = 0;
    while (units[length] != 0) {
        ++length;
    }
    out.assign(units, length);
    return true;
}

bool UTF16ToUTF8(const std::u16string& text, std::string& out)
{
    if (text.empty()) {
        out.clear();
        return true;
    }
    return convertUTF16StringToUTF8(text, out);
}

int getCharacterCountInUTF8String(const std::string& text)
{
    return getUTF8StringLength(reinterpret_cast<const UTF8*>(text.c_str()));
}

// Testing single units is enough, as all these characters lie below U+10000. The no-break spaces
// U+00A0 and U+202F count as spaces, while the zero-width space U+200B does not.
bool isUnicodeSpace(UTF16 unit)
{
    return (unit >= 0x0009 && unit <= 0x000D) || unit == 0x0020 || unit == 0x0085 || unit == 0x00A0 || unit == 0x1680
        || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F || unit == 0x205F
        || unit == 0x3000;
}

// Ideographs above U+FFFF arrive as surrogate halves, which fall into none of the ranges and give
// false.
bool isCJKUnicode(UTF16 unit)
{
    struct Range {
        UTF16 first;
        UTF16 last;
    };
    static constexpr Range kRanges[] = {
        {0x2E80, 0x2FDF}, // radicals
        {0x2FF0, 0x30FF}, // description characters, punctuation, kana
        {0x3100, 0x31BF}, // bopomofo, hangul compatibility jamo
        {0x31C0, 0x4DFF}, // strokes, katakana extensions, enclosed, extension A
        {0x4E00, 0x9FBF}, // unified ideographs
        {0xAC00, 0xD7AF}, // hangul syllables
        {0xF900, 0xFAFF}, // compatibility ideographs
        {0xFE30, 0xFE4F}, // compatibility forms
    };
    for (const Range& range : kRanges) {
        if (unit >= range.first && unit <= range.last) {
            return true;
        }
    }
    return false;
}

void trimUTF16Vector(std::vector<UTF16>& units)
{
    while (!units.empty() && isUnicodeSpace(units.back())) {
        units.pop_back();
    }
}

int lastIndexNotEqual(const std::vector<UTF16>& units, UTF16 unit)
{
    // Runs from size down to 1 and looks at i - 1, because an unsigned index cannot drop below
    // zero to end the loop. For {5, 7, 7} and unit 7 the result is 0.
    for (size_t i = units.size(); i > 0; --i) {
        if (units[i - 1] != unit) {
            return static_cast<int>(i - 1);
        }
    }
    return -1;
}

} // namespace UnicodeUtils
} // namespace engine
