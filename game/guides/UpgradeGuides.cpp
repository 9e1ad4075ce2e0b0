/*
 * Walks the player through buying an upgrade and finishing it at once, for drinks, counter, chairs
 * and cash desk. Seven shared parts do the work: menu button, picture, upgrade button, finish-now
 * button, finishing, result panel, closing. Each part first carries out the tap the previous part
 * waited for, where there is one, through the real screen's handler, then lights the next target.
 * A Walk holds what differs per card, and each guide maps its sub-steps to parts. The drinks guide
 * goes on to start level 3; the others end on the upgrade screen.
 */
#include "game/guides/UpgradeGuides.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/GameTools.h"
#include "game/core/RootLayer.h"
#include "game/core/Sound.h"
#include "game/guides/MapGuides.h"
#include "game/guides/MenuPress.h"
#include "game/player/UserData.h"
#include "game/screens/home/ShengJi.h"
#include "game/screens/menu/GameMenu.h"
#include "game/tutorial/GuideLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/tutorial/GuideSteps.h"

namespace {

using engine::Rect;
using engine::Vec2;
using engine::ui::Widget;

const char* const kFreeBadge = "mian_fei";
const char* const kFreeBadgeImage = "shengji2/mf01.png";
const float kFreeBadgeShift = 15.0f;
const float kPictureHoleTaller = 15.0f;
const Vec2 kMenuHand(0.25f, 0.0f);
const Vec2 kPictureHand(0.25f, 0.2f);
const Vec2 kUpgradeHand(0.5f, 0.4f);
const Vec2 kResultHand(0.2f, 0.4f);
const Vec2 kBackHand(0.3f, 0.25f);
// Stored by the last step of guide_10007; the counter and chairs guides store no number when they
// end.
const int kLastUpgradeGuideYinDaoNum = 19;
// The line above the card's buttons, the upgrade and the finish-now button: at its own
// place it would lie over them and the hand on the top row, and under the prompt that
// tells the upgrade has begun.
const float kAboveCardButtons = 90.0f;
// The finish-now line of a card on the top row: below the lit button and the countdown
// above it, which it talks about.
const float kBelowCardButtons = -100.0f;
// The line over a finish-now button that costs nothing (the button shows the free badge).
const char* const kFreeFinishWord = "mianfeilijiwancheng";
// The page of the two-piece line it stands for.
const int kFreeFinishPage = 4;
// Stored through LevelStart when guide_10003 starts level 3.
const int kLevelThreeYinDaoNum = 7;


Widget* menuButton(GuideManage* guide)
{
    return guide->menuWidget("Button_menu_1");
}

// Looked up again on each use, because the screen opens and closes while a guide runs. Callers
// must handle null.
ShengJi* upgrades(GuideManage* guide)
{
    return GuideSteps::screen<ShengJi>(guide, RootLayer::Screen::Upgrades, "UpgradeGuides", "upgrade screen");
}

// A widget of the upgrade screen, inside `under` when named, else anywhere on it.
Widget* upgradeWidget(GuideManage* guide, const char* under, const char* name)
{
    ShengJi* screen = upgrades(guide);
    return GuideSteps::widgetIn(guide, screen != nullptr ? screen->getLayoutRoot() : nullptr, under, name, "UpgradeGuides");
}

// Three of the guides use the same picture name, Image_tu, so the card's panel is what picks the
// right one.
Widget* picture(GuideManage* guide, const UpgradeGuides::Walk& walk)
{
    return upgradeWidget(guide, walk.panel, walk.picture);
}

// The free badge left of the button's price.
void addFreeBadge(Widget* button)
{
    // The badge's name marks a button that already has one, so a repeated call adds no second
    // badge.
    if (button == nullptr || button->getChildByName(kFreeBadge) != nullptr) {
        return;
    }
    engine::ui::ImageView* badge = engine::ui::ImageView::create(kFreeBadgeImage, Widget::TextureResType::LOCAL_FILE);
    if (badge == nullptr) {
        engine::log("UpgradeGuides: no free badge picture %s", kFreeBadgeImage);
        return;
    }
    badge->setName(kFreeBadge);
    const Widget* price = engine::ui::WidgetSeek::findByName(button, "AtlasLabel_412");
    // Without a price label the badge falls back to the button's origin, shifted to (-15, 0). With
    // a price at (40, 10) it sits at (25, 10).
    const Vec2 at = price != nullptr ? price->getPosition() : Vec2::ZERO;
    badge->setPosition(Vec2(at.x - kFreeBadgeShift, at.y));
    button->addChild(badge);
}

// Finds the badge by the name addFreeBadge gave it, so a button without one needs no check by the
// caller.
void dropFreeBadge(Widget* button)
{
    if (button != nullptr) {
        button->removeChildByName(kFreeBadge, true);
    }
}

// Part 1. It only lights the menu button; the press itself is made by part 2, once the player has
// tapped.
void menuButtonPart(GuideManage* guide)
{
    Widget* button = menuButton(guide);
    GuideSteps::say(guide, false);
    guide->maskDark();
    guide->highlightWidget(button);
    guide->pointAtCorner(button, kMenuHand);
    guide->touchOn(GuideManage::boxOf(button));
}

void picturePart(GuideManage* guide, const UpgradeGuides::Walk& walk)
{
    guide->removeHighlight();
    // The press comes before the picture is looked up, because the picture belongs to the screen
    // this button opens.
    MenuPress::press(guide, "Button_menu_1");
    GuideSteps::say(guide, false, walk.pictureOffset);
    Widget* kind = picture(guide, walk);
    const Rect box = GuideManage::boxOf(kind);
    guide->maskDark();
    if (walk.pictureBand) {
        // The band runs the full width of the window from the picture's bottom edge and is 15
        // taller than the picture. A picture 100 high gives a band 115 high. Here a tap anywhere
        // in the band counts.
        const Rect band(0.0f, box.origin.y, GuideManage::windowRect().size.width, box.size.height + kPictureHoleTaller);
        guide->maskHole(band);
        guide->touchOn(band);
    } else {
        // Only the light is 15 taller; the touch area stays at the picture's own box.
        guide->maskHole(GuideSteps::taller(box, kPictureHoleTaller));
        guide->touchOn(box);
    }
    guide->pointAtCorner(kind, kPictureHand);
    if (RootLayer* scene = guide->getGameScene()) {
        scene->showZheZhao();
    }
}

// Part 3. It hands the tapped picture to the screen first, then looks up the upgrade button of the
// same card. It shows no line of its own, so each guide calls say before it and handles this step
// in its own case.
void upgradeButtonPart(GuideManage* guide, const UpgradeGuides::Walk& walk)
{
    Widget* kind = picture(guide, walk);
    if (ShengJi* screen = upgrades(guide); screen != nullptr && kind != nullptr) {
        screen->daojuCallBack(kind, Widget::TouchEventType::ENDED);
    }
    Widget* button = upgradeWidget(guide, walk.panel, "Button_djsj01");
    addFreeBadge(button);
    if (button != nullptr) {
        guide->pointAt(button->getWorldPosition(), kUpgradeHand);
    }
    const Rect box = GuideManage::centredBoxOf(button);
    // Light and touch area share one box here, unlike in part 4, where the light is larger.
    guide->maskHole(box);
    guide->touchOn(box);
}

// Whether finishing the kind's running upgrade now costs no diamonds.
bool finishIsFree(GuideManage* guide, const UpgradeGuides::Walk& walk)
{
    ShengJi* screen = upgrades(guide);
    const std::string panel = walk.panel;
    const std::string prefix = "Panel_";
    // The kind is the panel name without its prefix: "Panel_dcl" is looked up as "dcl". A name
    // without the prefix, or one shorter than it, compares unequal and gives kind 0.
    const int kind = screen != nullptr && panel.compare(0, prefix.size(), prefix) == 0
        ? screen->kindIndex(panel.substr(prefix.size()))
        : 0;
    const ShengJiData* record = screen != nullptr ? screen->data(kind) : nullptr;
    // Without a screen or a record the answer is false, so the caller shows the ordinary line.
    return record != nullptr && record->zuanshi == 0;
}

// The countdown of the kind's running upgrade, above its finish-now button.
Widget* countdown(GuideManage* guide, const UpgradeGuides::Walk& walk)
{
    ShengJi* screen = upgrades(guide);
    engine::Node* panel = screen != nullptr ? RootLayer::findNamed(screen->getLayoutRoot(), walk.panel) : nullptr;
    return GuideSteps::widgetIn(guide, panel, "Panel_dadj", "Image_djjd01", "UpgradeGuides");
}

// The smallest box that holds both. For a at (10, 20) sized 30 x 40 and b at (0, 50) sized 20 x
// 30, the edges are 0, 20, 40 and 80, giving (0, 20) sized 40 x 60.
Rect united(const Rect& a, const Rect& b)
{
    const float left = std::min(a.getMinX(), b.getMinX());
    const float bottom = std::min(a.getMinY(), b.getMinY());
    return Rect(left, bottom, std::max(a.getMaxX(), b.getMaxX()) - left, std::max(a.getMaxY(), b.getMaxY()) - bottom);
}

// Part 4. The order matters: fix the light, start the upgrade, then choose the line, since the
// price of finishing is read from the upgrade that has just been started.
void finishButtonPart(GuideManage* guide, const UpgradeGuides::Walk& walk)
{
    Widget* upgrade = upgradeWidget(guide, walk.panel, "Button_djsj01");
    if (walk.dropUpgradeBadge) {
        dropFreeBadge(upgrade);
    }
    // Lit before the upgrade starts, so the prompt that tells it has begun keeps clear of
    // the light. The line talks of the wait: the countdown is lit with the button.
    Widget* finish = upgradeWidget(guide, walk.panel, "Button_djwc01");
    const Rect box = GuideManage::centredBoxOf(finish);
    Rect hole = GuideSteps::taller(box, walk.holeTaller);
    // Moves the whole hole down without changing its size. The drinks walk asks for 30 taller and
    // 30 lower.
    hole.origin.y -= walk.holeLowered;
    if (Widget* left = countdown(guide, walk)) {
        hole = united(hole, GuideManage::boxOf(left));
    }
    guide->maskHole(hole);
    if (ShengJi* screen = upgrades(guide); screen != nullptr && upgrade != nullptr) {
        screen->shengjiCallBack(upgrade, Widget::TouchEventType::ENDED);
    }
    // The line says what the button does: "with diamonds" only while it takes some.
    if (finishIsFree(guide, walk)) {
        guide->dialogueLine(false, GameTools::word(kFreeFinishWord), kFreeFinishPage, walk.finishOffset);
    } else {
        GuideSteps::say(guide, false, walk.finishOffset);
    }
    addFreeBadge(finish);
    if (finish != nullptr) {
        guide->pointAt(finish->getWorldPosition(), Vec2(0.5f, walk.finishAnchorY));
    }
    // Touch stays on the button alone, although the countdown is lit with it.
    guide->touchOn(box);
}

// Part 5. It uses the same handler as the upgrade, with the finish-now button passed instead. No
// touch area is set here; part 6 sets the next one.
void finishPart(GuideManage* guide, const UpgradeGuides::Walk& walk)
{
    Widget* finish = upgradeWidget(guide, walk.panel, "Button_djwc01");
    dropFreeBadge(finish);
    if (ShengJi* screen = upgrades(guide); screen != nullptr && finish != nullptr) {
        screen->shengjiCallBack(finish, Widget::TouchEventType::ENDED);
    }
    guide->hideHand();
    guide->hideDialogue();
    guide->maskClear();
}

// Part 6. The mask is cleared, so the result panel shows in full, and only the hand and the touch
// area lead to its close button.
void resultPart(GuideManage* guide)
{
    Widget* close = upgradeWidget(guide, "Panel_sjxx01", "Button_xzwc01");
    guide->pointAtCorner(close, kResultHand);
    guide->maskClear();
    guide->touchOn(GuideManage::boxOf(close));
}

void closingPart(GuideManage* guide, bool dark)
{
    // Closed through the screen's own button, so the screen knows its result panel went
    // (a later completion shows its own); the button clicks.
    Widget* close = upgradeWidget(guide, "Panel_sjxx01", "Button_xzwc01");
    if (ShengJi* screen = upgrades(guide); screen != nullptr && close != nullptr) {
        screen->menuCallBack(close, Widget::TouchEventType::ENDED);
    } else {
        // No button was pressed on this path, so the click is played here.
        playClickSound();
    }
    guide->hideHand();
    // The cash desk guide asks for the dark mask, the other three for a clear one. Either way the
    // next tap may land anywhere.
    if (dark) {
        guide->maskDark();
    } else {
        guide->maskClear();
    }
    guide->touchAnywhere();
}

// The exit of the guides that leave the player on the upgrade screen.
void stayOnScreen(GuideManage* guide, int yinDaoNum)
{
    if (RootLayer* scene = guide->getGameScene()) {
        scene->refreshZhuangxiu();
    }
    guide->hideDialogue();
    // Zero means the stored progress number stays as it is; walkOrStay passes 0 and guide_10007
    // passes 19.
    if (yinDaoNum > 0) {
        UserData::getInstance()->setYinDaoNum(yinDaoNum);
    }
    guide->resetGuide();
    playClickSound();
}

UpgradeGuides::Walk drinksWalk()
{
    UpgradeGuides::Walk walk;
    walk.panel = "Panel_yinliao";
    walk.picture = "Image_tu";
    // Sub-step 1 is the opening line, so the seven parts run as sub-steps 2 to 8.
    walk.firstStep = 2;
    walk.pictureOffset = Vec2(70.0f, 0.0f);
    walk.upgradeOffset = Vec2(0.0f, kAboveCardButtons);
    // The badge put on the upgrade button in part 3 stays there when part 4 starts the upgrade.
    walk.dropUpgradeBadge = false;
    walk.finishOffset = Vec2(0.0f, kBelowCardButtons);
    walk.holeLowered = 30.0f;
    walk.holeTaller = 30.0f;
    return walk;
}

// The walk of a guide that has no opening step: its sub-step numbers equal the part numbers.
// Callers then set the offsets their card needs, and the other fields keep Walk's defaults.
UpgradeGuides::Walk laterWalk(const char* panel, const char* picture, const Vec2& offset)
{
    UpgradeGuides::Walk walk;
    walk.panel = panel;
    walk.picture = picture;
    walk.pictureOffset = offset;
    return walk;
}

// Leaves the copy's z at 11 and both flags off, so the screen is clear around the start button and
// the dialogue is not hidden by startStep.
MapGuides::LevelStart levelThree()
{
    MapGuides::LevelStart start;
    start.level = 3;
    start.yinDaoNum = kLevelThreeYinDaoNum;
    return start;
}

} // namespace

