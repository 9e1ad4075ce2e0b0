// The player's side of the play layer: the level's buttons, the tray of the next pot,
// the ingredient buttons with their stock, and the recipe hint.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/editor-data/Armature.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/level/GameLayer.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/tutorial/GuideManage.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/Sound.h"
#include "game/net/TongjiFunctions.h"
#include "game/player/UserData.h"

namespace {

using engine::formatString;
using engine::ui::Widget;

// Control tags share one number range with the ingredient ids. buttonCallBack takes a tag up to
// kShiCaiIds for an ingredient, so the tags of the control buttons must stay above that limit.
const int kPauseTag = 38;
const int kQualityTag = 100;
const int kCookTag = 301;
const int kBinTag = 302;
const int kRecipeTag = 304;
// The drinks are handled as one range, 305 to 307, which matches Button_anniu_5 to Button_anniu_7
// in initButtons.
const int kFirstDrinkTag = 305;
const int kLastDrinkTag = 307;
const int kRepeatTag = 308;
const int kFirstPropTag = 401;
const int kLastPropTag = 404;
const char* const kCookButton = "CheckBox_anniu_1";
// The two restock guides, each once in the player's lifetime.
const char* const kFirstShortKey = "shicaibuzu_first";
const char* const kSecondShortKey = "shicaibuzu_two";
const int kFirstShortGuide = 1003;
const int kSecondShortGuide = 1006;

// These two ids follow rules of their own: the tray takes one of them at a time, initButtons hides
// their stock label, and they get no guide at two units left.
bool isSoupBase(int id)
{
    return id == 1 || id == 2;
}

// Returns a copy, empty when the key has no entry. Callers may pass c_str() of the result straight
// into a call, as the temporary lives until that call returns.
std::string word(const char* key)
{
    const engine::__String* text = SXmlManage::getInstance()->getString("xml/words.xml", key, "name");
    return text != nullptr ? text->getString() : std::string();
}

// Stock picture of an ingredient button: 1 plenty, 2 running low, 3 the last one or none.
int stockState(int stock)
{
    // Stock 6 gives 1, stocks 5 and 2 give 2, stocks 1 and 0 give 3. The number becomes part of
    // the picture's file name in updateShiCai.
    if (stock >= 6) {
        return 1;
    }
    return stock >= 2 ? 2 : 3;
}

// Starts a restock guide the first time the stock falls that low.
void guideOnce(const char* key, int guide, int id)
{
    if (GameTools::getIntForKey(key, 0) != 0) {
        return;
    }
    // The mark is stored before the guide starts, so a repeated call already stops at the test
    // above.
    GameTools::setIntForKey(key, 1);
    GuideManage::getInstance()->setShiCaiId(id);
    GuideManage::getInstance()->startNormalGuide(guide);
}

void openRestock(int id)
{
    if (RootLayer* root = RootLayer::get()) {
        root->showBuchong(id);
    } else {
        engine::log("GameLayer: ingredient %d is out of stock and no restock panel can open", id);
    }
}

// False when the ingredient is out of stock: its restock panel opens. Stock running low
// starts a restock guide the first time (the second-to-last unit only for the sides).
bool stockAllows(int id, int stock)
{
    if (stock <= 0) {
        openRestock(id);
        return false;
    }
    // A side at 2 units starts guide 1006, and an ingredient at 1 unit starts guide 1003. Both
    // cases still return true, so the tap goes through.
    if (stock == 2 && !isSoupBase(id)) {
        guideOnce(kSecondShortKey, kSecondShortGuide, id);
    } else if (stock == 1) {
        guideOnce(kFirstShortKey, kFirstShortGuide, id);
    }
    return true;
}

} // namespace

