#include <cstdio>
#include <cstdlib>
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
    shell.screenshotFrame = options.screenshotFrame;
    shell.screenshotPath = options.screenshotPath;
    shell.inputScript = options.inputScript;
    shell.showTouches = options.showTouches;
    AppController controller(shell);
    const int status = controller.run(application);
    shutDown();
    return status;
}
