// The pause menu's way into a level: the chapter page of the level map (panel 18), the
// level start (panel 14), the missing food materials (panel 4) and the VIP offer of the
// multi-run sweep (panel 11).
//
// A level start pays its stamina once, at the start itself: a chapter icon only checks
// that the player could pay.
#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/widgets/ScrollView.h"
#include "game/core/PlayerBatch.h"
#include "game/level/GameLayer.h"
#include "game/core/HiddenWhileOpen.h"
#include "game/core/RootLayer.h"
#include "game/data/LevelManage.h"
#include "game/level/PauseLayer.h"
#include "game/core/Sound.h"
#include "game/net/TongjiFunctions.h"
#include "game/player/UserData.h"

namespace {

using engine::formatString;
using engine::ui::Widget;

// Takes the player from the chapter page into a running level. setGuanKaLayer resets the ten cells
// and fills them from the chapter's records; a tapped icon goes through guanKaCallBack and a short
// press animation to enterChosenLevel, which sets the play layer up and opens panel 14. pressStart
// then checks stamina, the level's record and the materials, and goes either to startGuanKa or to
// the missing-materials panel, which has its own start button. The current level is shared through
// UserData's dangqianGuanka. guanKaIndex changes meaning on the way: a position on the page at the
// tap, a level id once setGuanKaInfo has run.
const char* const kLevelMusic = "beijing.mp3";
const char* const kUnlockEffect = "armature_kaiqitexiao";
const int kStarImages = 9;
// Tied to the size of the reward arrays, which hold one entry per run.
const int kMaxSweeps = PauseLayer::kMaxSaodang;
const float kPressSeconds = 0.1f;
const float kPressScale = 0.85f;

// A looping movement reports the end of a round instead of a final end, so both events count and
// the effect goes after one round either way.
bool isEnd(editor::MovementEventType type)
{
    return type == editor::MovementEventType::COMPLETE || type == editor::MovementEventType::LOOP_COMPLETE;
}

// The direct child of that name; null when there is none.
Widget* childNamed(engine::Node* parent, const std::string& name)
{
    // Not a deep search, because names repeat in the layout: the chapter cells share their icon
    // and star names, and "Image_sck02" is both a template in the grid and a picture inside a
    // card.
    return parent != nullptr ? dynamic_cast<Widget*>(parent->getChildByName(name)) : nullptr;
}

std::string staminaText(int tili)
{
    // A stamina of 12 gives "12:30"; the part after the colon is fixed.
    return formatString("%d:30", tili);
}

} // namespace

std::array<bool, 9> PauseLayer::cellStars(int stars, bool highest)
{
    // Images 1 to 3 are earned stars, 4 to 6 empty ones, 7 to 9 locks, in three places.
    std::array<bool, 9> shown{};
    // Two stars show indexes 0, 1 and 5: two earned stars, and an empty one in the third place.
    // Three or more fill all three places. Exactly three images show in every case.
    if (stars >= 1) {
        for (int place = 0; place < 3; ++place) {
            shown[static_cast<size_t>(place < stars ? place : place + 3)] = true;
        }
    } else {
        // The highest unlocked level is open: empty stars, never locks.
        const int first = highest ? 3 : 6;
        for (int place = 0; place < 3; ++place) {
            shown[static_cast<size_t>(first + place)] = true;
        }
    }
    return shown;
}

// Keeps the order of the ids and any repeats. The threshold itself still counts as too few: at 3,
// a stock of 3 is missing and a stock of 4 is enough.
std::vector<int> PauseLayer::missingShiCai(
    const std::vector<int>& shiCai, const std::vector<cailiaoData>& stock, int threshold)
{
    std::vector<int> missing;
    for (const int id : shiCai) {
        if (id == 1 || id == 2) {
            continue; // the soup bases never run out
        }
        // The id is the index into the stock. An id outside the list counts as none held instead
        // of reading past the end.
        const int have = id >= 0 && static_cast<size_t>(id) < stock.size() ? stock[static_cast<size_t>(id)].num : 0;
        if (have <= threshold) {
            missing.push_back(id);
        }
    }
    return missing;
}

