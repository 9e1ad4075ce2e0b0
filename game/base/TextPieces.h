#pragma once

#include <string>
#include <vector>

namespace engine {
class __Array;
} // namespace engine

// A table cell's list split at a separator: the game's one splitter.
class TextPieces {
public:
    TextPieces() = delete;

    // The non-empty runs between separators, in order.
    static std::vector<std::string> pieces(const std::string& text, char separator);
    // The same as engine::__String; null for a null text.
    static engine::__Array* split(const char* text, char separator);
};
