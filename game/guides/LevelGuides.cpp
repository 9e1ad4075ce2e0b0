/*
 * Builds the guides that play out inside a running level: taking orders, filling the pot, cooking,
 * drinks, props and restocking. Each builder pauses the level, then sets up dialogue, mask, hand
 * and tap target for the current sub-step, returning false for a number it does not know. A tap is
 * usually carried out by the step after it: one step lights an ingredient, the next adds it to the
 * pot and lights another. Some steps let the level run again so that cooking or serving can
 * happen, and the following step pauses it anew. The shared helpers find widgets by name and log
 * the ones that are missing.
 */
#include "game/guides/LevelGuides.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Rect.h"
#include "engine/core/StringUtils.h"
#include "engine/core/Vec2.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Widget.h"
#include "game/core/PlayerBatch.h"
#include "game/core/RootLayer.h"
#include "game/core/Sound.h"
#include "game/level/GameLayer.h"
#include "game/level/PauseLayer.h"
#include "game/player/UserData.h"
#include "game/tutorial/GuideManage.h"
#include "game/tutorial/GuideSteps.h"

namespace {

using engine::Rect;
using engine::Vec2;
using engine::ui::Widget;

// These three are hand offsets for pointAt, used with the origin of the target's box.
const Vec2 kButtonHand(0.37f, 0.35f);
const Vec2 kCookHand(0.22f, 0.35f);
const Vec2 kDrinkHand(0.25f, 0.2f);
// Moves the line aside from the lit seat in guides 1, 2 and 3; guide 5 lights the seat with the
// line in its usual place.
const Vec2 kSeatOffset(150.0f, 0.0f);
// Level 1 step 5 talks about the belt: its line goes above it, over the empty seats,
// clear of the pot and of the first guest.
const Vec2 kAboveBeltOffset(80.0f, 130.0f);
const int kRestockEffectTag = 123;
const int kRestockEffectZ = 5;
const float kRestockEffectScale = 0.7f;

// Goes through ensureGameLayer on each call and returns null after logging, so a wrong name shows
// up in the log with its guide and step.
Widget* levelWidget(GuideManage* guide, const std::string& name)
{
    GameLayer* level = guide->ensureGameLayer();
    Widget* found = level != nullptr ? level->getWidgetByName(name) : nullptr;
    if (found == nullptr) {
        engine::log("LevelGuides: guide %d step %d finds no play widget \"%s\"", guide->getGuideId(),
            guide->getSubStep(), name.c_str());
    }
    return found;
}

// Finds widgets only while the pause screen exists. The restock step therefore has to open its
// panel before calling this.
Widget* pauseWidget(GuideManage* guide, const char* name)
{
    RootLayer* scene = guide->getGameScene();
    PauseLayer* pause = scene != nullptr ? dynamic_cast<PauseLayer*>(scene->screen(RootLayer::Screen::Pause)) : nullptr;
    Widget* found = pause != nullptr ? pause->getWidgetByName(name) : nullptr;
    if (found == nullptr) {
        engine::log("LevelGuides: guide %d step %d finds no pause widget \"%s\"", guide->getGuideId(),
            guide->getSubStep(), name);
    }
    return found;
}


// dx shifts the left edge and dw is added to the whole width, so growing evenly takes dx = -8 with
// dw = 16, while -18 with 18 grows to the left only. The bottom edge stays put and dh adds height
// above it.
Rect widened(const Rect& box, float dx, float dw, float dh)
{
    return Rect(box.origin.x + dx, box.origin.y, box.size.width + dw, box.size.height + dh);
}

// The scripted guest's chair, with the dialogue clear of it.
void seatHole(GuideManage* guide)
{
    // The seat number is part of the widget name: seat 2 gives "Image_23_2_2". Without a play
    // layer seat 0 is used.
    const int seat = guide->ensureGameLayer() != nullptr ? guide->ensureGameLayer()->guideSeat : 0;
    guide->maskHole(GuideManage::boxOf(levelWidget(guide, engine::formatString("Image_23_%d_2", seat))));
    guide->hideHand();
    guide->touchAnywhere();
}

// The smallest rectangle holding both; a missing one (zero) adds nothing.
Rect enclosing(const Rect& a, const Rect& b)
{
    // A zero box means the widget was not found. Merging it as it stands would stretch the result
    // to the screen's origin. When both are zero the result is zero.
    if (a.equals(Rect::ZERO) || b.equals(Rect::ZERO)) {
        return a.equals(Rect::ZERO) ? b : a;
    }
    // For example, (10, 20) sized 30 by 40 and (30, 10) sized 50 by 20 give left 10, bottom 10,
    // right 80 and top 60, so a box at (10, 10) sized 70 by 50.
    const float left = std::min(a.getMinX(), b.getMinX());
    const float bottom = std::min(a.getMinY(), b.getMinY());
    return Rect(left, bottom, std::max(a.getMaxX(), b.getMaxX()) - left, std::max(a.getMaxY(), b.getMaxY()) - bottom);
}

// The scripted guest's order and patience bar lit, a tap anywhere moves on.
void patienceHole(GuideManage* guide)
{
    const int seat = guide->ensureGameLayer() != nullptr ? guide->ensureGameLayer()->guideSeat : 0;
    const Rect order = GuideManage::boxOf(levelWidget(guide, engine::formatString("Image_23_%d_2", seat)));
    const Rect track = GuideManage::boxOf(levelWidget(guide, engine::formatString("Image_23_%d_4", seat)));
    // Order and patience bar are joined into one box because maskHole is given a single rectangle.
    guide->maskHole(enclosing(order, track));
    guide->hideHand();
    guide->touchAnywhere();
}

// The hand is left as it was, so a caller that may still have it showing must hide it separately.
void darkTapAnywhere(GuideManage* guide)
{
    guide->maskDark();
    guide->touchAnywhere();
}

// The widget alone lit, the hand on it, a tap on it moves on.
void tapOn(GuideManage* guide, const std::string& name)
{
    // Hole, hand and tap target come from one box, so what is lit is exactly what takes the tap.
    const Rect box = GuideManage::boxOf(levelWidget(guide, name));
    guide->maskHole(box);
    guide->pointAt(box.origin, kButtonHand);
    guide->touchOn(box);
}

void addToPot(GuideManage* guide, int id)
{
    if (GameLayer* level = guide->ensureGameLayer()) {
        level->addShiCai(id);
    }
}

// Calls the play layer's own callback with a finished touch. A button that was found proves the
// layer exists, so it is used unchecked.
void press(GuideManage* guide, const char* name)
{
    Widget* button = levelWidget(guide, name);
    if (button != nullptr) {
        guide->ensureGameLayer()->buttonCallBack(button, Widget::TouchEventType::ENDED);
    }
}

// The previous tap's ingredient goes in the pot, then the next ingredient is shown.
void ingredientStep(GuideManage* guide, int previous, int next)
{
    // A previous of 0 marks the first ingredient, with nothing to add and no sound to play. In
    // guide 2 the calls (0, 2), (2, 4), (4, 8) and then cookStep with 8 put 2, 4 and 8 in the pot,
    // each one step after it was lit.
    if (previous > 0) {
        addToPot(guide, previous);
    }
    GuideSteps::say(guide, false);
    tapOn(guide, engine::formatString("Button_shicai_%d", next));
    if (previous > 0) {
        playSound("shicai", false);
    }
}

// The last ingredient goes in; the pot shows above the mask and the cook button, with
// the pot area above it, takes the tap.
// Copies of the cook button and the pot being filled above the mask.
void showPotHighlights(GuideManage* guide)
{
    guide->copyAboveMask(levelWidget(guide, "CheckBox_anniu_1"), GuideManage::kCookCopyTag);
    guide->copyAboveMask(levelWidget(guide, "Image_cbz01"), GuideManage::kPotCopyTag);
}

// The copies are found by the tags they were given in showPotHighlights, so both functions must
// use the same pair.
void hidePotHighlights(GuideManage* guide)
{
    guide->removeCopy(GuideManage::kCookCopyTag);
    guide->removeCopy(GuideManage::kPotCopyTag);
}

void cookStep(GuideManage* guide, int previous)
{
    // Goes in before the pot is copied, so the copy is made from the pot with its last ingredient.
    addToPot(guide, previous);
    GuideSteps::say(guide, false);
    guide->maskDark();
    showPotHighlights(guide);
    const Rect box = GuideManage::boxOf(levelWidget(guide, "CheckBox_anniu_1"));
    guide->pointAt(box.origin, kCookHand);
    // A button box at x 200, 100 wide and 90 high, gives a target at x 192, 116 wide and 210 high,
    // with the same bottom edge. The extra height takes in the pot area above the button.
    guide->touchOn(widened(box, -8.0f, 16.0f, 120.0f));
    playSound("shicai", false);
}

// Shared last act of the cooking guides. The copies go first, since the real button and pot take
// over from here.
void startCooking(GuideManage* guide)
{
    hidePotHighlights(guide);
    Widget* cook = levelWidget(guide, "CheckBox_anniu_1");
    if (auto* box = dynamic_cast<engine::ui::CheckBox*>(cook)) {
        // The scripted press calls only the level's callback and does not pass through the check
        // box, so its ticked state has to be set by hand beforehand.
        box->setSelectedState(true);
    }
    press(guide, "CheckBox_anniu_1");
}

// Undoes the pause that the builder set at the top of the same call, then ends the guide. It
// leaves the mask and hand to the reset.
void finish(GuideManage* guide)
{
    guide->pauseLevel(false);
    guide->hideDialogue();
    guide->resetGuide();
}

// Does nothing beyond the log line when the pause screen or the widget is missing.
void setShown(GuideManage* guide, const char* name, bool shown)
{
    if (Widget* widget = pauseWidget(guide, name)) {
        widget->setVisible(shown);
    }
}

// The restock flourish over the ingredient's slot picture; it goes when it has played.
void restockEffect(GuideManage* guide, int id)
{
    // The id follows a fixed 0 in the name, so id 8 looks for "Image_shicaizd_08".
    Widget* slot = levelWidget(guide, engine::formatString("Image_shicaizd_0%d", id));
    if (slot == nullptr || slot->getParent() == nullptr) {
        return;
    }
    editor::Armature* effect = editor::Armature::create("dqita");
    if (effect == nullptr) {
        engine::log("LevelGuides: the restock effect is missing");
        return;
    }
    // The slot's position can be copied as it is because the effect is added to the slot's own
    // parent and so shares its coordinates.
    effect->setPosition(slot->getPosition());
    effect->setTag(kRestockEffectTag);
    effect->setScale(kRestockEffectScale);
    slot->getParent()->addChild(effect, kRestockEffectZ);
    // Set before play, so the end of the movement cannot be missed. LOOP_COMPLETE counts as well,
    // so a looping movement is removed after its first pass.
    effect->getAnimation()->setMovementEventCallFunc(
        [](editor::Armature* armature, editor::MovementEventType type, const std::string&) {
            if (type == editor::MovementEventType::COMPLETE || type == editor::MovementEventType::LOOP_COMPLETE) {
                armature->removeFromParentAndCleanup(true);
            }
        });
    effect->getAnimation()->play("shicaibm");
}

// The restock panel's board where it comes to rest: the panel is still sliding in when
// the step is built.
Rect restockTarget(GuideManage* guide)
{
    Widget* board = pauseWidget(guide, "Image_19_buchong");
    Widget* panel = pauseWidget(guide, "Panel_view_19");
    Rect box = GuideManage::centredBoxOf(board);
    if (panel != nullptr && panel->getParent() != nullptr) {
        // The panel was found through this same screen, so the scene and the pause layer are known
        // to exist here.
        const PauseLayer* pause = dynamic_cast<PauseLayer*>(guide->getGameScene()->screen(RootLayer::Screen::Pause));
        // Both positions are turned into world space, where the box is measured, and their
        // difference is the distance still to slide. If the panel is now 400 below its home, a box
        // at y -300 moves to y 100.
        const Vec2 home = panel->getParent()->convertToWorldSpace(pause->getRestockHome());
        const Vec2 now = panel->getParent()->convertToWorldSpace(panel->getPosition());
        box.origin = box.origin + (home - now);
    }
    return box;
}

} // namespace