void UpgradeGuides::registerWith(GuideManage* guide)
{
    guide->setBuilder(kDrinksGuide, [guide] { return guide_10003(guide); });
    guide->setBuilder(kCounterGuide, [guide] { return guide_10004(guide); });
    guide->setBuilder(kChairsGuide, [guide] { return guide_10005(guide); });
    guide->setBuilder(kCashDeskGuide, [guide] { return guide_10007(guide); });
}

// The common tail for the counter and chairs guides: sub-steps 1 to 7 run the part of the same
// number, 8 ends the guide, and anything else is reported as unknown. Their own cases for 3 and 7
// come first, because those parts need a line shown before them.
bool UpgradeGuides::walkOrStay(GuideManage* guide, const Walk& walk)
{
    const int step = guide->getSubStep();
    if (step == 8) {
        stayOnScreen(guide, 0);
        return true;
    }
    if (step >= 1 && step <= 7) {
        walkPart(guide, walk, step);
        return true;
    }
    return false;
}

// Parts count from 1 and each builds on what the one before left on screen, so they must run in
// order. A number outside 1 to 7 does nothing; callers check the range and report unknown steps
// themselves. The darkClosing flag matters to part 7 only.
void UpgradeGuides::walkPart(GuideManage* guide, const Walk& walk, int part, bool darkClosing)
{
    switch (part) {
    case 1:
        menuButtonPart(guide);
        break;
    case 2:
        picturePart(guide, walk);
        break;
    case 3:
        upgradeButtonPart(guide, walk);
        break;
    case 4:
        finishButtonPart(guide, walk);
        break;
    case 5:
        finishPart(guide, walk);
        break;
    case 6:
        resultPart(guide);
        break;
    case 7:
        closingPart(guide, darkClosing);
        break;
    default:
        break;
    }
}

