#pragma once

#include <cstdio>
#include <deque>
#include <string>

#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Widget.h"
#include "game/level/GameLayer.h"
#include "game/base/GameRandom.h"
#include "game/tutorial/GuideManage.h"
#include "game/data/LevelManage.h"
#include "game/player/UserData.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace playtest {

// Draws the test queues; past its end the game's draws are 0.
inline std::deque<int>& draws()
{
    static std::deque<int> queue;
    return queue;
}

inline int nextDraw()
{
    if (draws().empty()) {
        return 0;
    }
    const int value = draws().front();
    draws().pop_front();
    return value;
}

// The play layer in the game's window (the test's Director has no design size).
class WindowedGameLayer : public GameLayer {
public:
    static WindowedGameLayer* create() { return engine::createAutoreleased<WindowedGameLayer>(); }

protected:
    engine::ui::Widget* loadRootWidget() override
    {
        visibleSize = engine::Size(850.0f, 510.0f);
        return GameLayer::loadRootWidget();
    }
};

// The play layer over the level's own layout in a running scene; time moves one frame
// of 1/60 s at a time through the Scheduler, and the game's draws come from draws().
class GameLayerPlayTest : public roottest::RootLayerTest {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        RootLayerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        draws().clear();
        setGameRandom(&nextDraw);
        level = WindowedGameLayer::create();
        ASSERT_NE(level, nullptr);
        scene->addChild(level);
        // The first levels' scripts and guides stay out of the way unless a test asks.
        UserData::getInstance()->setGuankaTh(20);
    }
    void TearDown() override
    {
        setGameRandom(nullptr);
        draws().clear();
        RootLayerTest::TearDown();
    }

    // Sets the level up as the level start does and resumes it.
    void startLevel(int id)
    {
        UserData::getInstance()->setDangqianGuanka(id);
        level->resetLevel();
        level->setLevelData(LevelManage::getInstance()->getLevelData(id));
        level->setIsPause(false);
        advance(0.0f); // arms the frame's timer
    }
    void frames(int n) { advance(kFrame, n); }

    static std::string named(const char* pattern, int n)
    {
        char name[64];
        std::snprintf(name, sizeof name, pattern, n);
        return name;
    }
    engine::ui::Widget* widget(const std::string& name) const
    {
        engine::ui::Widget* found = level->getWidgetByName(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    engine::ui::Widget* order(int seat) const { return widget(named("Image_23_%d_3", seat)); }
    std::string movement(int seat) const
    {
        const editor::Armature* figure = level->seatArmature[seat];
        return figure != nullptr ? figure->getAnimation()->getCurrentMovementID() : std::string("<no figure>");
    }
    // A plate of that tag at the belt entry, as the cooking leaves it.
    engine::Sprite* makePlate(int tag) const
    {
        engine::Sprite* plate = engine::Sprite::create();
        plate->setTag(tag);
        plate->setPosition(level->beltEntry);
        widget("Panel_huoguo")->addChild(plate, 2);
        return plate;
    }
    int occupiedSeats() const
    {
        int n = 0;
        for (const int busy : level->seatBusy) {
            n += busy != 0 ? 1 : 0;
        }
        return n;
    }

    GameLayer* level = nullptr;
};

} // namespace playtest
