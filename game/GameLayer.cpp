/*
 * Builds a full-size panel carrying a diamond count and a row of prop buttons, each with its own
 * count and mark, all under fixed widget names. init lays out the panel first, because the label
 * and the buttons are placed on it. Afterwards the pause flag is plain state, while the other
 * public calls are recorded without changing anything here.
 */
#include "game/GameLayer.h"

#include <cstdio>

#include "engine/scene/LayerColor.h"
#include "engine/text/Label.h"
#include "game/GameTools.h"

namespace {

const engine::Color3B kDigits(255, 240, 120);

} // namespace

GameLayer* GameLayer::create()
{
    return engine::createAutoreleased<GameLayer>();
}

bool GameLayer::init()
{
    if (!initStandIn("GameLayer", StandInScreen::kFullPanel, engine::Color4B(92, 140, 92, 255))) {
        return false;
    }
    if (engine::Label* diamonds = GameTools::createLabel("0", 20, kDigits)) {
        diamonds->setName("AtlasLabel_zhuanshi1_4");
        diamonds->setPosition(engine::Vec2(80.0f, 480.0f));
        panel()->addChild(diamonds);
    }
    // Numbers start at 1 because they become part of the widget names, "Button_daoju01" to
    // "Button_daoju04".
    for (int number = 1; number <= kPropButtons; ++number) {
        addPropButton(number);
    }
    return true;
}

void GameLayer::addPropButton(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "Button_daoju0%d", number);
    // The step is 110 per button: number 1 sits at x = 310 and number 4 at x = 640.
    const engine::Vec2 at(200.0f + 110.0f * static_cast<float>(number), 20.0f);
    StandInButton* button = addButton(name, at, nullptr);
    engine::LayerColor* holder = engine::LayerColor::create(engine::Color4B(60, 30, 10, 255), 30.0f, 24.0f);
    engine::Label* count = GameTools::createLabel("0", 16, kDigits);
    engine::LayerColor* mark = engine::LayerColor::create(engine::Color4B(230, 60, 40, 255), 12.0f, 12.0f);
    // If any piece is missing, neither the count nor the mark is attached.
    if (button == nullptr || holder == nullptr || count == nullptr || mark == nullptr) {
        return;
    }
    holder->setName("Image_djs01");
    holder->setPosition(engine::Vec2(66.0f, 16.0f));
    // These child names repeat under every prop button, so a search has to start from the button,
    // not from the panel.
    count->setName("AtlasLabel_djs02");
    count->setPosition(engine::Vec2(15.0f, 12.0f));
    holder->addChild(count);
    button->addChild(holder);
    mark->setName("Image_82");
    mark->setPosition(engine::Vec2(2.0f, 26.0f));
    button->addChild(mark);
}

void GameLayer::setIsPause(bool pause)
{
    _isPause = pause;
}

void GameLayer::resetGame()
{
    record("resetGame");
}

void GameLayer::fuhuo()
{
    record("fuhuo");
}

void GameLayer::updateZhuangShi()
{
    record("updateZhuangShi");
}
