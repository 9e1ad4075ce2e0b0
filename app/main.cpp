#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppController.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/platform/UserDefault.h"
#include "game/root/AppDelegate.h"
#include "game/net/NetManage.h"
#include "hostkit/Bundle.h"
#include "hostkit/CommandLine.h"
#include "hostkit/Folders.h"
#include "hostkit/HeapSettings.h"
#include "hostkit/KeyValueDefaults.h"

namespace {

// The process's one application object, made during static initialisation.
AppDelegate application;

// The resource folder must exist and hold something: without it nothing of the game
// can load, and the run would only log every missing file.
bool resourcesUsable(std::string& why)
{
    const std::string root = hostkit::Bundle::resourcePath();
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) {
        why = "resource folder " + root + " does not exist or is not a folder";
        return false;
    }
    if (std::filesystem::directory_iterator(root, error) == std::filesystem::directory_iterator()) {
        why = "resource folder " + root + (error ? " cannot be read: " + error.message() : " is empty");
        return false;
    }
    return true;
}

bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Whatever ended the run: the sound device closes before the process ends (the sound
// library may not meet an open one at exit), and the settings store is closed with
// everything written.
void shutDown()
{
    audio::SimpleAudioEngine::destroyInstance();
    engine::UserDefault::getInstance()->flush();
    engine::UserDefault::destroyInstance();
    hostkit::KeyValueDefaults::resetStandardDefaults();
}

} // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit a write fails (EFBIG) and the store tells the player that
    // progress is not saved; left at its default the signal would end the game first.
    std::signal(SIGXFSZ, SIG_IGN);
    hostkit::applyHeapSettings();
    hostkit::CommandLine options;
    std::string error;
    if (!options.parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
        std::fprintf(stderr, "savlen: %s\n%s", error.c_str(), hostkit::CommandLine::usage());
        return 2;
    }
    if (options.help) {
        std::printf("%s", hostkit::CommandLine::usage());
        return 0;
    }
    hostkit::Bundle::setResourceRoot(options.resources);
    if (!resourcesUsable(error)) {
        std::fprintf(stderr, "savlen: %s\n", error.c_str());
        return 1;
    }
    hostkit::Folders::setDataDir(options.dataDir);
    // Offline, no server is asked: the time request fails and the game starts offline.
    NetManage::getInstance()->setServerUrl(options.offline ? "" : options.server);

    AppDelegate::LaunchOptions launch;
    launch.channel = options.channel;
    if (options.hasSeed) {
        launch.seed = options.seed;
    }
    application.setLaunchOptions(launch);

    AppController::Options shell;
    shell.headless = options.headless || !hasDisplay();
    shell.frames = options.frames;
    shell.screenshots = options.screenshots;
    shell.inputScript = options.inputScript;
    shell.showTouches = options.showTouches;
    AppController controller(shell);
    const int status = controller.run(application);
    shutDown();
    return status;
}