// Ingredient buttons and seats are first hidden as a whole and then shown where the level or the
// player has them, so the result does not depend on how the layout left them.
void GameLayer::initButtons()
{
    setPicture("Image_dayang", "daojushengji/dayang.jpg");
    setShown("Image_dayang", false);
    setShown("Image_tsgk", false);
    refresh();
    // The tag set here is what dispatchButton uses to choose the action, so a button bound with a
    // wrong tag does another button's work.
    const auto bind = [this](Widget* button, int tag) {
        button->setTag(tag);
        button->addTouchEventListener(this, engine::ui::touchEventSelector(&GameLayer::buttonCallBack));
    };
    if (Widget* pause = seek("Button_pause")) {
        bind(pause, kPauseTag);
    }
    const SXml* ingredients = SXmlManage::getInstance()->getXml(caipuData::kIngredientTable);
    for (int id = 1; id <= kShiCaiIds; ++id) {
        setShown(formatString("Image_shicaizd_0%d", id), false);
        const std::string button = formatString("Button_shicai_%d", id);
        const char* picture = ingredients != nullptr ? ingredients->getCString(id, "imageyou", "") : "";
        // Buttons start on picture 1; updateShiCai swaps the digit when the stock state changes.
        setButtonPicture(button, formatString("daojushengji/dm/%s_01.png", picture));
        if (Widget* widget = seek(button)) {
            bind(widget, id);
            widget->setVisible(false);
        }
        const std::string count = formatString("AtlasLabel_220_%d", id);
        if (isSoupBase(id)) {
            setShown(count, false);
        } else {
            setText(count, std::to_string(stockOf(id)));
        }
    }
    // Ingredients outside levelShiCai are bound above like the others, but their buttons stay
    // hidden and so cannot be tapped.
    for (const int id : levelShiCai) {
        setShown(formatString("Button_shicai_%d", id), true);
    }
    for (int seat = 0; seat < kSeats; ++seat) {
        setShown(formatString("Image_23_%d", seat), false);
        setShown(formatString("Image_23_%d_1", seat), false);
        setShown(formatString("Image_23_%d_2", seat), false);
    }
    // The boxes get the tags 101 and 102, and box 1 starts as the selected one.
    for (int box = 1; box <= 2; ++box) {
        if (auto* quality = dynamic_cast<engine::ui::CheckBox*>(seek(formatString("CheckBox_zhiliang_%d", box)))) {
            bind(quality, kQualityTag + box);
            quality->setSelectedState(box == 1);
        }
    }
    for (int prop = 1; prop <= kPropButtons; ++prop) {
        Widget* button = seek(formatString("Button_daoju0%d", prop));
        if (button == nullptr) {
            continue;
        }
        // dispatchButton takes the 400 off again: prop 3 is bound as 403 and reaches pressDaoju as
        // 3.
        bind(button, 400 + prop);
        Widget* holder = engine::ui::WidgetSeek::findByName(button, "Image_djs01");
        auto* count =
            dynamic_cast<engine::LabelProtocol*>(engine::ui::WidgetSeek::findByName(holder, "AtlasLabel_djs02"));
        if (count != nullptr) {
            count->setString(std::to_string(UserData::getInstance()->getDaoju(prop)));
        } else {
            engine::log("GameLayer: %s has no prop count", button->getName().c_str());
        }
        if (Widget* bubble = engine::ui::WidgetSeek::findByName(button, "Image_82")) {
            bubble->setVisible(false);
        }
    }
    // The cap keeps the player's seat count within the kSeats chairs that the loop above has
    // hidden.
    const int seats = std::min(UserData::getInstance()->getZuoweiShu(), kSeats);
    for (int seat = 0; seat < seats; ++seat) {
        setShown(formatString("Image_23_%d", seat), true);
    }
    if (Widget* cook = seek(kCookButton)) {
        bind(cook, kCookTag);
    }
    // Adding 300 gives the tags declared at the top: 2 becomes 302 for the bin, 4 becomes 304 for
    // the recipe, 5 to 7 the drinks and 8 becomes 308 for the repeat.
    for (const int n : {2, 4, 5, 6, 7, 8}) {
        if (Widget* button = seek(formatString("Button_anniu_%d", n))) {
            bind(button, 300 + n);
        }
    }
}