// Works in two passes: first all ten cells go back to a blank, locked state, then the chapter's
// levels are filled in. Without the first pass, cells would keep stars and icons of the chapter
// shown before. It neither shows the layer nor switches to panel 18.
void PauseLayer::setGuanKaLayer(int chapter)
{
    UserData* player = UserData::getInstance();
    setText(seek("AtlasLabel_18_tili"), staminaText(player->getTili()));
    std::vector<Widget*> cells;
    for (int u = 1; u <= kChapterCells; ++u) {
        Widget* cell = seek(formatString("Panel_18_%d", u));
        // Null is stored too, so that the position in the vector keeps matching the position in
        // guanKaList.
        cells.push_back(cell);
        if (cell == nullptr) {
            continue;
        }
        // A chapter with fewer than ten levels leaves the remaining cells hidden, since the second
        // pass does not reach them.
        cell->setVisible(false);
        for (int icon = 1; icon <= 2; ++icon) {
            Widget* image = childNamed(cell, formatString("Image_18_tubiao_%d", icon));
            setPicture(image, formatString("guanka_icon/guanka%d_%d.png", chapter, icon));
            if (image != nullptr) {
                // Touch stays off until fillChapterCell finds the level playable, so a locked icon
                // cannot start anything.
                image->setTouchEnabled(false);
                image->setVisible(false);
            }
        }
        for (int star = 1; star <= kStarImages; ++star) {
            setShown(childNamed(cell, formatString("Image_18_xing_%d", star)), false);
        }
        setShown(childNamed(cell, "Image_tl02"), true);
        setShown(childNamed(cell, "Image_tl01"), false);
    }
    LevelManage::getInstance()->getZhangjieGuanka(chapter, guanKaList);
    if (guanKaList.size() > static_cast<size_t>(kChapterCells)) {
        engine::log("PauseLayer: chapter %d has %zu levels; the page shows the first %d", chapter, guanKaList.size(),
            kChapterCells);
        // The cut keeps the index k within the ten cells below, and the icon tags within the list.
        guanKaList.resize(kChapterCells);
    }
    const int count = static_cast<int>(guanKaList.size());
    // The chapter's first level (chapter 0 starts at level 1).
    player->setDangqianGuanka(count > 0 ? guanKaList.front().guanka_id : chapter * 10);
    if (auto* scroll = dynamic_cast<engine::ui::ScrollView*>(seek("ScrollView_guanka"))) {
        scroll->setInnerContainerSize(engine::Size(static_cast<float>(count), 200.0f));
    }
    const int highest = player->getGuankaTh();
    for (int k = 0; k < count; ++k) {
        fillChapterCell(cells[static_cast<size_t>(k)], chapter, k, count, highest);
    }
}

// Expects the blank state left by setGuanKaLayer. It shows the cell, its stars and its lock or
// icon, and for the highest level also scrolls to it and may play the unlock effect.
void PauseLayer::fillChapterCell(Widget* cell, int chapter, int k, int count, int highest)
{
    if (cell == nullptr) {
        return;
    }
    const int u = k + 1;
    const int level = guanKaList[static_cast<size_t>(k)].guanka_id;
    cell->setVisible(true);
    setText(childNamed(cell, "AtlasLabel_18_guan"), formatString("%d<%d", chapter, u));
    const int stars = UserData::getInstance()->getGuankaXing(level);
    const bool isHighest = level == highest;
    // A level is open when it has been won with at least one star or is the highest one reached;
    // the latter usually has no stars yet.
    const bool playable = stars > 0 || isHighest;
    const std::array<bool, 9> shown = cellStars(stars, isHighest);
    for (int star = 1; star <= kStarImages; ++star) {
        // The images are numbered from 1, the array from 0.
        setShown(childNamed(cell, formatString("Image_18_xing_%d", star)), shown[static_cast<size_t>(star - 1)]);
    }
    setShown(childNamed(cell, "Image_tl02"), !playable);
    setShown(childNamed(cell, "Image_tl01"), playable);
    setShown(childNamed(cell, "Image_18_tubiao_2"), !playable);
    if (Widget* icon = childNamed(cell, "Image_18_tubiao_1"); icon != nullptr && playable) {
        icon->setVisible(true);
        // The tag carries the position on the page, counted from 1; guanKaCallBack subtracts one
        // to find the record again.
        icon->setTag(u);
        icon->setTouchEnabled(true);
        icon->addTouchEventListener(
            [this](engine::Ref* sender, Widget::TouchEventType type) { guanKaCallBack(sender, type); });
    }
    if (!isHighest) {
        return;
    }
    if (auto* scroll = dynamic_cast<engine::ui::ScrollView*>(getWidgetByName("ScrollView_guanka"))) {
        // The third of ten levels scrolls to 20 percent. The last one goes to the very end,
        // because k * 100 / count would stop at 90. count is at least 1 here, as the caller's loop
        // runs below it.
        scroll->jumpToPercentHorizontal(u == count ? 100.0f : static_cast<float>(k * 100 / count));
    }
    UserData* player = UserData::getInstance();
    if (player->getGuankaKaiqiTexiao() == highest) {
        // Moving the stored level on makes the effect play once: at the next visit it no longer
        // equals the highest level. It is stored before the effect starts, so a missing armature
        // does not bring the effect back each time.
        player->setGuankaKaiqiTexiao(LevelManage::getInstance()->getNextGuankaId(highest));
        playUnlockEffect(cell);
    }
}

