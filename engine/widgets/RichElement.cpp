/*
 * Stores the tag, colour and opacity that text and picture runs share.
 */
#include "engine/widgets/RichElement.h"

namespace engine {
namespace ui {

bool RichElement::init(int tag, const Color3B& color, uint8_t opacity)
{
    _tag = tag;
    _color = color;
    _opacity = opacity;
    return true;
}

} // namespace ui
} // namespace engine