// Each guide id gets its own builder. The lambdas hold the raw manager pointer, and that manager
// also stores them.
void LevelGuides::registerWith(GuideManage* guide)
{
    guide->setBuilder(1, [guide] { return guide_1(guide); });
    guide->setBuilder(2, [guide] { return guide_2(guide); });
    guide->setBuilder(3, [guide] { return guide_3(guide); });
    guide->setBuilder(5, [guide] { return guide_5(guide); });
    guide->setBuilder(7, [guide] { return guide_7(guide); });
    guide->setBuilder(kHintGuide, [guide] { return guide_1002(guide); });
    guide->setBuilder(kRestockGuide, [guide] { return guide_1003(guide); });
    guide->setBuilder(kPropGuide, [guide] { return guide_1006(guide); });
}

// Level 1: the guest's order, two ingredients (2, then 8), cooking, and the clock.
bool LevelGuides::guide_1(GuideManage* guide)
{
    guide->pauseLevel(true);
    switch (guide->getSubStep()) {
    case 1:
        GuideSteps::say(guide, true, kSeatOffset);
        seatHole(guide);
        return true;
    case 2:
        playClickSound();
        ingredientStep(guide, 0, 2);
        return true;
    case 3:
        ingredientStep(guide, 2, 8);
        return true;
    case 4:
        cookStep(guide, 8);
        if (GameLayer* level = guide->ensureGameLayer()) {
            // Holds only while this guide runs; step 7 sets the interval back to 0.
            level->spawnInterval = kFirstPotSpawn;
        }
        return true;
    case 5:
        GuideSteps::say(guide, false, kAboveBeltOffset);
        guide->maskClear();
        guide->hideHand();
        startCooking(guide);
        // Reverses the pause made at the top of this call so that the pot can cook. Step 6 pauses
        // again when it is built.
        guide->pauseLevel(false);
        return true;
    case 6: {
        // The level's time: the clock with its digits and bar.
        GuideSteps::say(guide, true);
        const Rect clock = GuideManage::boxOf(levelWidget(guide, "Image_shijian_kuang"));
        const Rect time = GuideManage::boxOf(levelWidget(guide, "Panel_hud_shijian"));
        // The clock's box grows 18 to the left with its right edge unmoved, then is joined with
        // the time panel's box.
        guide->maskHole(enclosing(widened(clock, -18.0f, 18.0f, 0.0f), time));
        guide->touchAnywhere();
        return true;
    }
    case 7:
        // Runs before setRunning, so the reset inside it cannot undo the flag set next.
        finish(guide);
        // Left set on purpose: the play layer reads it at the second guest of level 1.
        guide->setRunning(true);
        if (GameLayer* level = guide->ensureGameLayer()) {
            level->spawnInterval = 0.0f;
        }
        return true;
    default:
        return false;
    }
}

