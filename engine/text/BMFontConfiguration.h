#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/text/BMFontGlyph.h"

namespace engine {

// One parsed bitmap-font description (text form, or binary form marked "BMF"): the line
// height, the font image, the characters in the order read and the kerning pairs. The
// files are outside input: every record is bounds-checked, and a malformed file gives
// no configuration (logged).
class BMFontConfiguration : public Ref {
public:
    // Reads the file through the file utilities; autoreleased, or null.
    static BMFontConfiguration* create(const std::string& fntFile);
    // The same from the file's bytes; fntFile places the image next to it.
    static BMFontConfiguration* createWithData(const unsigned char* data, size_t size, const std::string& fntFile);

    // The pair key of (first, second): first in the high 16 bits, second's low 16 bits
    // in the low ones.
    static uint32_t kerningKey(uint32_t first, uint32_t second) { return (first << 16) | (second & 0xFFFFu); }

    int getCommonHeight() const { return _commonHeight; }
    // Full path of the font image ("" when the description names none).
    const std::string& getAtlasName() const { return _atlasName; }
    const std::vector<BMFontGlyph>& getCharacters() const { return _characters; }
    const std::set<uint32_t>& getCharacterSet() const { return _characterSet; }
    // 0 when the pair has no amount.
    int getKerningAmount(uint32_t key) const;
    size_t getKerningPairCount() const { return _kerning.size(); }

    std::string getDescription() const;

    // Parsing steps; each returns false (logged) for a malformed description.
    bool parseText(const std::string& text, const std::string& fntFile);
    bool parseBinary(const unsigned char* data, size_t size, const std::string& fntFile);

private:
    bool parseTextLine(const std::string& line, size_t lineNumber, const std::string& fntFile);
    bool parseBinaryBlock(uint8_t type, const unsigned char* block, uint32_t size, const std::string& fntFile);
    bool setImageName(const std::string& name, const std::string& fntFile);
    void addCharacter(const BMFontGlyph& glyph);

    int _commonHeight = 0;
    std::string _atlasName;
    std::vector<BMFontGlyph> _characters;
    std::unordered_map<uint32_t, size_t> _characterIndex;
    std::set<uint32_t> _characterSet;
    std::unordered_map<uint32_t, int> _kerning;
};

// The cached configuration of the file (the name as given), parsing it on first use;
// null when it cannot be parsed (nothing is cached then).
BMFontConfiguration* loadFntConfiguration(const std::string& fntFile);
// Releases every cached configuration.
void purgeFntConfigurationCache();

} // namespace engine
