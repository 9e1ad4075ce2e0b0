/*
 * Lays out a grid of buttons that open other screens through the root layer, and gives each a
 * hidden badge. The handlers look up the root layer, and where needed their own button, at the
 * moment of the press, so nothing is captured but the menu itself. Badges and the stamina label
 * start out hidden, and no code here shows them.
 */
#include "game/GameMenu.h"

#include "engine/scene/LayerColor.h"
#include "engine/text/Label.h"
#include "game/GameScene.h"
#include "game/GameTools.h"
#include "game/UserData.h"

namespace {

const int kColumns = 4;
const engine::Color4B kBadgeColour(230, 40, 30, 255);

GameScene* root()
{
    return GameScene::getInstance();
}

// Returns null when the square cannot be created, so callers check before adding it to a parent.
engine::Node* badge(const char* name, const engine::Vec2& at)
{
    engine::LayerColor* dot = engine::LayerColor::create(kBadgeColour, 14.0f, 14.0f);
    if (dot != nullptr) {
        dot->setName(name);
        dot->setPosition(at);
        dot->setVisible(false);
    }
    return dot;
}

} // namespace

GameMenu* GameMenu::create()
{
    return engine::createAutoreleased<GameMenu>();
}

bool GameMenu::init()
{
    if (!initStandIn("GameMenu", StandInScreen::kFullPanel, engine::Color4B(120, 170, 210, 255))) {
        return false;
    }
    // The second argument is the grid index, which alone decides the place; two buttons with the
    // same index would overlap.
    addMenuButton(
        "Image_sc011", 0, [] { root()->showZhuangYuan(); }, nullptr);
    addMenuButton(
        "Image_js_011", 1, [] { root()->showShenmi(); }, nullptr);
    addMenuButton(
        "Button_menu_1", 2, [] { root()->createShengJi(); }, nullptr);
    // With a null action this button opens nothing from here, yet it still carries a badge.
    addMenuButton("Button_cdbx01", 3, nullptr, nullptr);
    // The name in the handler must match the button's own name, since the node passed on is found
    // by that name when pressed.
    addMenuButton(
        "Button_menu_3", 4, [this] { root()->showHaoYou(button("Button_menu_3")); }, nullptr);
    addMenuButton(
        "Button_menu_6", 5, [this] { root()->showEmail(button("Button_menu_6")); }, nullptr);
    addMenuButton(
        "Button_menu_8", 6, [this] { root()->showShopScene(button("Button_menu_8")); }, nullptr);
    addMenuButton(
        "Button_menu_11", 7, [this] { root()->showShangDian(button("Button_menu_11"), false); }, nullptr);
    // The badge of this button sits one level deeper, inside a node named "Image_hdtp01".
    addMenuButton(
        "Button_hd01", 8, [this] { root()->showHuodong(button("Button_hd01")); }, "Image_hdtp01");
    addMenuButton(
        "Button_hd03", 9, [] { root()->showShouChongLiBao(2, false, 1); }, nullptr);
    addMenuButton(
        "Button_hd04", 10, [this] { root()->showMeiRiDengLu(button("Button_hd04")); }, nullptr);
    addMenuButton(
        "Image_tx01", 11, [] { root()->showPauseLayer(2); }, nullptr);
    addMenuButton(
        "Button_guanka", 12, [] { root()->showGuankaInfo(UserData::getInstance()->getGuankaTh()); }, nullptr);

    // Created empty and hidden, so the name is the handle by which it can be found and filled
    // later.
    if (engine::Label* stamina = GameTools::createLabel("", 18, engine::Color3B(255, 255, 255))) {
        stamina->setName("Label_jiatili");
        stamina->setPosition(engine::Vec2(425.0f, 440.0f));
        stamina->setVisible(false);
        panel()->addChild(stamina);
    }
    return true;
}

engine::Node* GameMenu::button(const char* name) const
{
    return panel()->getChildByName(name);
}

void GameMenu::addMenuButton(const char* name, int index, StandInButton::Action action, const char* badgeHolder)
{
    // Four columns fill from left to right and rows go downwards: index 5 is column 1, row 1, at
    // (260, 290), and index 12 is column 0, row 3, at (60, 150).
    const engine::Vec2 at(60.0f + 200.0f * static_cast<float>(index % kColumns),
        360.0f - 70.0f * static_cast<float>(index / kColumns));
    StandInButton* made = addButton(name, at, std::move(action));
    if (made == nullptr) {
        return;
    }
    // The badge goes straight onto the button unless a holder is named; the holder is not moved,
    // so the badge offset means the same in both cases.
    engine::Node* parent = made;
    if (badgeHolder != nullptr) {
        engine::Node* holder = engine::Node::create();
        holder->setName(badgeHolder);
        made->addChild(holder);
        parent = holder;
    }
    // Every badge has the same name, so it must be looked up through its button or holder.
    if (engine::Node* dot = badge("Image_th01", engine::Vec2(86.0f, 30.0f))) {
        parent->addChild(dot);
    }
}
