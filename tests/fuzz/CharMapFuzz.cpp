// libFuzzer target: char-map fonts. The first byte chooses the form: even, the rest is
// a char-map description (a property list naming the image beside it, the cell size
// and the first character) whose font then builds its atlas; odd, the rest is a cell
// size, a first character and a text drawn by an atlas label from a fixed 64 x 32 map.
// Textures need GL: a headless context is made once. Refused inputs log a line each:
// run with -close_fd_mask=1 to keep the output quiet.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/director/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontCharMap.h"
#include "engine/text/LabelAtlas.h"
#include "hostkit/GLSurface.h"
#include "hostkit/PngWriter.h"

namespace {

struct Scratch {
    std::string folder;
    std::string description;
    std::string image;
};

const Scratch& scratch()
{
    static const Scratch made = [] {
        Scratch s;
        s.folder = "/tmp/char-map-fuzz-" + std::to_string(getpid());
        std::filesystem::create_directories(s.folder);
        s.description = s.folder + "/map.plist";
        s.image = s.folder + "/map.png";
        std::vector<uint8_t> rgba(64 * 32 * 4);
        for (size_t i = 0; i < rgba.size(); ++i) {
            rgba[i] = static_cast<uint8_t>(i * 37);
        }
        hostkit::writePng(s.image, 64, 32, rgba);
        return s;
    }();
    return made;
}

bool haveGL()
{
    static std::unique_ptr<hostkit::GLSurface> surface = hostkit::createHeadlessSurface(hostkit::GLSurfaceConfig());
    return surface != nullptr && surface->makeCurrent();
}

void buildAtlas(engine::FontCharMap* font)
{
    if (font == nullptr) {
        return;
    }
    engine::FontAtlas* atlas = font->createFontAtlas(); // retains the (autoreleased) font
    if (atlas != nullptr) {
        atlas->release();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || !haveGL()) {
        return 0;
    }
    const Scratch& files = scratch();
    if ((data[0] & 1) == 0) {
        std::FILE* out = std::fopen(files.description.c_str(), "wb");
        if (out == nullptr) {
            return 0;
        }
        std::fwrite(data + 1, 1, size - 1, out);
        std::fclose(out);
        buildAtlas(engine::FontCharMap::create(files.description));
    } else if (size >= 6) {
        const int width = static_cast<int8_t>(data[1]) * 2;
        const int height = static_cast<int8_t>(data[2]) * 2;
        const int first = static_cast<int16_t>(data[3] | (data[4] << 8));
        const std::string text(reinterpret_cast<const char*>(data + 5), size - 5);
        buildAtlas(engine::FontCharMap::create(files.image, width, height, first));
        if (engine::LabelAtlas* label = engine::LabelAtlas::create(text, files.image, width, height, first)) {
            label->setString(text + text);
            label->setString(text.substr(0, text.size() / 2));
        }
    }
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    return 0;
}
