#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/AppController.h"
#include "app/EmptySceneApplication.h"
#include "engine/core/Application.h"
#include "game/NetManage.h"
#include "hostkit/Bundle.h"
#include "hostkit/CommandLine.h"
#include "hostkit/Folders.h"

namespace {

bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

} // namespace

int main(int argc, char** argv)
{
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

    // The game's delegate is a static object when it is linked in; until then an
    // empty scene runs.
    std::unique_ptr<EmptySceneApplication> placeholder;
    if (engine::Application::getInstance() == nullptr) {
        placeholder = std::make_unique<EmptySceneApplication>();
    }

    AppController::Options shell;
    shell.headless = options.headless || !hasDisplay();
    shell.frames = options.frames;
    shell.screenshotFrame = options.screenshotFrame;
    shell.screenshotPath = options.screenshotPath;
    shell.inputScript = options.inputScript;
    AppController controller(shell);
    return controller.run(*engine::Application::getInstance());
}
