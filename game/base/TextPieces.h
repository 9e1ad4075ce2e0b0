#pragma once

namespace engine {
class __Array;
} // namespace engine

// A table cell's list split at a separator.
class TextPieces {
public:
    TextPieces() = delete;

    // The non-empty runs between separators, in order, as engine::__String; null for a
    // null text.
    static engine::__Array* split(const char* text, char separator);
};