// The locked icon gives the place and the parent for the effect, even though that icon is hidden
// by now. The sound plays first, so it is heard even when the armature cannot be made.
void PauseLayer::playUnlockEffect(Widget* cell)
{
    playSound("shengjianniu", false);
    Widget* locked = childNamed(cell, "Image_18_tubiao_2");
    editor::Armature* effect = editor::Armature::create("dqita");
    if (locked == nullptr || locked->getParent() == nullptr || effect == nullptr) {
        engine::log("PauseLayer: the unlock effect has no place or no armature");
        return;
    }
    effect->setName(kUnlockEffect);
    effect->setPosition(locked->getPosition());
    locked->getParent()->addChild(effect);
    effect->getAnimation()->setMovementEventCallFunc(
        [](editor::Armature* armature, editor::MovementEventType type, const std::string&) {
            if (isEnd(type)) {
                // The listener goes before the armature, so no further end event can ask for a
                // second removal.
                armature->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
                armature->removeFromParent();
            }
        });
    effect->getAnimation()->play("huankaiqi", -1, -1);
}

void PauseLayer::guanKaCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    if (type != Widget::TouchEventType::ENDED) {
        return;
    }
    auto* icon = dynamic_cast<Widget*>(sender);
    if (icon == nullptr) {
        return;
    }
    const int index = icon->getTag() - 1;
    // The tag is checked against the present list, which may be shorter than the one the icon was
    // tagged for.
    if (index < 0 || static_cast<size_t>(index) >= guanKaList.size()) {
        engine::log("PauseLayer: chapter icon %d has no level on this page", icon->getTag());
        return;
    }
    // A position on the page for now; chapterIconPressed reads the record with it, and
    // setGuanKaInfo later replaces it with the level's id.
    guanKaIndex = index;
    if (tooTired()) {
        return;
    }
    chapterIconPressed(icon);
}

void PauseLayer::chapterIconPressed(Widget* icon)
{
    playMusic(kLevelMusic, true);
    // A copy, because the sequence below ends about 0.2 s later, and guanKaList may have been
    // filled with another chapter by then.
    chosenLevel = guanKaList[static_cast<size_t>(guanKaIndex)];
    // The whole cell shrinks, with its stars and number; the icon alone is the fallback when it
    // has no parent.
    engine::Node* cell = icon->getParent() != nullptr ? icon->getParent() : icon;
    cell->runAction(engine::Sequence::create(engine::ScaleTo::create(kPressSeconds, kPressScale),
        engine::ScaleTo::create(kPressSeconds, 1.0f), engine::CallFunc::create([this] { enterChosenLevel(); })));
}

// Runs after the press animation and works from chosenLevel alone. The main menu is hidden and the
// play layer shown, so that the level lies behind the start panel.
void PauseLayer::enterChosenLevel()
{
    const int level = chosenLevel.guanka_id;
    UserData::getInstance()->setDangqianGuanka(level);
    // The last text differs per level, such as "guanka_fist_12" for level 12, which keeps the
    // levels apart for the event that is to be sent once.
    tongjiEventOnce("guankarenshu", fill(word("guankarenshu"), std::to_string(level)).c_str(),
        formatString("guanka_fist_%d", level).c_str());
    if (gameScene != nullptr) {
        if (engine::Node* menu = gameScene->node()->getChildByName(RootLayer::kMenuName)) {
            menu->setVisible(false);
        }
    }
    if (gameLayer != nullptr) {
        gameLayer->setVisible(true);
    }
    setupLevel(chosenLevel);
    // Filled before setLayer shows the panel, so the pop-in does not begin with the previous
    // level's texts.
    setGuanKaInfo(&chosenLevel);
    setLayer(14);
}

