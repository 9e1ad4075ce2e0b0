#pragma once

#include "engine/core/Application.h"

// Stands in for the game's application delegate while there is none: runs an empty
// scene at the design resolution, so the shell, the frame loop and the window can be
// seen working.
class EmptySceneApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
