/*
 * Creates picture runs for a RichText, recording only the path and the texture type; the sprite is
 * made when the text is formatted, so a bad path shows up only then.
 */
#include "engine/widgets/RichElementImage.h"

namespace engine {
namespace ui {

RichElementImage* RichElementImage::create(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath,
    Widget::TextureResType type)
{
    return createAutoreleased<RichElementImage>(tag, color, opacity, filePath, type);
}

bool RichElementImage::init(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath,
    Widget::TextureResType type)
{
    if (!RichElement::init(tag, color, opacity)) {
        return false;
    }
    _filePath = filePath;
    _textureType = type;
    return true;
}

} // namespace ui
} // namespace engine
