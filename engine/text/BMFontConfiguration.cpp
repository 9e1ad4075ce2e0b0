/*
 * Turns a bitmap-font description into a configuration object and keeps the parsed ones in a
 * process-wide map by file name. A load that misses the map reads the file's bytes, and the first
 * three of them choose the text or the binary parser. Both parsers fill the same fields through
 * the same helpers, so users of the object need not know which form it came from. The first bad
 * record makes every step up the chain return false, and the half-filled object is released
 * instead of returned.
 */
#include "engine/text/BMFontConfiguration.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/core/ByteBuffer.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

constexpr size_t kBinaryHeaderSize = 4; // "BMF" and a version byte
constexpr size_t kBlockHeaderSize = 5;  // type byte, 32-bit size
// Only the first 18 bytes of a character record are read; the last two are stepped over.
constexpr uint32_t kCharRecordSize = 20;
constexpr uint32_t kKerningRecordSize = 10;

enum BlockType : uint8_t {
    kInfoBlock = 1,
    kCommonBlock = 2,
    kPagesBlock = 3,
    kCharsBlock = 4,
    kKerningBlock = 5,
};

// A line shorter than the prefix compares unequal, so no length check is needed first.
bool startsWith(const std::string& line, const char* prefix)
{
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// The text after the first occurrence of key, up to the next space or the line's end.
bool tokenAfter(const std::string& line, const char* key, std::string& token)
{
    // The key may match inside a longer word, so callers include the equals sign: "x=" does not
    // match "xoffset=5".
    const size_t at = line.find(key);
    if (at == std::string::npos) {
        return false;
    }
    const size_t start = at + std::strlen(key);
    const size_t end = line.find(' ', start);
    token = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

// Only white space (a carriage return of a CRLF file) may follow the number.
bool onlySpaceAfter(const char* rest)
{
    for (; *rest != '\0'; ++rest) {
        if (*rest != '\r' && *rest != '\t' && *rest != ' ') {
            return false;
        }
    }
    return true;
}

// Leaves out untouched on failure. A token with no digits, with text after the number ("12abc") or
// outside min..max is refused; "12" before a carriage return passes.
bool readInteger(const std::string& line, const char* key, long long min, long long max, long long& out)
{
    std::string token;
    if (!tokenAfter(line, key, token) || token.empty()) {
        return false;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(token.c_str(), &end, 10);
    if (end == token.c_str() || errno != 0 || !onlySpaceAfter(end) || value < min || value > max) {
        return false;
    }
    out = value;
    return true;
}

// The finite check covers overflow, which strtof returns as infinity, as well as the words "inf"
// and "nan" that it accepts.
bool readFloat(const std::string& line, const char* key, float& out)
{
    std::string token;
    if (!tokenAfter(line, key, token) || token.empty()) {
        return false;
    }
    char* end = nullptr;
    const float value = std::strtof(token.c_str(), &end);
    if (end == token.c_str() || !onlySpaceAfter(end) || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

// The range is checked before the cast, so 40000 is refused instead of wrapping to -25536.
bool readShort(const std::string& line, const char* key, int16_t& out)
{
    long long value = 0;
    if (!readInteger(line, key, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), value)) {
        return false;
    }
    out = static_cast<int16_t>(value);
    return true;
}

// Little-endian, built byte by byte so that neither the host's byte order nor alignment matters:
// 0x2C, 0x01 gives 300.
uint16_t readU16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The same 16 bits taken as signed: 0xFE, 0xFF reads as 65534 and becomes -2.
int16_t readS16(const unsigned char* bytes)
{
    return static_cast<int16_t>(readU16(bytes));
}

// Each byte is widened before its shift; a top byte of 128 or more shifted by 24 as an int would
// run into the sign bit.
uint32_t readU32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8)
        | (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Returns a reference to the pointer itself, so the load can create the map and the purge can set
// it back to null.
std::unordered_map<std::string, BMFontConfiguration*>*& configurationCache()
{
    static std::unordered_map<std::string, BMFontConfiguration*>* cache = nullptr;
    return cache;
}

} // namespace

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile)
{
    FileUtils* files = FileUtils::getInstance();
    const ByteBuffer data = files->getDataFromFile(files->fullPathForFilename(fntFile));
    if (data.isNull()) {
        log("BMFontConfiguration: %s is missing or empty", fntFile.c_str());
        return nullptr;
    }
    // The parsers copy what they keep, so the buffer may go when this returns. The name is passed
    // as given, and the image is looked up relative to it.
    return createWithData(data.getBytes(), static_cast<size_t>(data.getSize()), fntFile);
}

BMFontConfiguration* BMFontConfiguration::createWithData(const unsigned char* data, size_t size,
    const std::string& fntFile)
{
    if (data == nullptr || size == 0) {
        log("BMFontConfiguration: %s is empty", fntFile.c_str());
        return nullptr;
    }
    auto* configuration = new BMFontConfiguration();
    // The size test comes first so that memcmp stays inside the data. A file of just these three
    // bytes counts as binary and is then refused for its short header.
    const bool binary = size >= 3 && std::memcmp(data, "BMF", 3) == 0;
    const bool parsed = binary
        ? configuration->parseBinary(data, size, fntFile)
        : configuration->parseText(std::string(reinterpret_cast<const char*>(data), size), fntFile);
    if (!parsed) {
        // Not yet autoreleased here, so this gives up the reference that came with new.
        configuration->release();
        return nullptr;
    }
    configuration->autorelease();
    return configuration;
}

int BMFontConfiguration::getKerningAmount(uint32_t key) const
{
    const auto found = _kerning.find(key);
    return found == _kerning.end() ? 0 : found->second;
}

std::string BMFontConfiguration::getDescription() const
{
    return formatString("<BMFontConfiguration = %08X | Glyphs:%d Kernings:%d | Image = %s>", getObjectId(),
        static_cast<int>(_characters.size()), static_cast<int>(_kerning.size()), _atlasName.c_str());
}

// Keeps the list, the index and the id set in step. A repeated id overwrites the earlier glyph in
// its place: ids 65, 66, 65 leave two glyphs, with 65 still first but holding the last record.
void BMFontConfiguration::addCharacter(const BMFontGlyph& glyph)
{
    const auto found = _characterIndex.find(glyph.id);
    if (found != _characterIndex.end()) {
        _characters[found->second] = glyph;
        return;
    }
    // The size before push_back is the position the glyph is about to take, so this line must stay
    // ahead of it.
    _characterIndex.emplace(glyph.id, _characters.size());
    _characters.push_back(glyph);
    _characterSet.insert(glyph.id);
}

// A later page replaces an earlier one, so the last name accepted is the one kept.
bool BMFontConfiguration::setImageName(const std::string& name, const std::string& fntFile)
{
    if (name.empty()) {
        log("BMFontConfiguration: %s names an empty page image", fntFile.c_str());
        return false;
    }
    // Refuses names that would leave the font's folder.
    const std::string path = FileUtils::getInstance()->fullPathFromRelativeFile(name, fntFile);
    if (path.empty()) {
        return false;
    }
    _atlasName = path;
    return true;
}

// Text form

bool BMFontConfiguration::parseText(const std::string& text, const std::string& fntFile)
{
    size_t start = 0;
    size_t lineNumber = 1;
    // With <= the text after the last newline is parsed too, even when empty; an empty line
    // matches no prefix and passes. Setting start to end + 1 after the last line then ends the
    // loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (!parseTextLine(text.substr(start, end - start), lineNumber, fntFile)) {
            return false;
        }
        start = end + 1;
        ++lineNumber;
    }
    return true;
}

