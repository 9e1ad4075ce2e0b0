#pragma once

#include <string>

namespace engine {
namespace ui {

// Whole-character counting and cutting of UTF-8 text, for limits given in characters.
// A character starts at every byte that is not a continuation byte (10xxxxxx), so a
// cut never splits a sequence.
class UTF8Characters {
public:
    static int count(const std::string& text);
    // The bytes of the first `characters` characters (all of the text when it has fewer).
    static size_t byteLength(const std::string& text, int characters);
    static std::string prefix(const std::string& text, int characters)
    {
        return text.substr(0, byteLength(text, characters));
    }
};

} // namespace ui
} // namespace engine