// Sub-step 1 is the opening line, 2 to 8 the seven parts, 9 the back button, and 10 to 13 the
// start of level 3.
bool UpgradeGuides::guide_10003(GuideManage* guide)
{
    const Walk walk = drinksWalk();
    const MapGuides::LevelStart start = levelThree();
    guide->pauseLevel(true);
    const int step = guide->getSubStep();
    switch (step) {
    case 1:
        GuideSteps::say(guide, true);
        guide->maskDark();
        guide->touchAnywhere();
        return true;
    // Sub-step 4 is part 3 and sub-step 8 is part 7. They have their own cases because both parts
    // leave the line to the guide.
    case 4:
        GuideSteps::say(guide, false, walk.upgradeOffset);
        walkPart(guide, walk, 3);
        return true;
    case 8:
        GuideSteps::say(guide, true);
        walkPart(guide, walk, 7);
        return true;
    case 9: {
        guide->hideDialogue();
        Widget* back = upgradeWidget(guide, nullptr, "Button_fanhui");
        guide->highlightWidget(back);
        guide->pointAtCorner(back, kBackHand);
        guide->maskDark();
        guide->touchOn(GuideManage::boxOf(back));
        return true;
    }
    case 10:
        // The highlight is on the back button, which belongs to the screen removed below, so it is
        // taken off first.
        guide->removeHighlight();
        if (RootLayer* scene = guide->getGameScene()) {
            scene->refreshZhuangxiu();
        }
        if (ShengJi* screen = upgrades(guide)) {
            // The upgrade screen is removed here, in place of a press on its back button, before
            // the map's level image is lit.
            screen->removeFromParent();
        }
        guide->hideDialogue();
        playClickSound();
        MapGuides::levelImageStep(guide, start);
        return true;
    case 11:
        MapGuides::openLevelStep(guide, start);
        return true;
    case 12:
        MapGuides::startButtonStep(guide, start);
        return true;
    case 13:
        MapGuides::startStep(guide, start);
        return true;
    default:
        // Turns a sub-step into a part: with firstStep 2, sub-step 5 gives part 5 - 2 + 1 = 4. The
        // range ends before 9, where the back button step begins.
        if (step >= walk.firstStep && step < walk.firstStep + 7) {
            walkPart(guide, walk, step - walk.firstStep + 1);
            return true;
        }
        return false;
    }
}

