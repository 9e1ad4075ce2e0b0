#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SpriteFrameCache.h"

// Any bytes as a sprite-sheet property list: read as the file layer reads it, then
// turned into frames against a texture that needs no GL.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/sprite-sheet-fuzz-" + std::to_string(getpid()) + ".plist";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    const engine::VariantMap sheet = engine::FileUtils::getInstance()->getValueMapFromFile(path);
    auto* texture = new engine::Texture2D();
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithDictionary(sheet, texture);
    cache->removeSpriteFramesFromDictionary(sheet);
    cache->removeSpriteFrames();
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    texture->release();
    return 0;
}
