// How long the game takes to start, headless and offline over fresh data: from process
// start (the parent's spawn) to the first frame of the title screen and to the first
// frame of the main menu, the start button tapped as soon as it shows. Next to it, the
// start of a plain SDL2 program (bench_startup_sdl2, next to this one: the 2D renderer on
// an offscreen window) to its first presented frame. The two alternate, each in a new process, R rounds; prints the
// median and best of each mark, the game's breakdown (into main, into its first frame,
// to the title, to the menu, frames drawn and textures held at the menu), the CPU time
// the game's main thread and the whole process spent up to the first frame (what work
// moved off the main thread shows as, whatever the machine's load), and the ratio of
// the game's menu to the SDL2 program's first frame.
//
//   bench_startup [--rounds R] [--resources DIR]

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/AppController.h"
#include "bench/SelfRun.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/root/AppDelegate.h"
#include "game/net/NetManage.h"
#include "hostkit/Bundle.h"
#include "hostkit/Folders.h"
#include "hostkit/HeapSettings.h"
#include "hostkit/KeyValueDefaults.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kStartButton = "Button_Kaishi";
constexpr const char* kMenuButton = "Button_menu_8";
// Frames the game may take to reach its menu before the run counts as failed.
constexpr int kFrameLimit = 3000;

int64_t cpuNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A child's mark: its name and the monotonic time, for the parent to read.
void mark(const char* name)
{
    std::printf("mark %s %lld\n", name, static_cast<long long>(monotonicNs()));
    std::fflush(stdout);
}

// The CPU time the calling (main) thread and the process have used so far.
void markCpu(const char* name)
{
    std::printf("cpu %s %lld %lld\n", name, static_cast<long long>(cpuNs(CLOCK_THREAD_CPUTIME_ID)),
        static_cast<long long>(cpuNs(CLOCK_PROCESS_CPUTIME_ID)));
    std::fflush(stdout);
}

// True when the named node is in the tree and it and every ancestor are visible.
bool showsNamed(engine::Node* node, const std::string& name)
{
    if (node == nullptr || !node->isVisible()) {
        return false;
    }
    if (node->getName() == name) {
        return true;
    }
    for (engine::Node* child : node->getChildren()) {
        if (showsNamed(child, name)) {
            return true;
        }
    }
    return false;
}

// ---- the game, as its main() runs it ----

AppDelegate* application()
{
    static AppDelegate delegate;
    return &delegate;
}

int runGame(const std::string& resources, const std::string& data)
{
    mark("main");
    markCpu("main");
    hostkit::applyHeapSettings();
    AppDelegate* game = application();
    hostkit::Bundle::setResourceRoot(resources);
    hostkit::Folders::setDataDir(data);
    NetManage::getInstance()->setServerUrl("");
    const std::string script = data + "/start.script";
    if (std::FILE* out = std::fopen(script.c_str(), "w")) {
        std::fprintf(out, "0 await @%s %d\n0 tap @%s\n", kStartButton, kFrameLimit, kStartButton);
        std::fclose(out);
    }
    engine::Director* director = engine::Director::getInstance();
    int frames = 0;
    bool titleShown = false;
    bool menuShown = false;
    director->getEventDispatcher()->addCustomEventListener(engine::Director::EVENT_AFTER_DRAW,
        [&](engine::EventCustom*) {
            ++frames;
            if (frames == 1) {
                mark("first-frame");
                markCpu("first-frame");
            }
            engine::Scene* scene = director->getRunningScene();
            if (!titleShown && showsNamed(scene, kStartButton)) {
                titleShown = true;
                mark("title");
            }
            if (!menuShown && showsNamed(scene, kMenuButton)) {
                menuShown = true;
                mark("menu");
                // The cache's own summary, its last line: textures held and their size.
                const engine::TextureCache* textures = director->getTextureCache();
                std::string summary = textures != nullptr ? textures->getCachedTextureInfo() : std::string();
                if (!summary.empty()) {
                    summary.pop_back();
                }
                const size_t lastLine = summary.rfind('\n');
                std::printf("frames %d, %s\n", frames,
                    summary.substr(lastLine == std::string::npos ? 0 : lastLine + 1).c_str());
                std::fflush(stdout);
                director->end();
            }
        });

    AppController::Options shell;
    shell.headless = true;
    shell.frames = kFrameLimit;
    shell.inputScript = script;
    AppController controller(shell);
    const int status = controller.run(*game);
    audio::SimpleAudioEngine::destroyInstance();
    engine::UserDefault::getInstance()->flush();
    engine::UserDefault::destroyInstance();
    hostkit::KeyValueDefaults::resetStandardDefaults();
    return menuShown ? 0 : (status != 0 ? status : 1);
}

// ---- the driver ----

struct Run {
    bool ok = false;
    std::map<std::string, double> marks; // milliseconds after the spawn
    std::map<std::string, double> threadCpu; // milliseconds of the main thread's CPU time
    std::map<std::string, double> processCpu; // milliseconds of the process's CPU time
    std::string info;
};