// Any phase of a touch resets the idle counters, even a press that ends outside the button, but an
// action follows only on ENDED.
void GameLayer::buttonCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    idleTime = 0.0f;
    idleTicks = 0;
    if (type != engine::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    auto* button = dynamic_cast<Widget*>(sender);
    if (button == nullptr) {
        engine::log("GameLayer: a button event came without its button; ignored");
        return;
    }
    const int tag = button->getTag();
    if (tag > kShiCaiIds) {
        if (hintStep >= 1) {
            cancelHint();
        }
        if (tag != kCookTag) {
            playClickSound();
        }
    } else {
        playSound("shicai", false);
        // The hint judges the tap before the tray does, so it moves on even when addShiCai then
        // refuses the ingredient.
        followHint(tag);
    }
    dispatchButton(tag, button);
}

void GameLayer::dispatchButton(int tag, engine::ui::Widget* button)
{
    RootLayer* root = RootLayer::get();
    // Soup bases go straight to addShiCai, which checks their stock itself; sides are checked in
    // pressShiCai. Either way the stock is checked once per tap.
    if (tag == 1 || tag == 2) {
        addShiCai(tag);
    } else if (tag >= 3 && tag <= kShiCaiIds) {
        pressShiCai(tag);
    } else if (tag == kPauseTag) {
        setIsPause(true);
        setTouchEnabled(false);
        if (root != nullptr) {
            root->showPauseLayer(1);
        }
    } else if (tag == kCookTag) {
        cookSelection();
    } else if (tag == kBinTag) {
        tongjiEvent("shengjicishu", word("tongjilajixiangcishu").c_str());
        clearShiCai();
    } else if (tag == kRecipeTag) {
        setIsPause(true);
        if (root != nullptr) {
            root->showShiPu(1);
        }
        tongjiEvent("shengjicishu", word("tongjishishenbaodiandakaicishu").c_str());
    } else if (tag >= kFirstDrinkTag && tag <= kLastDrinkTag) {
        pressYinliao(button);
    } else if (tag == kRepeatTag) {
        cookLastPot();
    } else if (tag >= kFirstPropTag && tag <= kLastPropTag) {
        pressDaoju(tag - 400, button);
    }
    // The quality boxes toggle their own pictures; other tags do nothing.
}

// Sides need this check because addShiCai tests the stock of soup bases only. A side passed
// directly to addShiCai would reach the tray with none in stock.
void GameLayer::pressShiCai(int id)
{
    if (stockAllows(id, stockOf(id))) {
        addShiCai(id);
    }
}

// Stores pinzhi + id as the tray entry and takes nothing from the stock. entry % kPinzhi gives the
// id back as long as pinzhi is a multiple of kPinzhi and the id is smaller than kPinzhi.
void GameLayer::addShiCai(int id)
{
    if (id < 1 || id > kShiCaiIds) {
        engine::log("GameLayer: no ingredient %d to put on the tray", id);
        return;
    }
    showTray(0);
    // Compares ids without their quality, so the same ingredient in another quality still counts
    // as a duplicate.
    const auto holds = [this](auto matches) {
        return std::any_of(selectedShiCai.begin(), selectedShiCai.end(),
            [&matches](int entry) { return matches(entry % kPinzhi); });
    };
    if (!isSoupBase(id)) {
        const auto sides = std::count_if(selectedShiCai.begin(), selectedShiCai.end(),
            [](int entry) { return !isSoupBase(entry % kPinzhi); });
        // A duplicate, or a side beyond kTraySides, leaves the selection as it was; the showTray
        // at the end then draws the old entries again.
        if (holds([id](int held) { return held == id; }) || sides >= kTraySides) {
            showPotPrompt("shicaiguoduo");
        } else {
            selectedShiCai.push_back(pinzhi + id);
        }
    } else {
        if (!stockAllows(id, stockOf(id))) {
            // The tray stays hidden until the next tap redraws it.
            return;
        }
        // One soup base of either kind takes the place: with 1 on the tray, both 1 and 2 are
        // refused.
        if (holds(isSoupBase)) {
            showPotPrompt("shicaiguoduo");
        } else {
            selectedShiCai.push_back(pinzhi + id);
        }
    }
    showTray(selectedShiCai.size());
}