bool UpgradeGuides::guide_10004(GuideManage* guide)
{
    const Vec2 offset(180.0f, 0.0f);
    Walk walk = laterWalk("Panel_dcl", "Image_tu", offset);
    // Both offsets keep the card's 180 to the side and change only the height: 90 up for the
    // upgrade line, 100 down for the finish-now line.
    walk.upgradeOffset = Vec2(offset.x, kAboveCardButtons);
    walk.finishOffset = Vec2(offset.x, kBelowCardButtons);
    guide->pauseLevel(true);
    switch (guide->getSubStep()) {
    case 3:
        GuideSteps::say(guide, false, walk.upgradeOffset);
        walkPart(guide, walk, 3);
        return true;
    case 7:
        GuideSteps::say(guide, true, offset);
        walkPart(guide, walk, 7);
        return true;
    default:
        return walkOrStay(guide, walk);
    }
}

bool UpgradeGuides::guide_10005(GuideManage* guide)
{
    // The chair's card lies right of the line at its own place.
    Walk walk = laterWalk("Panel_yizi05", "Image_tu", Vec2::ZERO);
    walk.finishOffset = Vec2(0.0f, kAboveCardButtons);
    guide->pauseLevel(true);
    switch (guide->getSubStep()) {
    case 3:
        GuideSteps::say(guide, false);
        walkPart(guide, walk, 3);
        return true;
    case 7:
        GuideSteps::say(guide, true);
        walkPart(guide, walk, 7);
        return true;
    default:
        return walkOrStay(guide, walk);
    }
}

bool UpgradeGuides::guide_10007(GuideManage* guide)
{
    const Vec2 offset(200.0f, 0.0f);
    Walk walk = laterWalk("Panel_csd", "Image_tu_3", offset);
    // The whole row across the window is lit and can be tapped for this card, not just its
    // picture.
    walk.pictureBand = true;
    walk.finishOffset = Vec2(offset.x, kAboveCardButtons);
    guide->pauseLevel(true);
    switch (guide->getSubStep()) {
    case 3:
        GuideSteps::say(guide, false, offset);
        walkPart(guide, walk, 3);
        return true;
    case 7:
        GuideSteps::say(guide, true);
        walkPart(guide, walk, 7, true);
        return true;
    // Handled here and not through walkOrStay, because this guide stores a progress number when it
    // ends.
    case 8:
        stayOnScreen(guide, kLastUpgradeGuideYinDaoNum);
        return true;
    default:
        // Sub-steps 3 and 7 were taken above, so this runs parts 1, 2, 4, 5 and 6.
        if (guide->getSubStep() >= 1 && guide->getSubStep() <= 7) {
            walkPart(guide, walk, guide->getSubStep());
            return true;
        }
        return false;
    }
}
