#include "game/guides/GardenGuides.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/RootLayer.h"
#include "game/core/Sound.h"
#include "game/guides/MapGuides.h"
#include "game/guides/MenuPress.h"
#include "game/screens/home/ZhuangYuanLayer.h"
#include "game/screens/menu/GameMenu.h"
#include "game/tutorial/GuideLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/tutorial/GuideSteps.h"

namespace {

using engine::Rect;
using engine::Vec2;
using engine::ui::Widget;

const Vec2 kGardenHand(0.35f, 0.1f);
const Vec2 kGardenButtonHand(0.2f, 0.25f);
const Vec2 kCloseHand(0.6f, 0.45f);
const float kCloseRotation = 180.0f;
const float kGardenTargetTaller = 50.0f;
// The garden's notices: rows of guide id 1000 that no guide of its own shows. The
// offline garden's, and the one for a garden with nothing grown yet.
const int kGardenNotices = 1000;
const int kOfflineNotice = 1;
const int kNothingGrownNotice = 2;
// The lines about the growing rows sit below the two rows a player of level 2 has.
const Vec2 kBelowRowsOffset(0.0f, -100.0f);
const int kSecondLevelYinDaoNum = 4;
const char* const kFreeUpgradePicture = "shengji2/mf02.png";
// The line of the upgrade steps above the two cards of the upgrade panel: each step
// lights a whole card.
const Vec2 kAboveUpgradeCards(0.0f, 184.0f);


ZhuangYuanLayer* garden(GuideManage* guide)
{
    return GuideSteps::screen<ZhuangYuanLayer>(guide, RootLayer::Screen::Garden, "GardenGuides", "garden");
}

// A widget of the garden, inside `under` when named, else anywhere on it.
Widget* gardenWidget(GuideManage* guide, const char* under, const char* name)
{
    return GuideSteps::widgetIn(guide, garden(guide), under, name, "GardenGuides");
}

// The garden button of the main menu above the mask, where it is; deaf, and with its
// picture deaf too when asked.
void copyGardenButton(GuideManage* guide, Widget* button, bool deafPicture)
{
    Widget* copy = GuideSteps::liftCopy(guide, button, GuideManage::kHighlightZ, false, "GardenGuides");
    if (copy != nullptr && deafPicture) {
        if (Widget* picture = engine::ui::WidgetSeek::findByName(copy, "Image_sc011")) {
            picture->setTouchEnabled(false);
        }
    }
}

// The first step of 10002 and 10006: the garden button lit and pointed at.
void gardenButtonStep(GuideManage* guide, bool online)
{
    Widget* button = guide->menuWidget("Button_sc011");
    GuideSteps::say(guide, false);
    guide->maskDark();
    copyGardenButton(guide, button, online);
    const Rect box = GuideManage::boxOf(button);
    guide->touchOn(online ? GuideSteps::taller(box, kGardenTargetTaller) : box);
    guide->pointAtCorner(button, kGardenHand);
}

// The guide presses the garden button; the garden's pop-in moves it on.
void openGardenStep(GuideManage* guide, bool blockTouches)
{
    guide->maskClear();
    guide->removeHighlight();
    guide->hideHand();
    playClickSound();
    guide->hideDialogue();
    MenuPress::press(guide, "Button_sc011");
    RootLayer* scene = guide->getGameScene();
    if (blockTouches && scene != nullptr) {
        scene->showZheZhao();
    }
}

// Nothing has grown yet: the rows with their clocks lit, and the line below them says
// what to do once they have grown.
void nothingGrownStep(GuideManage* guide)
{
    GuideSteps::sayRow(guide, kGardenNotices, kNothingGrownNotice, true, kBelowRowsOffset);
    guide->maskHole(GuideManage::boxOf(gardenWidget(guide, nullptr, "ScrollView_sjsj03")));
    guide->hideHand();
    guide->touchAnywhere();
}

void closeButtonStep(GuideManage* guide)
{
    Widget* close = gardenWidget(guide, nullptr, "Button_guanbi");
    guide->highlightWidget(close);
    guide->turnHand(kCloseRotation);
    guide->pointAtCorner(close, kCloseHand);
    guide->maskDark();
    guide->touchOn(GuideManage::boxOf(close));
}

void closeGarden(GuideManage* guide)
{
    // Removed, so the next opening makes a new garden (the root forgets it as it goes).
    if (ZhuangYuanLayer* screen = garden(guide)) {
        screen->removeFromParent();
    }
}

void tapOnGardenButton(GuideManage* guide, const char* name)
{
    Widget* button = gardenWidget(guide, nullptr, name);
    const Rect box = GuideManage::boxOf(button);
    guide->pointAtCorner(button, kGardenButtonHand);
    guide->maskHole(box);
    guide->touchOn(box);
}

// The upgrade panel of the garden on one of its two rows, the row's button free-looking.
void upgradeRowStep(GuideManage* guide, const char* row, const char* button)
{
    if (Widget* panel = gardenWidget(guide, nullptr, "Panel_86")) {
        panel->setVisible(true);
    }
    if (auto* upgrade = dynamic_cast<engine::ui::Button*>(gardenWidget(guide, row, button))) {
        upgrade->loadTextureNormal(kFreeUpgradePicture);
        // The picture carries its own words; the title would be written over them.
        upgrade->setTitleText("");
    }
    Widget* picture = gardenWidget(guide, row, "Image_306");
    const Rect box = GuideManage::boxOf(picture);
    guide->pointAtCorner(picture, kGardenButtonHand);
    guide->maskHole(box);
    guide->touchOn(box);
}

MapGuides::LevelStart levelTwo(bool online)
{
    MapGuides::LevelStart start;
    start.level = 2;
    start.yinDaoNum = kSecondLevelYinDaoNum;
    start.holeOnStart = !online;
    return start;
}

// After the garden closes: level 2's panel opens, its start button is shown, the level
// starts (parts 0 to 2).
bool intoLevelTwo(GuideManage* guide, const MapGuides::LevelStart& start, int part)
{
    switch (part) {
    case 0:
        MapGuides::openLevelStep(guide, start);
        return true;
    case 1:
        MapGuides::startButtonStep(guide, start);
        return true;
    case 2:
        MapGuides::startStep(guide, start);
        return true;
    default:
        return false;
    }
}

} // namespace