// Fills panel 14 without showing it. A null record or an id of 0 or less is logged, and the panel
// keeps its former content.
void PauseLayer::setGuanKaInfo(const LevelData* level)
{
    if (level == nullptr || level->guanka_id <= 0) {
        engine::log("PauseLayer: no level to fill the level start with");
        return;
    }
    // From here on the level's id and not a position on the page; pressSweep hands it to
    // getLevelData.
    guanKaIndex = level->guanka_id;
    // The start button starts the level this panel shows.
    UserData* player = UserData::getInstance();
    player->setDangqianGuanka(level->guanka_id);
    Widget* start = panel(14);
    setText(seekIn(childNamed(start, "Image_tili"), "AtlasLabel_17_tili"), staminaText(player->getTili()));
    // kaiqileixing is the id of the dish the level brings, 0 when there is none. It decides which
    // of the two sub-panels is used.
    const bool newDish = level->kaiqileixing != 0;
    Widget* withDish = seekIn(start, "Panel_kstj01");
    Widget* plain = seekIn(start, "Panel_kstj02");
    setShown(withDish, newDish);
    setShown(plain, !newDish);
    // The two sub-panels repeat their widget names, so the lookups below go through the chosen
    // container.
    Widget* container = newDish ? withDish : plain;
    if (container == nullptr) {
        return;
    }
    if (newDish) {
        fillNewDish(container, level->kaiqileixing);
    }
    setText(seekIn(container, "AtlasLabel_14_guanshu"), std::to_string(level->guanka_id));
    const int stars = player->getGuankaXing(level->guanka_id);
    // Sweeping is offered from three stars on.
    const bool sweeps = stars > 2;
    setShown(seekIn(container, "Button_14_sd1"), sweeps);
    setShown(seekIn(container, "Button_14_sd2"), sweeps);
    placeStartButton(start, container, sweeps);
    // The run count sits on the second sweep button's corner and goes with it.
    setShown(getWidgetByName("Image_saodao_badge"), sweeps);
    setShown(seek("AtlasLabel_saodao_cishu"), sweeps);
    for (int i = 1; i <= 3; ++i) {
        setShown(seekIn(container, formatString("Image_xx0%d", i)), i <= stars);
    }
    for (int j = 1; j <= 3; ++j) {
        Widget* goal = seekIn(container, formatString("Image_gamb0%d", j));
        // goalKind picks one of three goal pictures, and just that one gets the target number. A
        // kind outside 1 to 3 shows none.
        setShown(goal, j == level->goalKind);
        if (j == level->goalKind) {
            setText(childNamed(goal, "Label_14_jinbi"), std::to_string(level->goalTarget));
        }
    }
    // The same sum as in pressSweep, so the badge promises what the button does: 23 stamina gives
    // 4 runs, and 40 would give 8 but is held at 6.
    setText(seek("AtlasLabel_saodao_cishu"), std::to_string(std::min(player->getTili() / kLevelTili, kMaxSweeps)));
}

void PauseLayer::placeStartButton(Widget* start, Widget* container, bool sweeps)
{
    Widget* button = seekIn(container, "Button_14_quding");
    Widget* first = seekIn(container, "Button_14_sd1");
    Widget* second = seekIn(container, "Button_14_sd2");
    Widget* board = seekIn(start, "Image_14_board");
    if (button == nullptr || first == nullptr || second == nullptr || board == nullptr) {
        return;
    }
    // In the row after the sweep buttons, or alone in the board's middle.
    const float inRow = second->getPositionX() + (second->getPositionX() - first->getPositionX());
    // The gap between the two sweep buttons is repeated after the second: at 100 and 220, the
    // start button goes to 340. The sweep buttons are not moved here, so filling the panel again
    // gives the same place.
    button->setPositionX(sweeps ? inRow : board->getPositionX());
}

