/*
 * Creates text runs for a RichText, recording the text, font name and size as given; the labels
 * are made during formatting, which is also when the name is resolved to a font.
 */
#include "engine/widgets/RichElementText.h"

namespace engine {
namespace ui {

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
    const std::string& fontName, float fontSize)
{
    return createAutoreleased<RichElementText>(tag, color, opacity, text, fontName, fontSize);
}

bool RichElementText::init(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
    const std::string& fontName, float fontSize)
{
    if (!RichElement::init(tag, color, opacity)) {
        return false;
    }
    _text = text;
    _fontName = fontName;
    _fontSize = fontSize;
    return true;
}

} // namespace ui
} // namespace engine
