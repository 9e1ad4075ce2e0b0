/*
 * Gives the placeholder screens their common panel, call log and buttons. initStandIn must succeed
 * first, because addButton and addCloseButton work on the _panel it creates. After that, record
 * collects the calls a screen receives, and a pop-up adds its close button, which also blocks
 * touches beneath it.
 */
#include "game/StandInScreen.h"

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RemoveSelf.h"
#include "engine/text/Label.h"
#include "game/GameTools.h"

namespace {

const engine::Size kButtonSize(96.0f, 40.0f);
const engine::Color4B kButtonColour(120, 60, 20, 255);
const engine::Color3B kTitleColour(255, 250, 235);
const int kTitleSize = 22;
const int kCaptionSize = 11;
const float kTitleMargin = 24.0f;

} // namespace

const engine::Size StandInScreen::kPopupPanel(520.0f, 340.0f);
// Left empty on purpose: initStandIn replaces an empty size with the window's.
const engine::Size StandInScreen::kFullPanel;
const engine::Color4B StandInScreen::kPanelColour(176, 112, 64, 235);

bool StandInScreen::initStandIn(const char* title, const engine::Size& panel, const engine::Color4B& colour)
{
    if (!MenuLayer::init()) {
        return false;
    }
    _title = title != nullptr ? title : "";
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // One zero dimension is enough to make the panel fill the window.
    const engine::Size size = panel.width > 0.0f && panel.height > 0.0f ? panel : window;
    engine::LayerColor* background = engine::LayerColor::create(colour, size.width, size.height);
    if (background == nullptr) {
        return false;
    }
    // Equal margins on both sides centre the panel: 520 by 340 in a 960 by 640 window lands at
    // (220, 150).
    background->setPosition(engine::Vec2((window.width - size.width) / 2.0f, (window.height - size.height) / 2.0f));
    addChild(background);
    _panel = background;
    // A title that cannot be made is left out and does not fail the screen.
    if (engine::Label* label = GameTools::createLabel(_title, kTitleSize, kTitleColour)) {
        label->setPosition(engine::Vec2(size.width / 2.0f, size.height - kTitleMargin));
        background->addChild(label);
    }
    return true;
}

void StandInScreen::record(const std::string& call)
{
    // Logs under the title, so initStandIn has to run before the first record for the line to name
    // its screen.
    engine::log("stand-in %s: %s", _title.c_str(), call.c_str());
    _calls.push_back(call);
}

StandInButton* StandInScreen::addButton(const char* name, const engine::Vec2& at, StandInButton::Action action)
{
    StandInButton* button = StandInButton::create(name, kButtonSize, kButtonColour, std::move(action));
    // Callers get null when the button cannot be made; a missing caption still returns a working
    // button.
    if (button == nullptr) {
        return nullptr;
    }
    button->setPosition(at);
    _panel->addChild(button);
    if (engine::Label* caption = GameTools::createLabel(name, kCaptionSize, kTitleColour)) {
        caption->setPosition(engine::Vec2(kButtonSize.width / 2.0f, kButtonSize.height / 2.0f));
        button->addChild(caption);
    }
    return button;
}

void StandInScreen::addCloseButton()
{
    // A pop-up: nothing under it takes a touch while it is shown.
    blockTouches();
    const engine::Size& size = _panel->getContentSize();
    // Keeps 8 units free at the right and top: on the 520 by 340 panel the 96 by 40 button sits at
    // (416, 292).
    const engine::Vec2 corner(size.width - kButtonSize.width - 8.0f, size.height - kButtonSize.height - 8.0f);
    // Removed after the touch's dispatch, never from inside it.
    addButton("Button_guanbi", corner, [this] { runAction(engine::RemoveSelf::create()); });
}

void StandInScreen::blockTouches()
{
    GameTools::swallowTouches(this);
}