bool BMFontConfiguration::parseTextLine(const std::string& line, size_t lineNumber, const std::string& fntFile)
{
    const char* missing = nullptr;
    if (startsWith(line, "info face")) {
        return true;
    }
    if (startsWith(line, "common lineHeight")) {
        long long height = 0;
        if (!readInteger(line, "lineHeight=", 0, std::numeric_limits<int>::max(), height)) {
            missing = "lineHeight";
        } else {
            _commonHeight = static_cast<int>(height);
        }
    } else if (startsWith(line, "page id")) {
        // The name is cut at its quotes because it may contain spaces, where tokenAfter would
        // stop. A missing opening quote leaves close at npos as well, so one test covers both.
        const size_t open = line.find('"');
        const size_t close = open == std::string::npos ? std::string::npos : line.find('"', open + 1);
        if (close == std::string::npos) {
            missing = "quoted file";
        } else if (!setImageName(line.substr(open + 1, close - open - 1), fntFile)) {
            return false;
        }
    } else if (startsWith(line, "chars c")) {
        // Must be tested before "char", which is also a prefix of the count line and would refuse
        // it for having no id.
        return true;
    } else if (startsWith(line, "char")) {
        BMFontGlyph glyph;
        long long id = 0;
        if (!readInteger(line, "id=", 0, std::numeric_limits<uint32_t>::max(), id)) {
            missing = "id";
        } else if (!readFloat(line, "x=", glyph.x) || !readFloat(line, "y=", glyph.y)) {
            missing = "x or y";
        } else if (!readFloat(line, "width=", glyph.width) || !readFloat(line, "height=", glyph.height)) {
            missing = "width or height";
        } else if (!readShort(line, "xoffset=", glyph.xOffset) || !readShort(line, "yoffset=", glyph.yOffset)
            || !readShort(line, "xadvance=", glyph.xAdvance)) {
            missing = "xoffset, yoffset or xadvance";
        } else {
            // Reached only when every field was read, so no partly filled glyph is stored.
            glyph.id = static_cast<uint32_t>(id);
            addCharacter(glyph);
        }
    } else if (startsWith(line, "kerning first")) {
        long long first = 0;
        long long second = 0;
        long long amount = 0;
        // Negative ids are accepted here, unlike in character lines, and wrap in the cast. The key
        // keeps 16 bits of each: 65 and 66 give 65 * 65536 + 66 = 4259906. A repeated pair keeps
        // its last amount.
        constexpr long long lowest = std::numeric_limits<int>::min();
        constexpr long long highest = std::numeric_limits<int>::max();
        if (!readInteger(line, "first=", lowest, highest, first)
            || !readInteger(line, "second=", lowest, highest, second)
            || !readInteger(line, "amount=", lowest, highest, amount)) {
            missing = "first, second or amount";
        } else {
            _kerning[kerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] =
                static_cast<int>(amount);
        }
    }
    // A line of no known kind arrives with missing still null and is passed over, for example
    // "kernings count=5".
    if (missing != nullptr) {
        log("BMFontConfiguration: %s line %zu has no usable %s; font refused", fntFile.c_str(), lineNumber, missing);
        return false;
    }
    return true;
}