// Three lines of talk, then a dish of ingredients 2, 4 and 8.
bool LevelGuides::guide_2(GuideManage* guide)
{
    guide->pauseLevel(true);
    switch (guide->getSubStep()) {
    case 1:
        GuideSteps::say(guide, true, kSeatOffset);
        seatHole(guide);
        return true;
    case 2:
        GuideSteps::say(guide, true);
        darkTapAnywhere(guide);
        return true;
    case 3:
        GuideSteps::say(guide, true);
        darkTapAnywhere(guide);
        return true;
    case 4:
        ingredientStep(guide, 0, 2);
        return true;
    case 5:
        ingredientStep(guide, 2, 4);
        return true;
    case 6:
        ingredientStep(guide, 4, 8);
        return true;
    case 7:
        cookStep(guide, 8);
        return true;
    case 8:
        guide->hideHand();
        startCooking(guide);
        // Recorded on the player before the guide is reset. The number is not a guide id: guides
        // 2, 3 and 5 set 5, 8 and 14.
        UserData::getInstance()->setYinDaoNum(5);
        finish(guide);
        return true;
    default:
        return false;
    }
}

// Has two halves: a drink is served in steps 4 and 5, then a dish of ingredients 2, 3 and 11 is
// cooked in steps 8 to 12.
bool LevelGuides::guide_3(GuideManage* guide)
{
    guide->pauseLevel(true);
    switch (guide->getSubStep()) {
    case 1:
        // The arrival that started it ages the guest and moves on.
        return true;
    case 2:
        GuideSteps::say(guide, true, kSeatOffset);
        seatHole(guide);
        return true;
    case 3:
        // The bar it talks about is red: the arrival aged the guest past the low mark.
        GuideSteps::say(guide, true);
        patienceHole(guide);
        return true;
    case 4: {
        GuideSteps::say(guide, false);
        const Rect drinks = GuideManage::boxOf(levelWidget(guide, "Image_113"));
        // The hole is 15 higher than the drinks picture, while the tap target stays the picture's
        // own box.
        guide->maskHole(widened(drinks, 0.0f, 0.0f, 15.0f));
        guide->pointAt(drinks.origin, kDrinkHand);
        guide->touchOn(drinks);
        return true;
    }
    case 5:
        guide->hideDialogue();
        guide->maskClear();
        guide->hideHand();
        playClickSound();
        // The player taps the picture Image_113, but the press goes to the button Button_anniu_7.
        press(guide, "Button_anniu_7");
        // The level runs again so the drink can take effect; step 6 pauses it once more.
        guide->pauseLevel(false);
        return true;
    case 6:
        playClickSound();
        GuideSteps::say(guide, true);
        darkTapAnywhere(guide);
        return true;
    case 7:
        playClickSound();
        GuideSteps::say(guide, true);
        darkTapAnywhere(guide);
        return true;
    case 8:
        ingredientStep(guide, 0, 2);
        return true;
    case 9:
        ingredientStep(guide, 2, 3);
        return true;
    case 10:
        ingredientStep(guide, 3, 11);
        return true;
    case 11:
        cookStep(guide, 11);
        return true;
    case 12:
        guide->hideHand();
        startCooking(guide);
        UserData::getInstance()->setYinDaoNum(8);
        finish(guide);
        return true;
    default:
        return false;
    }
}