// The argument limits how many slots are drawn, so 0 hides the whole tray without touching the
// selection. With three entries selected and passed, slots 1 to 3 show and later ones are hidden.
void GameLayer::showTray(size_t entries)
{
    Widget* tray = seek("Image_cbz01");
    for (size_t k = 0; k < static_cast<size_t>(kTraySlots) && tray != nullptr; ++k) {
        const std::string slot = formatString("Image_cbzs0%d", static_cast<int>(k + 1));
        Widget* picture = engine::ui::WidgetSeek::findByName(tray, slot);
        if (picture == nullptr) {
            continue;
        }
        const bool shown = k < entries && k < selectedShiCai.size();
        picture->setVisible(shown);
        if (shown) {
            setPicture(slot, formatString("shouji/sj0%d.png", selectedShiCai[k] % kPinzhi));
        }
    }
}

void GameLayer::updateShiCai(int id)
{
    if (id < 1 || id > kShiCaiIds) {
        engine::log("GameLayer: no ingredient %d to refresh", id);
        return;
    }
    const int stock = stockOf(id);
    setText(formatString("AtlasLabel_220_%d", id), std::to_string(stock));
    const int state = stockState(stock);
    // shiCaiState holds the state drawn last, which saves setting the same picture again. From 7
    // to 6 units the state stays 1; from 6 to 5 it becomes 2 and the _02 picture is set.
    if (state == shiCaiState[static_cast<size_t>(id)]) {
        return;
    }
    shiCaiState[static_cast<size_t>(id)] = state;
    const SXml* ingredients = SXmlManage::getInstance()->getXml(caipuData::kIngredientTable);
    const char* picture = ingredients != nullptr ? ingredients->getCString(id, "imageyou", "") : "";
    setButtonPicture(formatString("Button_shicai_%d", id), formatString("daojushengji/dm/%s_0%d.png", picture, state));
}

void GameLayer::clearHuoguo()
{
    if (Widget* cooker = seek("Image_dcl")) {
        for (int tag = 1; tag <= kShiCaiIds; ++tag) {
            // Several pictures can carry the same tag and getChildByTag returns one at a time, so
            // this repeats until none is left. Children of the cooker with other tags stay.
            while (engine::Node* picture = cooker->getChildByTag(tag)) {
                picture->removeFromParentAndCleanup(true);
            }
        }
    }
    potShiCai.clear();
}

// Nothing goes back into the stock, because addShiCai took nothing out.
void GameLayer::clearShiCai()
{
    showTray(0);
    selectedShiCai.clear();
}

// Lifts the touch lock that cookSelection and cookLastPot put on the cook button and clears its
// tick. The float argument is ignored.
void GameLayer::resetZhizuoButton(float)
{
    if (auto* cook = dynamic_cast<engine::ui::CheckBox*>(seek(kCookButton))) {
        cook->setSelectedState(false);
        cook->setTouchEnabled(true);
    }
}

void GameLayer::setShiCaiTouch(bool enabled)
{
    for (const int id : levelShiCai) {
        if (Widget* button = seek(formatString("Button_shicai_%d", id))) {
            button->setTouchEnabled(enabled);
        }
    }
}

void GameLayer::cookSelection()
{
    // An empty tray and a pot that is still cooking share one prompt; cookLastPot refuses its own
    // such cases silently.
    if (selectedShiCai.empty() || cooking == 1) {
        showPotPrompt("meiyoushicai");
        return;
    }
    // A failed fill leaves the selection on the tray and the cook button touchable, so the player
    // can try again after restocking.
    if (!fillPot(selectedShiCai)) {
        return;
    }
    if (Widget* cook = seek(kCookButton)) {
        cook->setTouchEnabled(false);
    }
    cookPot();
    clearShiCai();
}

