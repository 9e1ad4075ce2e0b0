/*
 * Builds the sub-steps of one scripted guide, each call setting up the screen for the current step
 * and reporting whether that step exists. A step usually lights a button and arms a tap on it, and
 * the following step begins by carrying out that press itself through the screen's own callback.
 * Control passes from guide_10010 to the chest steps below 10, then to the renovation steps and on
 * to the storehouse steps. Nothing is kept between calls: widgets are looked up afresh and the
 * manager holds the step number, so the steps must run in order, each relying on the screen the
 * last one opened.
 */
#include "game/guides/ChestGuide.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/Sequence.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/RootLayer.h"
#include "game/core/Sound.h"
#include "game/guides/MenuPress.h"
#include "game/screens/home/BaoXiang.h"
#include "game/screens/home/ShengJi.h"
#include "game/screens/home/ZhuangShiLayer.h"
#include "game/screens/menu/GameMenu.h"
#include "game/tutorial/GuideLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/tutorial/GuideSteps.h"

namespace {

using engine::Rect;
using engine::Vec2;
using engine::ui::Widget;

// The hand offsets go to pointAtCorner, except kDecorateHand and kEntryHand, which go to pointAt
// with a world position.
const Vec2 kChestHand(0.35f, 0.2f);
const Vec2 kTabHand(0.1f, 0.15f);
const Vec2 kDrawHand(0.2f, 0.2f);
const Vec2 kClaimHand(0.3f, 0.4f);
const Vec2 kCloseHand(0.6f, 0.45f);
const Vec2 kMenuHand(0.25f, 0.0f);
const Vec2 kRenovationHand(0.35f, 0.4f);
const Vec2 kDecorateHand(0.5f, 0.4f);
const Vec2 kEntryHand(0.1f, 0.5f);
// Added to the lit hole only; the tap target keeps the entry's own box.
const float kEntryHoleTaller = 15.0f;
const int kFirstEntryTag = 2001;
// The line right of the renovation card, which the step lights with the hand at its
// corner.
const Vec2 kRightOfRenovation(80.0f, 0.0f);
// The line under the storehouse's row of entries, clear of the first and its hand.
const Vec2 kBelowEntries(220.0f, -130.0f);
// The line over the chests' titles: the decoration chest is the step's button, the hand
// below it and the showcase of its rare decorations below that.
const Vec2 kAboveChests(-40.0f, 186.0f);
// Step 8 turns the hand by this for the close button, and step 9 must turn it back to 0.
const float kCloseRotation = 180.0f;
const float kStorehousePopIn = 0.25f;
const float kPictureLowered = 20.0f;


void logMissing(GuideManage* guide, const std::string& what)
{
    GuideSteps::logMissing(guide, "ChestGuide", what);
}

// Looked up by name among the scene's children on every call, so no pointer outlives the pop-up.
// It gives null while the chest is not open, and callers have to allow for that.
BaoXiang* chest(GuideManage* guide)
{
    RootLayer* scene = guide->getGameScene();
    auto* found = scene != nullptr ? dynamic_cast<BaoXiang*>(scene->node()->getChildByName(BaoXiang::kLayerName)) : nullptr;
    if (found == nullptr) {
        logMissing(guide, "chest pop-up");
    }
    return found;
}

// Searches from the chest's root widget. With the chest itself missing, two lines are logged, one
// for the pop-up and one for the widget.
Widget* chestWidget(GuideManage* guide, const char* name)
{
    BaoXiang* screen = chest(guide);
    Widget* found = screen != nullptr && screen->getRootWidget() != nullptr
        ? engine::ui::WidgetSeek::findByName(screen->getRootWidget(), name)
        : nullptr;
    if (found == nullptr) {
        logMissing(guide, std::string("chest widget ") + name);
    }
    return found;
}

// Hands the chest's callback a finished touch, as if the player had released the button. The
// second chest() call needs no check: a button was found, so the chest is there.
void pressOnChest(GuideManage* guide, const char* name)
{
    if (Widget* button = chestWidget(guide, name)) {
        chest(guide)->menuCallBack(button, Widget::TouchEventType::ENDED);
    }
}

ShengJi* upgrades(GuideManage* guide)
{
    return GuideSteps::screen<ShengJi>(guide, RootLayer::Screen::Upgrades, "ChestGuide", "upgrade screen");
}

// A widget of the renovation card on the upgrade screen, under its panel `part`.
Widget* renovationWidget(GuideManage* guide, const char* part, const char* name)
{
    // The search narrows from the root to the card, then to the panel, then to the name, so a
    // widget of the same name under another panel is not picked up. A null at any level falls
    // through to the single log line below.
    ShengJi* screen = upgrades(guide);
    Widget* root = screen != nullptr ? screen->getLayoutRoot() : nullptr;
    Widget* card = root != nullptr ? engine::ui::WidgetSeek::findByName(root, "Panel_zhuangxiu") : nullptr;
    Widget* scope = card != nullptr ? engine::ui::WidgetSeek::findByName(card, part) : nullptr;
    Widget* found = scope != nullptr ? engine::ui::WidgetSeek::findByName(scope, name) : nullptr;
    if (found == nullptr) {
        logMissing(guide, std::string("renovation widget ") + part + "/" + name);
    }
    return found;
}

// Lit, pointed at, and the tap on it moves on.
void tapOn(GuideManage* guide, Widget* widget, const Vec2& hand)
{
    guide->maskDark();
    guide->highlightWidget(widget);
    guide->touchOn(GuideManage::boxOf(widget));
    guide->pointAtCorner(widget, hand);
}

// Used as a pair: step 4 turns the guide layer's touch off and step 5 turns it on again.
void setGuideTouch(GuideManage* guide, bool on)
{
    if (GuideLayer* layer = guide->getGuideLayer()) {
        layer->setTouchEnabled(on);
    }
}

// Sub-steps 1 to 9. The say flag is true only at step 7, where a tap anywhere moves on; the other
// steps that speak aim at one button.
bool chestSteps(GuideManage* guide)
{
    switch (guide->getSubStep()) {
    case 1:
        GuideSteps::say(guide, false);
        tapOn(guide, guide->menuWidget("Button_cdbx01"), kChestHand);
        return true;
    case 2:
        // The press comes first because the lookup below needs the chest already on the scene.
        MenuPress::press(guide, "Button_cdbx01");
        GuideSteps::say(guide, false, kAboveChests);
        tapOn(guide, chestWidget(guide, "Button_bxc02"), kTabHand);
        if (RootLayer* scene = guide->getGameScene()) {
            scene->showZheZhao();
        }
        return true;
    case 3:
        playClickSound();
        GuideSteps::say(guide, false, Vec2(100.0f, 0.0f));
        // The panel is shown directly instead of through a press on its tab button. The draw
        // button is then aimed at, and step 9 has to allow for this panel being open.
        if (Widget* tab = chestWidget(guide, "Panel_bxc02")) {
            tab->setVisible(true);
        }
        tapOn(guide, chestWidget(guide, "Button_kaiyici"), kDrawHand);
        return true;
    case 4:
        // The player taps the draw's prize panel; the chest moves the guide on.
        guide->removeHighlight();
        playClickSound();
        guide->hideDialogue();
        guide->hideHand();
        guide->maskClear();
        pressOnChest(guide, "Button_kaiyici");
        // With its touch off, the guide layer lets the player's tap through to the prize panel.
        setGuideTouch(guide, false);
        return true;
    case 5: {
        // Undoes step 4; without it the guide layer would not take the tap armed below.
        setGuideTouch(guide, true);
        Widget* claim = chestWidget(guide, "Button_dclingqu");
        guide->pointAtCorner(claim, kClaimHand);
        guide->maskClear();
        guide->touchOn(GuideManage::boxOf(claim));
        return true;
    }
    case 6:
        guide->removeHighlight();
        playClickSound();
        guide->hideHand();
        guide->maskClear();
        pressOnChest(guide, "Button_dclingqu");
        return true;
    case 7:
        GuideSteps::say(guide, true);
        guide->maskDark();
        guide->touchAnywhere();
        return true;
    case 8:
        guide->removeHighlight();
        playClickSound();
        guide->hideDialogue();
        // Turned before tapOn places the hand on the close button.
        guide->turnHand(kCloseRotation);
        tapOn(guide, chestWidget(guide, "Button_guanbi"), kCloseHand);
        return true;
    case 9: {
        // The chest's close steps back from the decoration chest's panel first; the guide
        // leaves the chest altogether, so the upgrade screen opens on the menu, not under it.
        Widget* panel = chestWidget(guide, "Panel_bxc02");
        // Step 3 left this panel visible, so normally two presses run: the first leaves the panel,
        // the second closes the chest. If the panel is already hidden, the first is skipped, as
        // the chest would then be gone by the second press.
        if (panel != nullptr && panel->isVisible()) {
            pressOnChest(guide, "Button_guanbi");
        }
        pressOnChest(guide, "Button_guanbi");
        playClickSound();
        GuideSteps::say(guide, false);
        // Back to the upright hand before it points at the menu button.
        guide->turnHand(0.0f);
        tapOn(guide, guide->menuWidget("Button_menu_1"), kMenuHand);
        return true;
    }
    default:
        return false;
    }
}

// The storehouse is a child of the upgrade screen, not of the scene, so it can only be found while
// that screen is there.
ZhuangShiLayer* storehouse(GuideManage* guide)
{
    ShengJi* screen = upgrades(guide);
    auto* found =
        screen != nullptr ? dynamic_cast<ZhuangShiLayer*>(screen->getChildByName(ZhuangShiLayer::kName)) : nullptr;
    if (found == nullptr) {
        logMissing(guide, "decoration storehouse");
    }
    return found;
}

// The storehouse's first entry (tag 2001) in its list.
Widget* firstEntry(GuideManage* guide)
{
    // Null when the storehouse, its list or the tagged child is missing; both callers check for
    // it.
    ZhuangShiLayer* picker = storehouse(guide);
    Widget* list = picker != nullptr && picker->getLayoutRoot() != nullptr
        ? engine::ui::WidgetSeek::findByName(picker->getLayoutRoot(), "ScrollView_ckzsg01")
        : nullptr;
    auto* entry = list != nullptr ? dynamic_cast<Widget*>(list->getChildByTag(kFirstEntryTag)) : nullptr;
    if (entry == nullptr) {
        logMissing(guide, "storehouse entry 2001");
    }
    return entry;
}

// The first entry lit (the hole a little taller than it) and taking the tap, the hand
// on its check box, which the words name.
void aimAtFirstEntry(GuideManage* guide)
{
    // With no entry to aim at, a tap anywhere still moves the guide on, and step 13 copes with the
    // missing entry by skipping the equip.
    Widget* entry = firstEntry(guide);
    if (entry == nullptr) {
        guide->touchAnywhere();
        return;
    }
    const Rect target = GuideManage::boxOf(entry);
    guide->maskHole(GuideSteps::taller(target, kEntryHoleTaller));
    Widget* tick = engine::ui::WidgetSeek::findByName(entry, "CheckBox_zszb01");
    // Falls back to the entry's own position when the check box is not found.
    guide->pointAt(tick != nullptr ? tick->getWorldPosition() : entry->getWorldPosition(), kEntryHand);
    guide->touchOn(target);
}

// Sub-steps 12 to 14, reached through the default case of renovationSteps. Any other number
// returns false, which ends the chain.
bool storehouseSteps(GuideManage* guide)
{
    switch (guide->getSubStep()) {
    case 12: {
        playClickSound();
        // This is the button step 11 lit; pressing it opens the storehouse over the upgrade
        // screen.
        Widget* decorate = renovationWidget(guide, "Panel_dadj", "Button_hz01");
        if (ShengJi* screen = upgrades(guide); screen != nullptr && decorate != nullptr) {
            screen->shengjiCallBack(decorate, Widget::TouchEventType::ENDED);
        }
        GuideSteps::say(guide, false, kBelowEntries);
        guide->maskDark();
        // The storehouse pops in: its first entry is aimed at where it comes to rest.
        // Until then a tap reaches nothing (the step is armed with an empty target).
        guide->touchOn(Rect::ZERO);
        if (GuideLayer* layer = guide->getGuideLayer()) {
            layer->runAction(
                engine::Sequence::create(engine::DelayTime::create(kStorehousePopIn), engine::CallFunc::create([guide] {
                    // The guide may have moved on or ended during the delay. Without this check
                    // the late callback would replace the mask, hand and tap target of whatever
                    // step is then showing.
                    if (guide->getGuideId() == ChestGuide::kGuideId && guide->getSubStep() == 12) {
                        aimAtFirstEntry(guide);
                    }
                }),
                    nullptr));
        }
        return true;
    }
    case 13: {
        guide->hideHand();
        // The entry and its check box belong to the storehouse, so they are found and used before
        // the storehouse is removed.
        Widget* entry = firstEntry(guide);
        Widget* box = entry != nullptr ? engine::ui::WidgetSeek::findByName(entry, "CheckBox_zszb01") : nullptr;
        if (ZhuangShiLayer* picker = storehouse(guide)) {
            if (box != nullptr) {
                picker->zhuangbeiCallBack(box, Widget::TouchEventType::ENDED);
            }
            // Updated after the equip, so the upgrade screen works from the new choice.
            if (ShengJi* screen = upgrades(guide)) {
                screen->updateAllDaoJu();
            }
            // Taken off directly, with no press on a close button, and done even when no entry was
            // found. The picker is not used after this.
            picker->removeFromParent();
        }
        playClickSound();
        GuideSteps::say(guide, true);
        guide->maskDark();
        guide->touchAnywhere();
        return true;
    }
    case 14:
        playClickSound();
        guide->hideDialogue();
        // Ends the guide without closing the upgrade screen.
        guide->resetGuide();
        return true;
    default:
        return false;
    }
}

// Sub-steps 10 and 11; higher numbers go on to storehouseSteps.
bool renovationSteps(GuideManage* guide)
{
    switch (guide->getSubStep()) {
    case 10: {
        playClickSound();
        guide->removeHighlight();
        // Opens the upgrade screen, which must be there before the picture is looked up.
        MenuPress::press(guide, "Button_menu_1");
        GuideSteps::say(guide, false, kRightOfRenovation);
        Widget* picture = renovationWidget(guide, "Panel_xiaodj", "Image_301");
        Rect box = GuideManage::boxOf(picture);
        // Only the origin moves: a box starting at y 300 starts at 280 with its size unchanged.
        // The hole and the tap target share the lowered box, while the hand is placed from the
        // picture itself.
        box.origin.y -= kPictureLowered;
        guide->maskDark();
        guide->maskHole(box);
        guide->touchOn(box);
        guide->pointAtCorner(picture, kRenovationHand);
        if (RootLayer* scene = guide->getGameScene()) {
            scene->showZheZhao();
        }
        return true;
    }
    case 11: {
        playClickSound();
        GuideSteps::say(guide, false, Vec2(0.0f, -30.0f));
        Widget* picture = renovationWidget(guide, "Panel_xiaodj", "Image_301");
        // The picture lit in step 10 is pressed before the decorate button is measured, so the
        // hand and hole below are placed after the screen has reacted.
        if (ShengJi* screen = upgrades(guide); screen != nullptr && picture != nullptr) {
            screen->daojuCallBack(picture, Widget::TouchEventType::ENDED);
        }
        Widget* decorate = renovationWidget(guide, "Panel_dadj", "Button_hz01");
        if (decorate != nullptr) {
            guide->pointAt(decorate->getWorldPosition(), kDecorateHand);
        }
        const Rect box = GuideManage::centredBoxOf(decorate);
        guide->maskHole(box);
        guide->touchOn(box);
        return true;
    }
    default:
        return storehouseSteps(guide);
    }
}

} // namespace

// The builder captures the raw manager pointer and is stored in that same manager. It runs again
// for every sub-step.
void ChestGuide::registerWith(GuideManage* guide)
{
    guide->setBuilder(kGuideId, [guide] { return guide_10010(guide); });
}

bool ChestGuide::guide_10010(GuideManage* guide)
{
    // Repeated at every sub-step, as each one is a separate call.
    guide->pauseLevel(true);
    return guide->getSubStep() < 10 ? chestSteps(guide) : renovationSteps(guide);
}
