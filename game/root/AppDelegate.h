#pragma once

#include <optional>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Size.h"
#include "engine/platform/GLViewProtocol.h"

// The game's application object (one, constructed statically): sets the design
// resolution and frame rate, records the channel and version strings, loads the channel
// kit's plug-ins, seeds the game's random function and runs the scene that holds the
// root layer. It also pauses and resumes the game with the window.
class AppDelegate : public engine::Application {
public:
    static constexpr float kDesignWidth = 850.0f;
    static constexpr float kDesignHeight = 510.0f;
    static constexpr const char* kDefaultChannel = "ios";
    static constexpr const char* kNoPluginChannel = "chankit";

    // What the command line may change before the launch.
    struct LaunchOptions {
        std::string channel = kDefaultChannel;
        // Empty: a seed from std::random_device.
        std::optional<unsigned int> seed;
    };

    AppDelegate() = default;
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    void setLaunchOptions(const LaunchOptions& options) { _options = options; }

    // Exact fit for frames at least 3:4 (width over height), else fixed height.
    static engine::ResolutionPolicy policyForFrame(const engine::Size& frame);

private:
    LaunchOptions _options;
};
