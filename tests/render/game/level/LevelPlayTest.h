#pragma once

#include <string>

#include "engine/core/StringUtils.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Widget.h"
#include "game/level/GameLayer.h"
#include "game/data/LevelManage.h"
#include "game/player/UserData.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace leveltest {

// The root layer's own play layer, on the level's real layout, with level 3 loaded and
// running; guests are seated by hand and time moves frame by frame.
class LevelPlayTest : public roottest::RootLayerTest {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        RootLayerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        runLoadingSteps();
        level = root->getGameLayer();
        ASSERT_NE(level, nullptr);
        record = LevelManage::getInstance()->getLevelData(3);
        record.pingjia1 = 100;
        record.pingjia2 = 200;
        record.pingjia3 = 300;
        // Level 3 brings the drinks.
        UserData::getInstance()->setGuankaTh(3);
        level->resetLevel();
        level->setLevelData(record);
        level->setVisible(true);
        level->setIsPause(false);
        // The frame is another part's; the tests move the level by hand.
        level->unschedule(static_cast<engine::SEL_SCHEDULE>(&GameLayer::updateGame));
    }

    // Seconds of play, frame by frame.
    void play(float seconds) { advance(kFrame, static_cast<int>(seconds * 60.0f + 0.5f)); }

    // A waiting guest at the seat, its figure on the chair, ordering a dish of that value.
    engine::Node* seatGuest(int seat, int id, int value, int patience, float waited)
    {
        const size_t s = static_cast<size_t>(seat);
        level->seatBusy[s] = 1;
        level->seatState[s] = 1;
        level->seatPatience[s] = patience;
        level->seatWaited[s] = waited;
        NPCData guest;
        guest.id = id;
        guest.seat = seat;
        guest.price = value;
        activeGuests.push_back(guest);
        engine::Node* figure = engine::Node::create();
        figure->setTag(seat);
        widget(engine::formatString("Image_23_%d", seat))->addChild(figure);
        return figure;
    }

    engine::ui::Widget* widget(const std::string& name) const
    {
        engine::ui::Widget* found = level->getWidgetByName(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    std::string label(const std::string& name) const
    {
        const auto* text = dynamic_cast<const engine::LabelProtocol*>(widget(name));
        return text != nullptr ? text->getString() : std::string("<no label>");
    }
    engine::Node* coinNode(int seat, const char* pattern = "FeiDaJinBi_%d") const
    {
        return widget("Panel_9")->getChildByName(engine::formatString(pattern, seat));
    }

    GameLayer* level = nullptr;
    LevelData record;
};

} // namespace leveltest
