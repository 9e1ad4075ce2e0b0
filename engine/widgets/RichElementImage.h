#pragma once

#include <cstdint>
#include <string>

#include "engine/widgets/RichElement.h"
#include "engine/widgets/Widget.h"

namespace engine {
namespace ui {

// A picture in the run of text: an image file, or a frame of the sprite-frame cache. It
// is never split; a picture that does not fit the rest of a line starts the next one.
class RichElementImage : public RichElement {
public:
    // Autoreleased.
    static RichElementImage* create(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath,
        Widget::TextureResType type = Widget::TextureResType::LOCAL_FILE);

    RichElementImage()
        : RichElement(Type::IMAGE)
    {
    }

    bool init(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath, Widget::TextureResType type);

    const std::string& getFilePath() const { return _filePath; }
    Widget::TextureResType getTextureType() const { return _textureType; }

private:
    std::string _filePath;
    Widget::TextureResType _textureType = Widget::TextureResType::LOCAL_FILE;
};

} // namespace ui
} // namespace engine