// Binary form

bool BMFontConfiguration::parseBinary(const unsigned char* data, size_t size, const std::string& fntFile)
{
    if (size < kBinaryHeaderSize) {
        log("BMFontConfiguration: %s ends inside its binary header; font refused", fntFile.c_str());
        return false;
    }
    // The version byte is stepped over without being checked.
    size_t position = kBinaryHeaderSize;
    while (position < size) {
        if (size - position < kBlockHeaderSize) {
            log("BMFontConfiguration: %s ends inside a block header at byte %zu; font refused", fntFile.c_str(),
                position);
            return false;
        }
        const uint8_t type = data[position];
        const uint32_t blockSize = readU32(data + position + 1);
        position += kBlockHeaderSize;
        // Compared with the bytes left, since adding the size to position could overflow. In a
        // 30-byte file whose first block claims 40 bytes, position is 9 and 21 are left, so the
        // font is refused.
        if (blockSize > size - position) {
            log("BMFontConfiguration: %s block %d of %u bytes runs past the file's end; font refused", fntFile.c_str(),
                type, blockSize);
            return false;
        }
        if (!parseBinaryBlock(type, data + position, blockSize, fntFile)) {
            return false;
        }
        // Each round has already moved past a block header, so even blocks of size 0 bring the
        // loop to its end.
        position += blockSize;
    }
    return true;
}

