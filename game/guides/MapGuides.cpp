/*
 * Runs the guide for a new player's first level and the level-start sequence that guide_10003 also
 * uses. The driver calls a builder once per sub-step; each call finds its widgets again, sets
 * mask, hand and touch area, and returns, so nothing is kept here between steps. A LevelStart
 * carries the choices that differ between guides. The four steps must run in order: light the
 * level image, open the level panel, light its start button, then press it and end the guide.
 */
#include "game/guides/MapGuides.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Rect.h"
#include "engine/core/StringUtils.h"
#include "engine/core/Vec2.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/ButtonArmature.h"
#include "game/core/RootLayer.h"
#include "game/core/Sound.h"
#include "game/level/PauseLayer.h"
#include "game/player/UserData.h"
#include "game/screens/menu/GameMenu.h"
#include "game/tutorial/GuideLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/tutorial/GuideSteps.h"

namespace {

using engine::Rect;
using engine::Vec2;
using engine::ui::Widget;

const Vec2 kLevelImageHand(0.5f, 0.42f);
const Vec2 kStartHand(0.2f, 0.4f);
const Vec2 kFirstLevelDialogue(50.0f, 0.0f);
// The line of the start button lies over the new dish, below the level's goal and
// stamina and above the start button (which stands clear of the menu's buttons).
const Vec2 kStartButtonDialogue(0.0f, 0.0f);
// Guide 10001 lifts its copy to 13, where LevelStart's default is 11.
const int kFirstLevelCopyZ = 13;
const int kLevelGuideStamina = 5;


PauseLayer* pauseLayer(GuideManage* guide)
{
    return GuideSteps::screen<PauseLayer>(guide, RootLayer::Screen::Pause, "MapGuides", "pause menu");
}

// Goes through the pause layer, so a non-null button also means that layer was found; startStep
// relies on this when it calls the layer.
Widget* startButton(GuideManage* guide)
{
    PauseLayer* pause = pauseLayer(guide);
    Widget* button = pause != nullptr ? pause->getShownStartButton() : nullptr;
    if (button == nullptr) {
        engine::log("MapGuides: guide %d step %d finds no shown start button on the level panel", guide->getGuideId(),
            guide->getSubStep());
    }
    return button;
}

// A copy of the level's map image above the mask, where and as large as the image is on
// screen (the map is scaled and scrolled), its stone shown and deaf.
Widget* copyLevelImage(GuideManage* guide, Widget* image, int z)
{
    Widget* copy = GuideSteps::liftCopy(guide, image, z, true, "MapGuides");
    Widget* stone = copy != nullptr ? engine::ui::WidgetSeek::findByName(copy, "Image_yigk01") : nullptr;
    if (stone != nullptr) {
        stone->setTouchEnabled(false);
        stone->setVisible(true);
    }
    return copy;
}

} // namespace

void MapGuides::registerWith(GuideManage* guide)
{
    guide->setBuilder(kFirstLevelGuide, [guide] { return guide_10001(guide); });
}

// Image names count from 0: level 1 uses Image_yigk1_0 and level 3 uses Image_yigk1_2. The menu's
// current button is hidden before the copy is lifted, and a missing menu only skips that.
void MapGuides::levelImageStep(GuideManage* guide, const LevelStart& start)
{
    Widget* image = guide->menuWidget(engine::formatString("Image_yigk1_%d", start.level - 1));
    RootLayer* scene = guide->getGameScene();
    if (GameMenu* menu = scene != nullptr ? dynamic_cast<GameMenu*>(scene->screen(RootLayer::Screen::Menu)) : nullptr) {
        if (ButtonArmature* current = menu->getCurrentButton()) {
            current->setVisible(false);
        }
    }
    guide->maskDark();
    copyLevelImage(guide, image, start.copyZ);
    if (image != nullptr) {
        guide->pointAt(image->getWorldPosition(), kLevelImageHand);
    }
    guide->touchOn(GuideManage::centredBoxOf(image));
}

// Leaves the dialogue to the caller: guide_10001 hides it after this call, while guide_10003 has
// already hidden it a step earlier.
void MapGuides::openLevelStep(GuideManage* guide, const LevelStart& start)
{
    guide->maskClear();
    guide->removeHighlight();
    playClickSound();
    // Stored before the panel opens, so whatever the panel runs on opening already reads the new
    // level.
    UserData::getInstance()->setDangqianGuanka(start.level);
    if (RootLayer* scene = guide->getGameScene()) {
        scene->showGuankaInfo(start.level);
    }
    guide->hideHand();
}

void MapGuides::startButtonStep(GuideManage* guide, const LevelStart& start)
{
    Widget* button = startButton(guide);
    const Rect box = GuideManage::boxOf(button);
    guide->pointAtCorner(button, kStartHand);
    if (start.holeOnStart) {
        guide->maskHole(box);
    } else {
        guide->maskClear();
    }
    guide->touchOn(box);
}

void MapGuides::startStep(GuideManage* guide, const LevelStart& start)
{
    guide->hideHand();
    playClickSound();
    // The stamina is added before start is pressed, so the press already finds the extra 5.
    UserData::getInstance()->addTili(kLevelGuideStamina);
    PauseLayer* pause = pauseLayer(guide);
    if (Widget* button = startButton(guide)) {
        pause->menuCallBack(button, Widget::TouchEventType::ENDED);
    }
    if (start.hideDialogueAtStart) {
        guide->hideDialogue();
    }
    // The progress number is stored even if no start button was found, and before the guide is
    // reset.
    UserData::getInstance()->setYinDaoNum(start.yinDaoNum);
    guide->resetGuide();
}

bool MapGuides::guide_10001(GuideManage* guide)
{
    LevelStart start;
    start.level = 1;
    start.copyZ = kFirstLevelCopyZ;
    start.yinDaoNum = 1;
    start.hideDialogueAtStart = true;
    // Comes before the switch, so a sub-step that the switch rejects pauses the level too.
    guide->pauseLevel(true);
    switch (guide->getSubStep()) {
    case 1:
        GuideSteps::say(guide, true);
        guide->maskDark();
        guide->touchAnywhere();
        return true;
    case 2:
        GuideSteps::say(guide, false, kFirstLevelDialogue);
        levelImageStep(guide, start);
        return true;
    case 3:
        openLevelStep(guide, start);
        guide->hideDialogue();
        return true;
    case 4:
        GuideSteps::say(guide, false, kStartButtonDialogue);
        startButtonStep(guide, start);
        return true;
    case 5:
        startStep(guide, start);
        return true;
    // False tells the driver that this guide has no such sub-step.
    default:
        return false;
    }
}
