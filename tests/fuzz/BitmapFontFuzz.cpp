#include <cstddef>
#include <cstdint>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/text/BMFontConfiguration.h"

// Any bytes as a bitmap-font description, text or binary ("BMF"), parsed as a font
// file next to its image would be.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::BMFontConfiguration* configuration =
        engine::BMFontConfiguration::createWithData(data, size, "fonts/fuzz.fnt");
    if (configuration != nullptr) {
        for (const engine::BMFontGlyph& glyph : configuration->getCharacters()) {
            configuration->getKerningAmount(engine::BMFontConfiguration::kerningKey(glyph.id, glyph.id));
        }
    }
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