bool BMFontConfiguration::parseBinaryBlock(uint8_t type, const unsigned char* block, uint32_t size,
    const std::string& fntFile)
{
    switch (type) {
    case kCommonBlock:
        // The line height is the block's first two bytes; anything after them is ignored.
        if (size < 2) {
            log("BMFontConfiguration: %s common block of %u bytes has no line height; font refused", fntFile.c_str(),
                size);
            return false;
        }
        _commonHeight = readU16(block);
        return true;
    case kPagesBlock: {
        // Takes the first zero-terminated name only. Without a terminator the whole block is the
        // name, and an empty block gives an empty name, which setImageName refuses.
        const void* terminator = std::memchr(block, 0, size);
        const size_t length =
            terminator == nullptr ? size : static_cast<size_t>(static_cast<const unsigned char*>(terminator) - block);
        return setImageName(std::string(reinterpret_cast<const char*>(block), length), fntFile);
    }
    case kCharsBlock:
        // The division rounds down, so a trailing partial record is ignored: 50 bytes hold two
        // records and the last 10 are not read.
        for (uint32_t record = 0; record < size / kCharRecordSize; ++record) {
            const unsigned char* bytes = block + record * kCharRecordSize;
            BMFontGlyph glyph;
            glyph.id = readU32(bytes);
            glyph.x = readU16(bytes + 4);
            glyph.y = readU16(bytes + 6);
            glyph.width = readU16(bytes + 8);
            glyph.height = readU16(bytes + 10);
            glyph.xOffset = readS16(bytes + 12);
            glyph.yOffset = readS16(bytes + 14);
            glyph.xAdvance = readS16(bytes + 16);
            addCharacter(glyph);
        }
        return true;
    case kKerningBlock:
        for (uint32_t record = 0; record < size / kKerningRecordSize; ++record) {
            const unsigned char* bytes = block + record * kKerningRecordSize;
            // The two 32-bit ids come first, then the signed amount; a negative one draws the pair
            // closer.
            _kerning[kerningKey(readU32(bytes), readU32(bytes + 4))] = readS16(bytes + 8);
        }
        return true;
    default: // kInfoBlock and unknown blocks carry nothing used
        return true;
    }
}

// The cache

BMFontConfiguration* loadFntConfiguration(const std::string& fntFile)
{
    auto*& cache = configurationCache();
    if (cache == nullptr) {
        cache = new std::unordered_map<std::string, BMFontConfiguration*>();
    }
    const auto found = cache->find(fntFile);
    if (found != cache->end()) {
        // The cache owns this object; a caller that needs it beyond a purge must retain it.
        return found->second;
    }
    BMFontConfiguration* configuration = BMFontConfiguration::create(fntFile);
    if (configuration != nullptr) {
        // The cache's own reference, without which the pending autorelease could free the object
        // while the map still points to it.
        configuration->retain();
        cache->emplace(fntFile, configuration);
    }
    return configuration;
}

// Gives up only the cache's references, so configurations retained elsewhere live on. The null
// pointer makes the next load build a new map and parse again.
void purgeFntConfigurationCache()
{
    auto*& cache = configurationCache();
    if (cache == nullptr) {
        return;
    }
    for (auto& entry : *cache) {
        entry.second->release();
    }
    delete cache;
    cache = nullptr;
}

} // namespace engine
