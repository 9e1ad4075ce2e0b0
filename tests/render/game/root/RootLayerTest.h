#pragma once

#include <string>
#include <vector>

#include "engine/core/EventTouch.h"
#include "engine/core/Vec2.h"
#include "game/root/GameScene.h"
#include "tests/support/RecordingTransport.h"
#include "tests/support/RenderFixture.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/unit/game/core/RecordingAudioEngine.h"

namespace engine {
class Scene;
class Touch;
namespace ui {
class Widget;
} // namespace ui
} // namespace engine

namespace roottest {

// The game's root layer in a running scene over the bundle: headless GL (the stand-in
// screens draw their titles), a fresh settings store, a device clock the test moves,
// server requests kept for the test to answer, and sounds written down. Time moves only
// when the test says.
class RootLayerTest : public testsupport::RenderFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs after the managers were reset and before the root layer is built: settings
    // the player starts with.
    virtual void beforeScene() {}
    // The main menu's tutorial guides are offered only when a test asks for them (in
    // beforeScene): every other test starts as a player who has seen them.
    bool offerMapGuides = false;

    // One Scheduler step of dt seconds (0 starts the clocks of new actions and timers).
    void advance(float dt, int steps = 1);
    // Steps 1 to 9, one a frame, as the start screen drives them.
    void runLoadingSteps();
    // Takes away what the loading leaves over the menu (the waiting overlay, the advert).
    void clearLoadingOverlays();
    // The nine steps, then the menu alone as the player sees it.
    void loadToMenu()
    {
        runLoadingSteps();
        advance(0.0f);
        clearLoadingOverlays();
    }
    // Level id set up on the root layer's play layer and running, with highest as the
    // highest level reached, the menu hidden.
    void startLevelOnPlayLayer(int id, int highest);
    // A touch of one finger through the dispatcher, at a point in design coordinates
    // (origin bottom-left).
    void touch(engine::EventTouch::Phase phase, const engine::Vec2& at);
    void tap(const engine::Vec2& at)
    {
        touch(engine::EventTouch::Phase::BEGAN, at);
        touch(engine::EventTouch::Phase::ENDED, at);
    }
    // A tap at the centre of widget, as a finger makes it; a paid button is first given
    // the time it waits before it takes taps, as a player would.
    void tapCentre(engine::ui::Widget* widget);
    // Frames until the widget's touch gate lets a tap through (at most two seconds): a
    // paid button waits after it came on screen.
    void letItTakeTaps(const engine::Node* widget);
    // Draws the running scene and saves it in test-output/; the path.
    std::string drawScene(const std::string& fileName);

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
    // The first node of that name below under, depth first.
    static engine::Node* find(engine::Node* under, const std::string& name);
    // The text of the named label below under ("" when there is none).
    static std::string text(engine::Node* under, const std::string& name);
    // The first widget of that name below under that a player can see (it and every
    // parent shown), depth first; null when there is none.
    static engine::ui::Widget* shownWidget(engine::Node* under, const std::string& name);
    // A finger on the widget's centre, down and up, once the widget takes taps.
    void tapWidget(engine::ui::Widget* widget);

    settingstest::FreshFolders folders;
    testsupport::RecordingTransport net;
    gametest::RecordingAudioEngine sound;
    engine::Scene* scene = nullptr;
    GameScene* root = nullptr;
    // 2024-03-01 12:00:00 UTC.
    int now = 1709294400;

private:
    engine::Touch* finger = nullptr; // made at the first touch
};

} // namespace roottest