void PauseLayer::fillNewDish(Widget* container, int dishId)
{
    Widget* box = seekIn(container, "Panel_14_xincai");
    // Shown again first, since an earlier level with an unknown dish may have left the box hidden.
    setShown(box, true);
    const auto dish = std::find_if(allCaipu.begin(), allCaipu.end(), [dishId](const caipuData& d) { return d.id == dishId; });
    if (dish == allCaipu.end()) {
        engine::log("PauseLayer: the level's new dish %d is not in the dish table", dishId);
        setShown(box, false);
        return;
    }
    Widget* picture = childNamed(box, "Image_14_1");
    setPicture(picture, formatString("dhuoguo/%s.png", dish->tupian.c_str()));
    setPicture(childNamed(picture, "Image_14_2"), formatString("shouji/sj0%d.png", dish->guodi));
    // The four side pictures are hidden first, so that a dish with two sides does not keep the
    // third and fourth of the dish before.
    for (int i = 3; i <= 6; ++i) {
        setShown(seekIn(container, formatString("Image_14_%d", i)), false);
    }
    // The layout has four places, Image_14_3 to Image_14_6; further ingredients are left out.
    const size_t sides = std::min<size_t>(dish->sideIngredients.size(), 4);
    for (size_t i = 0; i < sides; ++i) {
        Widget* side = seekIn(container, formatString("Image_14_%zu", i + 3));
        setShown(side, true);
        setPicture(side, formatString("shouji/sj0%d.png", dish->sideIngredients[i]));
    }
}

bool PauseLayer::tooTired()
{
    // The limit is strict: 4 is too little and 5 is enough, which is exactly the price of one
    // start. Without a root layer there is no pop-up, but the answer is still true and the caller
    // stops.
    if (UserData::getInstance()->getTili() > kMinTili) {
        return false;
    }
    if (gameScene != nullptr) {
        // The pop-up is smaller than the level start, whose close button and texts would
        // stick out around it: the level start stays hidden for as long as the pop-up is
        // open, however it goes.
        HiddenWhileOpen::attach(gameScene->showTiLi(), rootWidget);
    }
    return true;
}

// The play layer is reset before it gets the new record, so the level starts from a cleared layer.
// Neither stamina nor visibility changes here.
void PauseLayer::setupLevel(const LevelData& level)
{
    if (gameLayer == nullptr) {
        engine::log("PauseLayer: no play layer to set level %d up on", level.guanka_id);
        return;
    }
    gameLayer->resetLevel();
    gameLayer->setLevelData(level);
}

// The checks run from stamina through the level's record to the materials, and payment comes after
// them in startGuanKa, so a start refused on the way costs nothing.
void PauseLayer::pressStart()
{
    if (tooTired()) {
        return;
    }
    const LevelData& level = LevelManage::getInstance()->getLevelData(UserData::getInstance()->getDangqianGuanka());
    if (level.guanka_id <= 0) {
        refuseStart(); // the table logged why
        return;
    }
    if (!level.rulesRead) {
        engine::log("PauseLayer: level %d does not start: the table cannot give its goal or star thresholds",
            level.guanka_id);
        refuseStart();
        return;
    }
    // Has to come before the next check, because levelCanBeCooked asks the play layer about the
    // level it holds.
    setupLevel(level);
    if (gameLayer != nullptr && !gameLayer->levelCanBeCooked()) {
        refuseStart();
        return;
    }
    const std::vector<int> missing =
        missingShiCai(levelShiCai, UserData::getInstance()->getCailiaoList(), level.fuhuojinbi);
    // Missing materials do not forbid the start: panel 4 names them, and its own start button goes
    // straight to startGuanKa.
    if (missing.empty()) {
        startGuanKa();
        return;
    }
    setLayer(4);
    setQueShiCai(missing);
}

void PauseLayer::refuseStart()
{
    if (gameScene != nullptr) {
        const std::string refused = word("guankabunengkaishi");
        gameScene->showPrompt(refused.c_str(), gameScene->node(), RootLayer::kPromptSeconds);
    }
}