void GardenGuides::registerWith(GuideManage* guide)
{
    guide->setBuilder(kFirstGardenGuide,
        [guide] { return GuideManage::online() ? guide_10002(guide) : guide_10002_offline(guide); });
    guide->setBuilder(kUpgradeGardenGuide, [guide] { return guide_10006(guide); });
}

bool GardenGuides::guide_10002(GuideManage* guide)
{
    const MapGuides::LevelStart start = levelTwo(true);
    guide->pauseLevel(true);
    switch (guide->getSubStep()) {
    case 1:
        gardenButtonStep(guide, true);
        return true;
    case 2:
        openGardenStep(guide, true);
        return true;
    case 3:
        // The garden grows on the wall clock: a new player may have nothing to collect.
        if (ZhuangYuanLayer* screen = garden(guide); screen != nullptr && !screen->hasGrown()) {
            nothingGrownStep(guide);
            return true;
        }
        GuideSteps::say(guide, false);
        tapOnGardenButton(guide, "Button_sjsj02");
        return true;
    case 4:
        playClickSound();
        guide->maskClear();
        guide->hideHand();
        guide->hideDialogue();
        // With nothing grown the guide goes on to its next words at once, rather than
        // wait for a harvest that is not coming (and no "nothing to collect" prompt).
        if (ZhuangYuanLayer* screen = garden(guide); screen != nullptr && screen->hasGrown()) {
            screen->shouji();
        } else {
            guide->startStepTimer(0.0f);
        }
        return true;
    case 5:
        playClickSound();
        GuideSteps::say(guide, true, kBelowRowsOffset);
        guide->maskClear();
        guide->touchAnywhere();
        return true;
    case 6:
        playClickSound();
        guide->hideDialogue();
        closeButtonStep(guide);
        return true;
    case 7:
        guide->removeHighlight();
        playClickSound();
        guide->maskClear();
        guide->hideHand();
        closeGarden(guide);
        guide->turnHand(0.0f);
        MapGuides::levelImageStep(guide, start);
        return true;
    default:
        return intoLevelTwo(guide, start, guide->getSubStep() - 8);
    }
}

bool GardenGuides::guide_10002_offline(GuideManage* guide)
{
    const MapGuides::LevelStart start = levelTwo(false);
    guide->pauseLevel(true);
    switch (guide->getSubStep()) {
    case 1:
        gardenButtonStep(guide, false);
        return true;
    case 2:
        openGardenStep(guide, false);
        return true;
    case 3: {
        playClickSound();
        GuideSteps::sayRow(guide, kGardenNotices, kOfflineNotice, false);
        guide->maskDark();
        guide->touchAnywhere();
        return true;
    }
    case 4:
        playClickSound();
        guide->hideDialogue();
        closeButtonStep(guide);
        return true;
    case 5:
        playClickSound();
        guide->maskClear();
        guide->hideHand();
        closeGarden(guide);
        guide->removeHighlight();
        guide->turnHand(0.0f);
        MapGuides::levelImageStep(guide, start);
        return true;
    default:
        return intoLevelTwo(guide, start, guide->getSubStep() - 6);
    }
}

bool GardenGuides::guide_10006(GuideManage* guide)
{
    guide->pauseLevel(true);
    switch (guide->getSubStep()) {
    case 1:
        gardenButtonStep(guide, true);
        return true;
    case 2:
        openGardenStep(guide, true);
        return true;
    case 3:
        GuideSteps::say(guide, false);
        tapOnGardenButton(guide, "Button_sjsj01");
        return true;
    case 4:
        GuideSteps::say(guide, false, kAboveUpgradeCards);
        playClickSound();
        upgradeRowStep(guide, "Panel_scsj01", "Button_scshengji");
        return true;
    case 5: {
        playClickSound();
        guide->maskClear();
        Widget* upgrade = gardenWidget(guide, "Panel_scsj01", "Button_scshengji");
        if (ZhuangYuanLayer* screen = garden(guide); screen != nullptr && upgrade != nullptr) {
            screen->shengjiCallBack(upgrade, Widget::TouchEventType::ENDED);
        }
        guide->hideHand();
        guide->hideDialogue();
        return true;
    }
    case 6:
        GuideSteps::say(guide, false, kAboveUpgradeCards);
        playClickSound();
        upgradeRowStep(guide, "Panel_scsj02", "Button_sdshengji");
        return true;
    case 7: {
        playClickSound();
        guide->maskClear();
        // The garden tells its buttons apart by name: a new one of that name asks for
        // the speed upgrade.
        engine::ui::Button* speed = engine::ui::Button::create();
        if (ZhuangYuanLayer* screen = garden(guide); screen != nullptr && speed != nullptr) {
            speed->setName("Button_sdshengji");
            screen->shengjiCallBack(speed, Widget::TouchEventType::ENDED);
        }
        guide->hideHand();
        guide->hideDialogue();
        guide->resetGuide();
        return true;
    }
    default:
        return false;
    }
}
