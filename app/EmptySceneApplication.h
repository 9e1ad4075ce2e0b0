#pragma once

#include "engine/core/Application.h"

// Stands in for the game's application delegate while there is none: runs an empty
// scene at the design resolution, so the shell, the frame loop and the window can be
// seen working: a white marker follows the touch, and a brown square named
// "Button_target" (bottom right) logs "savlen: Button_target ENDED" when a touch ends
// on it.
class EmptySceneApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