// Rebuilds the grid on every call: old cards go, the paper and board are sized for the new number,
// and cards cloned from a hidden template are laid out around the paper's centre. Ids beyond the
// tenth get no card but still count for the garden button at the end.
void PauseLayer::setQueShiCai(const std::vector<int>& ids)
{
    Widget* grid = seekIn(panel(4), "Image_13");
    if (grid == nullptr) {
        return;
    }
    for (int tag = 1; tag <= kMissingCells; ++tag) {
        grid->removeChildByTag(tag);
    }
    Widget* first = childNamed(grid, "Image_sck01");
    Widget* second = childNamed(grid, "Image_sck02");
    Widget* below = childNamed(grid, "Image_sck03");
    if (first == nullptr || second == nullptr || below == nullptr) {
        engine::log("PauseLayer: the missing-materials grid lacks its templates");
        return;
    }
    // The templates' tags lie far outside 1 to 10, the range the cards use, so that clearing and
    // finding cards by tag does not touch them.
    first->setTag(10001);
    second->setTag(10002);
    below->setTag(10006);
    for (Widget* templ : {first, second, below}) {
        templ->setVisible(false);
    }
    // The spacing is read from the layout: the second template gives the step to the right, the
    // third the step down.
    const float dx = second->getPositionX() - first->getPositionX();
    const float dy = first->getPositionY() - below->getPositionY();
    UserData* player = UserData::getInstance();
    const std::vector<cailiaoData>& stock = player->getCailiaoList();
    const size_t shown = std::min(ids.size(), static_cast<size_t>(kMissingCells));
    // The paper fits its cards and they sit centred on it in rows of five: one missing
    // material is one card on a small paper, not a card in the corner of an empty box.
    const size_t columns = std::clamp<size_t>(shown, 1, kMissingPerRow);
    // The test for zero cards is needed because all_of is true for an empty range, which would
    // announce everything as used up.
    const bool allOut =
        shown > 0 && std::all_of(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(shown), [&stock](int id) {
            return id < 0 || static_cast<size_t>(id) >= stock.size() || stock[static_cast<size_t>(id)].num <= 0;
        });
    // None left of any is "used up", not "running out".
    const std::string heading = word(allOut ? "shicaiyongwan" : "shicaikuaiyongwan");
    // When the table has no text, the heading from the layout stays.
    if (!heading.empty()) {
        setText(seek("Label_4_tishi"), heading);
    }
    // Rounds up: 5 cards take one row, 6 or 7 take two. An empty list still gets one row, so the
    // paper keeps a height.
    const size_t rows = std::max<size_t>(1, (shown + kMissingPerRow - 1) / kMissingPerRow);
    // Lets the picture take the size set below instead of keeping that of its texture.
    grid->ignoreContentAdaptWithSize(false);
    // The board shrinks with the paper, so no gap is left between the cards and the buttons.
    Widget* board = panel(4);
    missingBoard.remember({seekIn(board, "Image_4_board"), grid},
        {seekIn(board, "Image_4_board_title"), seekIn(board, "Button_4_guanbi"), seekIn(board, "Label_4_tishi")},
        {seekIn(board, "Button_4_kaishi"), seekIn(board, "Button_4_shouji"), seekIn(board, "Button_4_shangdian")});
    // Cuts nothing, so that the height measured next is the layout's own and not one an earlier
    // call had shortened.
    missingBoard.cut(0.0f);
    const float layoutHeight = grid->getContentSize().height;
    // With a row step of 90, two rows need 180 plus 24 of margin, 204 in all.
    const float height = dy * static_cast<float>(rows) + 2.0f * kMissingMargin;
    // With a column step of 100, one card would need 124 and gets the least width of 220, while
    // five cards get 524.
    grid->setSize(engine::Size(
        std::max(kMissingMinWidth, dx * static_cast<float>(columns) + 2.0f * kMissingMargin), layoutHeight));
    // The cut is what the layout height has to spare. Rows that need more than that give a cut of
    // 0; the board does not grow.
    missingBoard.cut(std::max(0.0f, layoutHeight - height));
    // Read again after the resize and the cut, because the cards are centred on the final size.
    const engine::Size box = grid->getContentSize();
    for (size_t k = 0; k < shown; ++k) {
        const int tag = static_cast<int>(k) + 1;
        auto* cell = dynamic_cast<Widget*>(grid->getChildByTag(tag));
        if (cell == nullptr && (cell = first->clone()) != nullptr) {
            cell->setTag(tag);
            grid->addChild(cell);
        }
        if (cell == nullptr) {
            continue;
        }
        // Column and row are counted from the centre. Two cards stand at -0.5 and +0.5 steps. With
        // seven cards, the last is at column 1 of 5 in the second row, so one step left and half a
        // step down.
        const float column = static_cast<float>(k % kMissingPerRow) - static_cast<float>(columns - 1) / 2.0f;
        const float line = static_cast<float>(rows - 1) / 2.0f - static_cast<float>(k / kMissingPerRow);
        cell->setPosition(engine::Vec2(box.width / 2.0f + dx * column, box.height / 2.0f + dy * line));
        cell->setVisible(true);
        const int id = ids[k];
        setPicture(childNamed(cell, "Image_sck02"), formatString("shouji/sj0%d.png", id));
        const int have = id >= 0 && static_cast<size_t>(id) < stock.size() ? stock[static_cast<size_t>(id)].num : 0;
        setText(childNamed(cell, "AtlasLabel_scsz01"), std::to_string(have));
    }
    const std::vector<zhuangyuanData>& garden = player->getZhuangyuanList();
    // One material with at least one unit in the garden is enough to offer the garden; otherwise
    // the shop button takes its place, so one of the two shows.
    const bool grown = std::any_of(ids.begin(), ids.end(), [&garden](int id) {
        return std::any_of(
            garden.begin(), garden.end(), [id](const zhuangyuanData& plot) { return plot.id == id && plot.num >= 1; });
    });
    setShown(seek("Button_4_shouji"), grown);
    setShown(seek("Button_4_shangdian"), !grown);
}