// Works from lastPotShiCai and leaves the tray alone, so a selection in progress survives a
// repeat.
void GameLayer::cookLastPot()
{
    if (lastPotShiCai.empty() || cooking == 1) {
        return;
    }
    // A copy: cooking replaces the last pot.
    const std::vector<int> entries = lastPotShiCai;
    if (!fillPot(entries)) {
        return;
    }
    if (Widget* cook = seek(kCookButton)) {
        cook->setTouchEnabled(false);
    }
    cookPot();
}

// Starts from an empty pot and checks each entry just before it goes in. With entries 1, 5 and 7
// and none of 7 left, 1 and 5 go in, the restock panel opens for 7, the pot is cleared and the
// result is false. Callers must not cook then.
bool GameLayer::fillPot(const std::vector<int>& entries)
{
    clearHuoguo();
    for (const int entry : entries) {
        const int id = entry % kPinzhi;
        if (stockOf(id) <= 0) {
            // What went in before stays used up.
            openRestock(id);
            clearHuoguo();
            return false;
        }
        putInPot(id);
    }
    return true;
}

// hintStep is the place, counted from 1, of the ingredient expected next, and 0 while no hint
// runs. With the hint 1, 5, 7 at step 1, a tap on 1 raises the step to 2 and points at
// hintShiCai[1], which is 5. A tap on another ingredient ends the hint.
void GameLayer::followHint(int id)
{
    if (hintStep < 1) {
        return;
    }
    const auto step = static_cast<size_t>(hintStep);
    if (step > hintShiCai.size() || hintShiCai[step - 1] != id) {
        cancelHint();
        return;
    }
    hintStep += 1;
    // After the last ingredient the step is one past the list, so a further ingredient tap ends
    // the hint through the size test above.
    if (step + 1 > hintShiCai.size()) {
        pointHintAt(kCookButton);
    } else {
        pointHintAt(formatString("Button_shicai_%d", hintShiCai[step]));
    }
}

void GameLayer::cancelHint()
{
    idleTicks = 0;
    hideHint();
}

// Step, pointer and list are reset together; a step left above 0 would make the next ingredient
// tap count as part of a hint.
void GameLayer::hideHint()
{
    hintStep = 0;
    if (hintPointer != nullptr) {
        hintPointer->setVisible(false);
    }
    hintShiCai.clear();
}

void GameLayer::pointHintAt(const std::string& name)
{
    const Widget* target = seek(name);
    if (target == nullptr || hintPointer == nullptr) {
        return;
    }
    // The fingertip on the middle of the button, the hand below and right of it.
    const engine::Size& size = target->getContentSize();
    hintPointer->setAnchorPoint(engine::Vec2(kHintFingertipX, kHintFingertipY));
    // The anchor is a fraction of the hand picture, so its fingertip lands on this point. The
    // point is in world coordinates, which fits as long as the pointer's parent shares the world's
    // origin and scale.
    hintPointer->setPosition(target->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f)));
}

void GameLayer::showPotPrompt(const char* key)
{
    RootLayer* root = RootLayer::get();
    if (root == nullptr) {
        engine::log("GameLayer: no root layer to show the prompt %s", key);
        return;
    }
    // The local string keeps the characters alive while showPrompt reads them.
    const std::string text = word(key);
    root->showPrompt(this, engine::Vec2(visibleSize.width / 2.0f, visibleSize.height / 2.0f), text.c_str(), 0,
        RootLayer::kPromptSeconds);
}

// The list is indexed by id. An id outside it counts as stock 0, which callers treat as sold out,
// so they need no range check of their own.
int GameLayer::stockOf(int id) const
{
    const std::vector<cailiaoData>& stock = UserData::getInstance()->getCailiaoList();
    return id >= 0 && static_cast<size_t>(id) < stock.size() ? stock[static_cast<size_t>(id)].num : 0;
}
