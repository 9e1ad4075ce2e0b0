#pragma once

#include <cstdint>
#include <string>

#include "engine/widgets/RichElement.h"

namespace engine {
namespace ui {

// A run of text in one font. A font name that is an existing file is a TrueType font;
// any other name (the empty one included) is a system font.
class RichElementText : public RichElement {
public:
    // Autoreleased.
    static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
        const std::string& fontName, float fontSize);

    RichElementText()
        : RichElement(Type::TEXT)
    {
    }

    bool init(int tag, const Color3B& color, uint8_t opacity, const std::string& text, const std::string& fontName,
        float fontSize);

    const std::string& getText() const { return _text; }
    const std::string& getFontName() const { return _fontName; }
    float getFontSize() const { return _fontSize; }

private:
    std::string _text;
    std::string _fontName;
    float _fontSize = 0.0f;
};

} // namespace ui
} // namespace engine