// Talk only, with no pot or prop to use.
bool LevelGuides::guide_5(GuideManage* guide)
{
    guide->pauseLevel(true);
    switch (guide->getSubStep()) {
    case 1:
        GuideSteps::say(guide, true);
        seatHole(guide);
        return true;
    case 2:
        GuideSteps::say(guide, true);
        darkTapAnywhere(guide);
        return true;
    case 3:
        GuideSteps::say(guide, true);
        darkTapAnywhere(guide);
        return true;
    case 4:
        UserData::getInstance()->setYinDaoNum(14);
        finish(guide);
        return true;
    default:
        return false;
    }
}

bool LevelGuides::guide_7(GuideManage* guide)
{
    guide->pauseLevel(true);
    switch (guide->getSubStep()) {
    case 1:
        GuideSteps::say(guide, true);
        darkTapAnywhere(guide);
        // darkTapAnywhere leaves the hand alone, and no earlier step of this guide has hidden it.
        guide->hideHand();
        return true;
    case 2:
        GuideSteps::say(guide, false);
        tapOn(guide, "Button_daoju01");
        return true;
    case 3:
        // The prop is given and used for the player; the guide waits while it works.
        guide->hideDialogue();
        guide->maskClear();
        guide->hideHand();
        // No tap is armed in this step; the timer is what carries the guide on to step 4.
        guide->startStepTimer(kPropWait);
        // One prop is added before the press, so the player has one to use and does not spend
        // their own. The first argument matches the button: 1 for Button_daoju01, as 4 goes with
        // Button_daoju04 in guide_1006.
        UserData::getInstance()->addDaoju(1, 1);
        press(guide, "Button_daoju01");
        return true;
    case 4:
        GuideSteps::say(guide, true);
        darkTapAnywhere(guide);
        return true;
    case 5:
        // Switched off before the level resumes, so later play does not keep collecting instantly.
        if (GameLayer* level = guide->ensureGameLayer()) {
            level->instantCollect = false;
        }
        finish(guide);
        return true;
    default:
        return false;
    }
}

