/*
 * Splits text into its non-empty pieces; split wraps the result of pieces in engine objects.
 */
#include "game/base/TextPieces.h"

#include "engine/core/__Array.h"
#include "engine/core/__String.h"

std::vector<std::string> TextPieces::pieces(const std::string& text, char separator)
{
    std::vector<std::string> found;
    size_t start = 0;
    // For "a,,b," the pieces are "a" and "b": the doubled and the trailing separator each give an
    // empty run, which is dropped.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            found.push_back(text.substr(start, end - start));
        }
        // After the last piece this passes text.size() and ends the loop.
        start = end + 1;
    }
    return found;
}

engine::__Array* TextPieces::split(const char* text, char separator)
{
    if (text == nullptr) {
        return nullptr;
    }
    engine::__Array* array = engine::__Array::create();
    for (const std::string& piece : pieces(text, separator)) {
        array->addObject(engine::__String::create(piece));
    }
    return array;
}
