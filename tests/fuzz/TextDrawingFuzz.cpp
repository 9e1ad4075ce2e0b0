// libFuzzer target: any bytes as a system-font text (the first four choose its size,
// box, alignment and stroke). A result is either nothing or premultiplied pixels of
// exactly the size reported, within the largest bitmap.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/Device.h"
#include "hostkit/TextDrawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) {
        return 0;
    }
    engine::FontDefinition font;
    font.fontName = (data[0] & 1) != 0 ? "微软雅黑" : "Helvetica";
    font.fontSize = data[0] >> 1;
    font.dimensions = engine::Size(static_cast<float>(data[1] * 2), static_cast<float>(data[2]));
    font.stroke.strokeEnabled = (data[3] & 0x80) != 0;
    font.stroke.strokeSize = static_cast<float>(data[3] & 0x07) / 2.0f;
    const auto align = static_cast<engine::Device::TextAlign>(data[3] & 0x77);
    const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    const engine::ByteBuffer pixels =
        engine::Device::getTextureDataForText(text.c_str(), font, align, width, height, premultiplied);
    if (pixels.isNull()) {
        return 0;
    }
    if (!premultiplied || width < 1 || height < 1 || width > hostkit::kMaxTextBitmapSide
        || height > hostkit::kMaxTextBitmapSide || pixels.getSize() != static_cast<int64_t>(width) * height * 4) {
        __builtin_trap();
    }
    for (int64_t i = 0; i < pixels.getSize(); i += 4) {
        const unsigned char* p = pixels.getBytes() + i;
        if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) {
            __builtin_trap();
        }
    }
    return 0;
}
