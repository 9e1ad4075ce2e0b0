#pragma once

#include "engine/core/Size.h"

class RootViewController;

// The game's platform class: starts the usage-analytics service at launch and keeps
// its online switches, the GL view's frame size and the root view controller.
class SDKUtil {
public:
    static constexpr const char* kAppKeySetting = "analytics.appKey";

    // Once, at launch: starts the service with the game's app key (a service setting),
    // refreshes its online configuration and reads "offers", "ischa" and "isbanner"
    // (each on exactly when "1").
    static void initUtil(RootViewController* controller);

    static bool offers() { return _offers; }
    static bool ischa() { return _ischa; }
    static bool isbanner() { return _isbanner; }
    static const engine::Size& frameSize() { return _frameSize; }
    static RootViewController* rootViewController() { return _controller; }

private:
    static bool _offers;
    static bool _ischa;
    static bool _isbanner;
    static engine::Size _frameSize;
    static RootViewController* _controller;
};