Run spawnSide(const std::string& side, const std::string& resources)
{
    std::string data;
    if (side == "game") {
        data = (fs::temp_directory_path() / "bench-startup-XXXXXX").string();
        if (mkdtemp(data.data()) == nullptr) {
            return {};
        }
    }
    const SelfRun child = side == "game"
        ? runSelf({"--side", side, "--resources", resources, "--data", data})
        : runProgram((fs::read_symlink("/proc/self/exe").parent_path() / "bench_startup_sdl2").string(), {});
    const std::string& output = child.output;
    const int64_t start = child.spawnedAtNs;
    if (!data.empty()) {
        std::error_code error;
        fs::remove_all(data, error);
    }
    Run run;
    run.ok = child.ok;
    size_t at = 0;
    while (at < output.size()) {
        const size_t end = std::min(output.find('\n', at), output.size());
        const std::string line = output.substr(at, end - at);
        char name[64];
        long long ns = 0;
        long long processNs = 0;
        if (std::sscanf(line.c_str(), "mark %63s %lld", name, &ns) == 2) {
            run.marks[name] = static_cast<double>(ns - start) / 1.0e6;
        } else if (std::sscanf(line.c_str(), "cpu %63s %lld %lld", name, &ns, &processNs) == 3) {
            run.threadCpu[name] = static_cast<double>(ns) / 1.0e6;
            run.processCpu[name] = static_cast<double>(processNs) / 1.0e6;
        } else if (line.rfind("frames ", 0) == 0) {
            run.info = line;
        }
        at = end + 1;
    }
    return run;
}

// The first three fields of /proc/loadavg: the load over 1, 5 and 15 minutes.
std::string loadAverage()
{
    char text[64] = {};
    if (std::FILE* in = std::fopen("/proc/loadavg", "r")) {
        if (std::fgets(text, sizeof text, in) == nullptr) {
            text[0] = '\0';
        }
        std::fclose(in);
    }
    std::string load = text;
    size_t fields = 0;
    for (size_t at = 0; at < load.size(); ++at) {
        if (load[at] == ' ' && ++fields == 3) {
            return load.substr(0, at);
        }
    }
    return load.empty() ? "unknown" : load;
}

double best(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The CPU time between two cpu marks of each run that has both.
std::vector<double> cpuBetween(const std::vector<Run>& runs, const std::map<std::string, double> Run::*clock,
    const std::string& from, const std::string& to)
{
    std::vector<double> values;
    for (const Run& run : runs) {
        const auto begin = (run.*clock).find(from);
        const auto end = (run.*clock).find(to);
        if (run.ok && begin != (run.*clock).end() && end != (run.*clock).end()) {
            values.push_back(end->second - begin->second);
        }
    }
    return values;
}

std::vector<double> markOf(const std::vector<Run>& runs, const std::string& name)
{
    std::vector<double> values;
    for (const Run& run : runs) {
        const auto found = run.marks.find(name);
        if (run.ok && found != run.marks.end()) {
            values.push_back(found->second);
        }
    }
    return values;
}

void printMark(const char* side, const std::vector<Run>& runs, const char* name)
{
    const std::vector<double> values = markOf(runs, name);
    if (values.empty()) {
        std::printf("  %-5s %-12s none\n", side, name);
        return;
    }
    std::printf("  %-5s %-12s median %8.1f ms  best %8.1f ms\n", side, name, median(values),
        best(values));
}

} // namespace

int main(int argc, char** argv)
{
    std::string side;
    std::string resources = ENGINE_BUNDLE_RESOURCES;
    std::string data;
    int rounds = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--side") {
            side = argv[i + 1];
        } else if (key == "--resources") {
            resources = argv[i + 1];
        } else if (key == "--data") {
            data = argv[i + 1];
        } else if (key == "--rounds") {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
        }
    }
    if (side == "game") {
        return runGame(resources, data);
    }
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string loadBefore = loadAverage();
    std::vector<Run> game;
    std::vector<Run> sdl;
    for (int round = 0; round < rounds; ++round) {
        game.push_back(spawnSide("game", resources));
        sdl.push_back(spawnSide("sdl2", resources));
        if (!game.back().ok) {
            std::printf("round %d: the game did not reach its menu\n", round);
        }
    }
    std::printf("startup: headless, offline, fresh data, %d rounds (game and SDL2 program alternating); "
                "milliseconds after the spawn; load average %s before, %s after\n",
        rounds, loadBefore.c_str(), loadAverage().c_str());
    for (const char* name : {"main", "first-frame", "title", "menu"}) {
        printMark("game", game, name);
    }
    for (const char* name : {"main", "first-frame"}) {
        printMark("sdl2", sdl, name);
    }
    for (const Run& run : game) {
        if (run.ok && !run.info.empty()) {
            std::printf("  game at its menu: %s\n", run.info.c_str());
            break;
        }
    }
    const double menu = median(markOf(game, "menu"));
    const double title = median(markOf(game, "title"));
    const double first = median(markOf(game, "first-frame"));
    const double entered = median(markOf(game, "main"));
    const double peer = median(markOf(sdl, "first-frame"));
    if (menu > 0.0 && peer > 0.0) {
        std::printf("breakdown (medians): to main %.1f, main to first frame %.1f, first frame to title %.1f, "
                    "title to menu %.1f ms\n",
            entered, first - entered, title - first, menu - title);
        std::printf("game CPU from main to the first frame (medians): main thread %.1f ms, whole process %.1f ms\n",
            median(cpuBetween(game, &Run::threadCpu, "main", "first-frame")),
            median(cpuBetween(game, &Run::processCpu, "main", "first-frame")));
        std::printf("ratio game menu / sdl2 first frame: %.2f\n", menu / peer);
        std::printf("ratio game title / sdl2 first frame: %.2f\n", title / peer);
        // Best against best: less of the load other processes put on a shared machine.
        std::printf("ratio game menu / sdl2 first frame, best of each: %.2f\n",
            best(markOf(game, "menu")) / best(markOf(sdl, "first-frame")));
    }
    return 0;
}
