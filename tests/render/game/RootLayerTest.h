#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "game/GameScene.h"
#include "tests/support/GLTest.h"
#include "tests/support/RecordingTransport.h"
#include "tests/unit/game/RecordingAudioEngine.h"
#include "tests/unit/settings/SettingsTestSupport.h"

namespace engine {
class Director;
class Scene;
} // namespace engine

namespace roottest {

// The game's root layer in a running scene over the bundle: headless GL (the stand-in
// screens draw their titles), a fresh settings store, a device clock the test moves,
// server requests kept for the test to answer, and sounds written down. Time moves only
// when the test says.
class RootLayerTest : public testsupport::GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One Scheduler step of dt seconds (0 starts the clocks of new actions and timers).
    void advance(float dt, int steps = 1);
    // Steps 1 to 9, one a frame, as the start screen drives them.
    void runLoadingSteps();
    // Draws the running scene and writes it as a PNG under the temporary folder.
    std::string screenshot(const std::string& name);

    // The root layer's children of that class, in child order.
    template <class Screen>
    std::vector<Screen*> children() const
    {
        std::vector<Screen*> found;
        for (engine::Node* child : root->getChildren()) {
            if (auto* screen = dynamic_cast<Screen*>(child)) {
                found.push_back(screen);
            }
        }
        return found;
    }
    template <class Screen>
    Screen* only() const
    {
        const std::vector<Screen*> found = children<Screen>();
        return found.size() == 1 ? found.front() : nullptr;
    }
    int countTagged(int tag) const;
    // What the end of a frame does to autoreleased objects.
    static void drainPool();
    // The first node of that name below under, depth first.
    static engine::Node* find(engine::Node* under, const std::string& name);
    // The text of the named label below under ("" when there is none).
    static std::string text(engine::Node* under, const std::string& name);
    static bool logged(const std::string& text);

    settingstest::FreshFolders folders;
    testsupport::RecordingTransport net;
    gametest::RecordingAudioEngine sound;
    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
    GameScene* root = nullptr;
    // 2024-03-01 12:00:00 UTC.
    int now = 1709294400;

private:
    std::unique_ptr<engine::Renderer> _renderer;
};

} // namespace roottest