// Over a level, the main menu comes back first and the garden opens from there. Below level 2 the
// player gets a two-second notice instead, and the menu closes either way.
void PauseLayer::pressGarden()
{
    if (gameScene != nullptr) {
        if (gameScene->isGameLayerVisible()) {
            gameScene->showGameMenu();
        }
        if (UserData::getInstance()->getGuankaTh() >= 2) {
            gameScene->showZhuangYuan();
        } else {
            const std::string closed = word("dierguankaiqi");
            gameScene->showPrompt(closed.c_str(), gameScene->node(), 2.0f);
        }
    }
    hideMenu();
}

void PauseLayer::pressShop(engine::Ref* sender)
{
    if (gameScene != nullptr) {
        // As with the garden, a level beneath is left for the main menu before the shop opens.
        if (gameScene->isGameLayerVisible()) {
            gameScene->showGameMenu();
        }
        gameScene->showShangDian(dynamic_cast<engine::Node*>(sender), true);
    }
    hideMenu();
}

// Reached from pressStart and from panel 4's start button. The level is set up already at this
// point, so what remains is to pay, show the play layer, unpause it and clear both menus away.
void PauseLayer::startGuanKa()
{
    // A level whose stamina the store drops is not played: it would be free.
    if (!payStamina()) {
        return;
    }
    if (gameLayer != nullptr) {
        gameLayer->setVisible(true);
    }
    const int level = UserData::getInstance()->getDangqianGuanka();
    tongjiStartLevel(formatString("guan_%d", level).c_str());
    playMusic(kLevelMusic, true);
    if (gameScene != nullptr) {
        gameScene->pauseGameLayer(false);
    }
    hideMenu();
    if (gameScene != nullptr) {
        gameScene->hideGameMenu();
    }
}

bool PauseLayer::payStamina()
{
    UserData* player = UserData::getInstance();
    // The lower stamina and the time it was spent belong together, so both are written in one
    // batch whose result is passed on to startGuanKa.
    return PlayerBatch::run("the level's stamina", [player] {
        player->addTili(-kLevelTili);
        player->setIntForKey("tilibuzu", player->deviceTime());
    });
}

void PauseLayer::restartGuanKa()
{
    playMusic(kLevelMusic, true);
    // The record is fetched again by the current level's id, and the layer is set up before it is
    // unpaused, so play does not go on with the old state.
    setupLevel(LevelManage::getInstance()->getLevelData(UserData::getInstance()->getDangqianGuanka()));
    if (gameScene != nullptr) {
        gameScene->pauseGameLayer(false);
    }
}

void PauseLayer::pressSweep(bool several)
{
    UserData* player = UserData::getInstance();
    if (several && player->getVipLevel() <= 0) {
        // Over the level start, which stays the current panel.
        setShown(panel(11), true);
        return;
    }
    // Past this check the player has at least 5 stamina, so the division below gives at least one
    // run.
    if (tooTired()) {
        return;
    }
    // A stamina of 17 pays for 3 runs, and from 30 on the limit of 6 holds.
    const int runs = several ? std::min(player->getTili() / kLevelTili, kMaxSweeps) : 1;
    beginSaodang(LevelManage::getInstance()->getLevelData(guanKaIndex), runs);
}

void PauseLayer::pressVipShop(engine::Ref* sender)
{
    // The offer is taken down along with the menu, so that it does not still lie over panel 14 if
    // the layer is shown again without a panel change.
    setShown(panel(11), false);
    hideMenu();
    if (gameScene != nullptr) {
        gameScene->showShopScene(dynamic_cast<engine::Node*>(sender));
    }
}
