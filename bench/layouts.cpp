// What building a widget tree costs over parsing its JSON: the bundle's largest UI layout
// file is loaded through the layout reader N times from cold caches (its sprite sheets
// read and their textures decoded and uploaded by each load), N times with the sheets
// cached by the load before, and parsed by rapidjson alone N times, the three in
// alternating runs of ten so the load of a shared machine falls on all alike. Reports
// ms per load of each kind, ms per parse and the ratios. Freeing each tree is timed apart.
//
//   bench_layouts [--loads N] [--resources DIR] [--file NAME] [--only cold|cached|parse]
//
// --only runs that kind alone (for a profiler); no ratios are printed then.
//
// Needs a GLES2 context for the sheets' textures (run with EGL_PLATFORM=surfaceless or
// SDL's offscreen driver, which it asks for by default).

#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/HeadlessBench.h"
#include "engine/core/Log.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Widget.h"
#include "hostkit/Bundle.h"
#include "hostkit/HeapSettings.h"
#include "hostkit/SdlGLSurface.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    int loads = 100;
    std::string resources = ENGINE_BUNDLE_RESOURCES;
    std::string file; // the largest layout when empty
    std::string only; // every kind when empty
};

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--loads") {
            options.loads = std::max(1, std::atoi(argv[i + 1]));
        } else if (key == "--resources") {
            options.resources = argv[i + 1];
        } else if (key == "--file") {
            options.file = argv[i + 1];
        } else if (key == "--only") {
            options.only = argv[i + 1];
        } else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
        }
    }
    return options;
}

// The largest UI layout file of the bundle's top folder (armature files live in subfolders).
std::string largestLayout(const std::string& root)
{
    std::string best;
    std::uintmax_t bestSize = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".ExportJson" && entry.file_size() > bestSize) {
            bestSize = entry.file_size();
            best = entry.path().filename().string();
        }
    }
    return best;
}

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void drainPool()
{
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
}

void quietLog(const char*) {}

// Nothing of any sheet left: the next load reads, decodes and uploads them again.
void forgetSheets()
{
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
}

} // namespace

int main(int argc, char** argv)
{
    // The heap as the game sets it: freed sheets' blocks are not faulted in again.
    hostkit::applyHeapSettings();
    Options options = parseOptions(argc, argv);
    if (options.file.empty()) {
        options.file = largestLayout(options.resources);
    }
    if (options.file.empty()) {
        std::fprintf(stderr, "no .ExportJson layout in %s (build the bundle target first)\n",
            options.resources.c_str());
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    hostkit::GLSurfaceConfig config;
    config.width = 850;
    config.height = 510;
    config.title = "bench_layouts";
    std::unique_ptr<hostkit::SdlGLSurface> surface = hostkit::SdlGLSurface::create(config);
    if (!surface) {
        std::fprintf(stderr, "no GLES2 surface\n");
        return 1;
    }
    hostkit::Bundle::setResourceRoot(options.resources);
    engine::FileUtils::destroyInstance();
    bench::StepClock clock;
    bench::startDirector(surface.get(), &clock, 850, 510);

    editor::GUIReader* reader = editor::GUIReader::getInstance();
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(options.file);
    // The first load caches the sheets and shows what the file logs, once.
    if (reader->widgetFromJsonFile(options.file.c_str()) == nullptr) {
        std::fprintf(stderr, "%s does not load\n", options.file.c_str());
        return 1;
    }
    drainPool();
    engine::setLogSink(&quietLog);

    constexpr int kRun = 10;
    Clock::duration coldTime{};
    Clock::duration loadTime{};
    Clock::duration freeTime{};
    Clock::duration parseTime{};
    size_t parsedMembers = 0;
    const auto runs = [&options](const char* kind) { return options.only.empty() || options.only == kind; };
    const auto timedLoad = [reader, &options, &freeTime](Clock::duration& into) {
        const Clock::time_point start = Clock::now();
        engine::ui::Widget* root = reader->widgetFromJsonFile(options.file.c_str());
        const Clock::time_point loaded = Clock::now();
        drainPool();
        into += loaded - start;
        freeTime += Clock::now() - loaded;
        return root != nullptr;
    };
    for (int done = 0; done < options.loads; done += kRun) {
        const int run = std::min(kRun, options.loads - done);
        for (int i = 0; i < run && runs("cold"); ++i) {
            forgetSheets();
            if (!timedLoad(coldTime)) {
                std::fprintf(stderr, "a load failed\n");
                return 1;
            }
        }
        for (int i = 0; i < run && runs("cached"); ++i) {
            if (!timedLoad(loadTime)) {
                std::fprintf(stderr, "a load failed\n");
                return 1;
            }
        }
        if (runs("parse")) {
            // Untimed: the first parse after the loads would pay for the caches they left.
            rapidjson::Document warm;
            warm.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
        }
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < run && runs("parse"); ++i) {
            rapidjson::Document document;
            document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
            parsedMembers += document.IsObject() ? document.MemberCount() : 0;
        }
        parseTime += Clock::now() - start;
    }
    engine::setLogSink(nullptr);

    const double cold = milliseconds(coldTime) / options.loads;
    const double load = milliseconds(loadTime) / options.loads;
    const double parse = milliseconds(parseTime) / options.loads;
    std::printf("layout %s (%zu bytes), %d loads of each kind\n", options.file.c_str(), text.size(), options.loads);
    std::printf("load with its sheets decoded %8.3f ms  load with the sheets cached %8.3f ms  free %8.3f ms  "
                "rapidjson parse alone %8.3f ms  (%zu)\n",
        cold, load, milliseconds(freeTime) / (2.0 * options.loads), parse,
        parsedMembers / static_cast<size_t>(options.loads));
    if (!options.only.empty()) {
        return 0;
    }
    std::printf("ratio load (sheets decoded) / parse: %.1f\n", parse > 0.0 ? cold / parse : 0.0);
    std::printf("ratio load (sheets cached) / parse: %.1f\n", parse > 0.0 ? load / parse : 0.0);
    return 0;
}
