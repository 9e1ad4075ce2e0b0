#include "game/base/TextPieces.h"

#include <string>

#include "engine/core/__Array.h"
#include "engine/core/__String.h"

engine::__Array* TextPieces::split(const char* text, char separator)
{
    if (text == nullptr) {
        return nullptr;
    }
    engine::__Array* pieces = engine::__Array::create();
    const std::string whole(text);
    size_t start = 0;
    while (start <= whole.size()) {
        size_t end = whole.find(separator, start);
        if (end == std::string::npos) {
            end = whole.size();
        }
        if (end > start) {
            pieces->addObject(engine::__String::create(whole.substr(start, end - start)));
        }
        start = end + 1;
    }
    return pieces;
}
