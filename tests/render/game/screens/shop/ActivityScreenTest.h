#pragma once

#include <string>

#include "game/screens/menu/GameMenu.h"
#include "game/screens/shop/HuodongLayer.h"
#include "game/player/UserData.h"
#include "tests/render/game/screens/shop/ShopScreenTest.h"

namespace activitytest {

// The activities' pop-ups over the loaded main menu of an online player (user 7), whose
// requests the test answers; taps are a real finger's.
class ActivityScreenTest : public shoptest::ShopScreenTest {
protected:
    void SetUp() override
    {
        shoptest::ShopScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        loadToMenu();
        UserData::getInstance()->setUserID(7);
        net.clear();
    }
    // Answers the only request waiting, which must be of that path and body.
    void answerOnly(const std::string& path, const std::string& body, const std::string& reply)
    {
        ASSERT_EQ(net.count(), 1u);
        EXPECT_EQ(net.path(0), path);
        EXPECT_EQ(net.body(0), body);
        net.answer(0, reply);
        net.clear();
        advance(0.0f);
    }
    // The activities hub, opened by a tap on the menu's activities button.
    HuodongLayer* openHub()
    {
        tapOn(root->getGameMenu()->getWidgetByName("Button_hd01"));
        advance(0.0f);
        HuodongLayer* hub = only<HuodongLayer>();
        EXPECT_NE(hub, nullptr);
        return hub;
    }
    // The pop-in of a screen just opened, finished.
    void popIn()
    {
        advance(0.0f);
        advance(0.25f);
    }
};

} // namespace activitytest
