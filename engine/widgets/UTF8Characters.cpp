/*
 * Counts and cuts UTF-8 text by looking only for bytes that start a character, without checking
 * that sequences are valid.
 */
#include "engine/widgets/UTF8Characters.h"

namespace engine {
namespace ui {

namespace {

bool startsCharacter(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

} // namespace

int UTF8Characters::count(const std::string& text)
{
    int characters = 0;
    for (const char byte : text) {
        characters += startsCharacter(byte) ? 1 : 0;
    }
    return characters;
}

size_t UTF8Characters::byteLength(const std::string& text, int characters)
{
    if (characters <= 0) {
        return 0;
    }
    int seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cut falls where one character too many starts: "aéb" with 2 characters returns 3.
        if (startsCharacter(text[i]) && ++seen > characters) {
            return i;
        }
    }
    return text.size();
}

} // namespace ui
} // namespace engine