bool LevelGuides::guide_1002(GuideManage* guide)
{
    guide->pauseLevel(true);
    switch (guide->getSubStep()) {
    case 1:
        // The dialogue's two buttons, above the mask, are all the player can press.
        GuideSteps::say(guide, false);
        guide->maskDark();
        guide->hideHand();
        return true;
    case 2:
        playClickSound();
        finish(guide);
        return true;
    default:
        return false;
    }
}

// The ingredient is not fixed: its id is read from the manager at each step, so it must stay the
// same from the first step to the last.
bool LevelGuides::guide_1003(GuideManage* guide)
{
    guide->pauseLevel(true);
    const int id = guide->getShiCaiId();
    switch (guide->getSubStep()) {
    case 1:
        GuideSteps::say(guide, false);
        tapOn(guide, engine::formatString("Button_shicai_%d", id));
        return true;
    case 2: {
        guide->hideDialogue();
        playClickSound();
        // The panel opens under the guide layer, which takes the tap for it.
        if (RootLayer* scene = guide->getGameScene()) {
            // Must come before the setShown calls, which look for their buttons on the pause
            // screen.
            scene->showBuchong(id);
        }
        // Only the free button is left showing, so the panel offers a single choice. Step 3
        // reverses all three so the panel is back to normal the next time it opens.
        setShown(guide, "Button_19_quding", false);
        setShown(guide, "Button_19_fianfei", true);
        setShown(guide, "Button_19_guanbi", false);
        guide->maskClear();
        const Rect target = restockTarget(guide);
        // Points at the middle: a target at (100, 200) sized 300 by 100 puts the hand at (250,
        // 250).
        guide->pointAt(target.origin + Vec2(target.size.width / 2.0f, target.size.height / 2.0f), Vec2(0.5f, 0.5f));
        guide->touchOn(target);
        return true;
    }
    case 3: {
        playClickSound();
        guide->hideHand();
        setShown(guide, "Button_19_guanbi", true);
        setShown(guide, "Button_19_quding", true);
        setShown(guide, "Button_19_fianfei", false);
        UserData* player = UserData::getInstance();
        // A restock the store drops shows no effect; the counts show what the store holds.
        const bool stored = PlayerBatch::run("the guide's restock", [player, id] {
            // Diamonds and units are granted in one batch with a single result, and the effect
            // below depends on it.
            player->addZuanshi(kRestockDiamonds);
            player->addShicai(id, kRestockUnits);
        });
        if (GameLayer* level = guide->ensureGameLayer()) {
            level->updateShiCai(id);
        }
        if (stored) {
            restockEffect(guide, id);
        }
        RootLayer* scene = guide->getGameScene();
        if (PauseLayer* pause = scene != nullptr ? dynamic_cast<PauseLayer*>(scene->screen(RootLayer::Screen::Pause)) : nullptr) {
            // The screen is hidden, not removed.
            pause->setVisible(false);
        }
        // The dialogue was already hidden in step 2, so only the pause and the guide itself are
        // left to end.
        guide->pauseLevel(false);
        guide->resetGuide();
        return true;
    }
    default:
        return false;
    }
}

bool LevelGuides::guide_1006(GuideManage* guide)
{
    guide->pauseLevel(true);
    switch (guide->getSubStep()) {
    case 1:
        GuideSteps::say(guide, true);
        guide->maskHole(GuideManage::boxOf(levelWidget(guide, "Image_diban")));
        guide->hideHand();
        guide->touchAnywhere();
        return true;
    case 2:
        GuideSteps::say(guide, false);
        tapOn(guide, "Button_daoju04");
        return true;
    case 3:
        // Given first, so the press below has a prop to use.
        UserData::getInstance()->addDaoju(4, 1);
        press(guide, "Button_daoju04");
        // Unlike guide 7, there is no timed wait: the line appears along with the press, with the
        // mask cleared so the level can be seen.
        GuideSteps::say(guide, true);
        guide->maskClear();
        guide->hideHand();
        guide->touchAnywhere();
        return true;
    case 4:
        finish(guide);
        return true;
    default:
        return false;
    }
}
