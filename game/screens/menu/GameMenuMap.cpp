// The main menu's level map: one stone per level with its stars, the avatar marker on the
// highest unlocked level and its walk to a newly unlocked one, and the map chests.
#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/director/Director.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/Sequence.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ScrollView.h"
#include "game/core/ButtonArmature.h"
#include "game/screens/menu/GameMenu.h"
#include "game/core/PlayerBatch.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/tutorial/GuideManage.h"
#include "game/data/LevelManage.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

const char* const kScreen = "GameMenu";
const float kLevelScale = 0.8f;
const float kChestScale = 0.6f;
const int kChestLocked = 0;
const int kChestClaimed = 1;
const int kChestReady = 2;
const int kPropType = 1;
const int kDecorationType = 2;
const int kIngredientType = 3;
const int kCoinProp = 9;

// A movement played once and one that loops report their end differently; both count, so the
// caller need not know which kind the armature file holds.
bool movementEnded(editor::MovementEventType type)
{
    return type == editor::MovementEventType::COMPLETE || type == editor::MovementEventType::LOOP_COMPLETE;
}

bool guideRunning()
{
    return GuideManage::getInstance()->getRunning();
}

// A direct child of that name, quietly null when absent (levels not unlocked yet).
engine::ui::Widget* child(engine::Node* parent, const std::string& name)
{
    return parent != nullptr ? dynamic_cast<engine::ui::Widget*>(parent->getChildByName(name)) : nullptr;
}

// Ignores a null widget or one without text silently, unlike GameMenu::setLabel(), which logs the
// latter.
void setText(engine::ui::Widget* widget, const std::string& text)
{
    if (auto* label = dynamic_cast<engine::LabelProtocol*>(widget)) {
        label->setString(text);
    }
}

// Maps a chest's state to its movement in the armature. The default takes the locked state and any
// value that is neither ready nor claimed.
const char* chestMovement(int state)
{
    switch (state) {
    case kChestReady:
        return "dbx02";
    case kChestClaimed:
        return "dbx03";
    default:
        return "dbx01";
    }
}

const SXml* chestTable()
{
    return SXmlManage::getInstance()->getXml(GameMenu::kChestTable);
}

// Reads one number of chest k, the same 1-based number that the spots carry as their tag. A
// missing table or value reads as 0.
int chestInt(int k, const char* column)
{
    const SXml* table = chestTable();
    return table != nullptr ? table->getInt(k, column, 0) : 0;
}

} // namespace

engine::ui::Widget* GameMenu::mapTemplates()
{
    // Read once: the menu builds its map at init and again each time it enters, and the
    // templates are only ever cloned, never changed.
    if (_mapTemplates == nullptr) {
        _mapTemplates = ScreenLayout::load(kMapFile);
        if (_mapTemplates != nullptr) {
            // The templates never get a parent, so this reference is what keeps them in memory;
            // the destructor returns it. After a failed load the pointer stays null, and the next
            // call tries again.
            _mapTemplates->retain();
        }
    }
    return _mapTemplates;
}

void GameMenu::addMap()
{
    engine::ui::Widget* templates = mapTemplates();
    engine::ui::Widget* map = child(templates, "ScrollView_dud01");
    engine::ui::Widget* panel = getWidgetByName("Panel_main");
    if (map == nullptr || panel == nullptr) {
        engine::log("%s: no level map (%s)", kScreen, map == nullptr ? "no ScrollView_dud01 template" : "no Panel_main");
        return;
    }
    // The clone joins the layout, so getWidgetByName() finds the level and chest panels inside it
    // from here on. Order -1 draws it behind children of the panel with order 0 or more.
    panel->addChild(map->clone(), -1);
}

// Runs on every enter and is made to be repeated: the builders below reuse the widgets they made
// earlier and only bring them up to date. The armature file has to be registered before them,
// since they create armatures from it by name.
void GameMenu::initGuanKa()
{
    engine::ui::Widget* templates = mapTemplates();
    if (templates == nullptr) {
        return;
    }
    // The current level's button and the chests are the chest armature's: the menu loads
    // it itself (a loaded file is not read again), whatever was loaded before it.
    editor::ArmatureDataManager::getInstance()->addArmatureFileInfo(kChestArmatureFile);
    buildLevels(templates);
    buildChests(templates);
}

void GameMenu::buildLevels(engine::ui::Widget* templates)
{
    UserData* player = UserData::getInstance();
    const int highest = player->getGuankaTh();
    // 0 means no level has been shown yet, so the first build puts the marker straight on the
    // current level instead of walking it there.
    if (_lastShownLevel == 0) {
        _lastShownLevel = highest;
    }
    engine::ui::Widget* levels = getWidgetByName("Panel_gkan01");
    if (levels == nullptr) {
        return;
    }
    // One marker serves the whole life of the menu; later builds only move it and load the avatar
    // picture again.
    if (_marker == nullptr) {
        if (engine::ui::Widget* marker = child(templates, "Panel_tzjtx01")) {
            _marker = marker->clone();
            levels->addChild(_marker, kMarkerZ);
        }
    }
    if (_marker != nullptr) {
        if (auto* face = dynamic_cast<engine::ui::ImageView*>(ScreenLayout::find(_marker, "Image_txtp01", kScreen))) {
            face->loadTexture(engine::formatString("touxiang/touxiang_%d.png", player->getTouXiang()));
        }
    }
    const std::vector<LevelData>& records = LevelManage::getInstance()->getAllLevelData();
    for (size_t i = 0; i < records.size(); ++i) {
        // n is the row's position counted from 1 and picks the place on the map; the id comes from
        // the table and decides about unlocking, stars and label. The two may differ.
        showLevel(levels, templates, static_cast<int>(i) + 1, records[i].guanka_id, highest);
    }
    // Updated after the loop, because showCurrentLevel() compares it with the new highest level:
    // coming back with 5 stored and 6 unlocked starts a walk, and the next enter finds 6 and 6 and
    // does not.
    _lastShownLevel = highest;
}

// Shows either the empty place or the unlocked level standing on it. A level is cloned from the
// template when first needed and found again by its name on later builds.
void GameMenu::showLevel(engine::ui::Widget* levels, engine::ui::Widget* templates, int n, int id, int highest)
{
    engine::ui::Widget* place = child(levels, engine::formatString("gk_%d", n));
    if (place == nullptr) {
        engine::log("%s: the map has no place for level %d", kScreen, n);
        return;
    }
    place->setScale(kLevelScale);
    // The place names count from 1 and the level names from 0: for n = 1 they are gk_1 and
    // Image_yigk1_0.
    const std::string levelName = engine::formatString("Image_yigk1_%d", n - 1);
    engine::ui::Widget* level = child(levels, levelName);
    if (id > highest) {
        if (level != nullptr) {
            level->setVisible(false);
        }
        place->setVisible(true);
        return;
    }
    place->setVisible(false);
    if (level == nullptr) {
        engine::ui::Widget* model = child(templates, "Panel_gklx02");
        if (model == nullptr) {
            engine::log("%s: no level template Panel_gklx02", kScreen);
            return;
        }
        level = model->clone();
        level->setScale(kLevelScale);
        level->setName(levelName);
        if (engine::ui::Widget* stone = child(level, "Image_yigk01")) {
            // The level's id, not its place: a table that skips a row opens the level shown.
            stone->setTag(id);
            stone->setTouchEnabled(true);
            stone->addTouchEventListener(handler(&GameMenu::guankaCallBack));
        }
        levels->addChild(level);
    }
    level->setVisible(true);
    if (engine::ui::Widget* stone = child(level, "Image_yigk01")) {
        // showCurrentLevel() hides the stone of the level the button covers. Once a later level
        // becomes the current one, this line brings that stone back.
        stone->setVisible(true);
    }
    level->setPosition(place->getPosition());
    const int stars = UserData::getInstance()->getGuankaXing(id);
    for (int s = 1; s <= 3; ++s) {
        if (engine::ui::Widget* star = child(level, engine::formatString("Image_xing%d", s))) {
            // Two stars show Image_xing1 and Image_xing2 and hide Image_xing3; since hiding is
            // explicit, a level built earlier follows a changed result.
            star->setVisible(s <= stars);
        }
    }
    setText(child(level, "Label_gs01"), engine::formatString("%d", id));
    // Only the highest unlocked level gets the animated button and the marker.
    if (id == highest) {
        showCurrentLevel(levels, templates, level, place, highest);
    }
}

// Moves the single animated button to the highest level and places the marker there, at once or by
// a walk. The button is created on first use and then carried from level to level.
void GameMenu::showCurrentLevel(engine::ui::Widget* levels, engine::ui::Widget* templates, engine::ui::Widget* level,
    engine::ui::Widget* place, int highest)
{
    if (_currentButton == nullptr) {
        _currentButton = ButtonArmature::create(kChestArmature, "aqg01", "", "");
        if (_currentButton == nullptr) {
            engine::log("%s: no current-level armature %s", kScreen, kChestArmature);
            return;
        }
        _currentButton->setScale(kLevelScale);
        _currentButton->addTouchEventListener(handler(&GameMenu::guankaCallBack));
        // Order 1 keeps the button behind the marker, which was added with kMarkerZ.
        levels->addChild(_currentButton, 1);
    }
    // Hidden until the marker has arrived; without a walk it is shown again just below.
    _currentButton->setVisible(false);
    _currentButton->setPosition(place->getPosition());
    _currentButton->setTag(highest);

    // The marker stands beside the place by the offset set in the level template: a place at (200,
    // 150) and an offset of (10, 40) give (210, 190). The offset is read from the template itself,
    // so it is the same for all levels.
    engine::Vec2 target = place->getPosition();
    if (engine::ui::Widget* offset = ScreenLayout::find(child(templates, "Panel_gklx02"), "Panel_txcd01", kScreen)) {
        target.add(offset->getPosition());
    }
    engine::ui::Widget* stone = child(level, "Image_yigk01");
    // Still the level from the previous build here; equal values mean nothing new was unlocked.
    if (_lastShownLevel == highest) {
        if (_marker != nullptr) {
            _marker->setPosition(target);
        }
        _currentButton->play("aqg01");
        _currentButton->setVisible(true);
        if (stone != nullptr) {
            stone->setVisible(false);
        }
    } else {
        walkMarker(stone, target, highest);
    }
    scrollTo(place->getPosition());
}

// Plays the unlocking in steps: the marker waits 0.2 s and moves for 0.8 s, then the button
// replaces the stone and plays "aqgk01", and the end of that movement opens the level's panel.
// While a guide runs, the walk still plays, but the panel and the setZheZhao() calls are left out.
void GameMenu::walkMarker(engine::ui::Widget* stone, const engine::Vec2& target, int highest)
{
    if (_marker == nullptr) {
        return;
    }
    if (!guideRunning()) {
        GameTools::setZheZhao(this, false);
    }
    ButtonArmature* button = _currentButton;
    // Set before the walk starts, so it is in place when the button begins to play at the end of
    // it.
    button->setMovementEventCallFunc(
        [this, button, highest](editor::Armature*, editor::MovementEventType type, const std::string&) {
            if (!movementEnded(type)) {
                return;
            }
            button->play("aqg01");
            if (!guideRunning()) {
                UserData::getInstance()->setDangqianGuanka(highest);
                RootLayer::get()->showGuankaInfo(highest);
                GameTools::setZheZhao(this, true);
            }
            // Without this the end of each "aqg01" loop would open the panel again. It stands last
            // because replacing the listener can destroy this closure, so nothing captured may be
            // used after it.
            button->setMovementEventCallFunc(ButtonArmature::MovementListener());
        });
    // Drops a walk still under way from an earlier enter, so two moves do not pull the marker to
    // different places.
    _marker->stopAllActions();
    _marker->setTag(highest);
    _marker->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f), engine::MoveTo::create(0.8f, target),
        engine::CallFunc::create([stone, button] {
            // The stone stays visible during the walk and gives way to the button in the same
            // step, so the place is not empty in between.
            if (stone != nullptr) {
                stone->setVisible(false);
            }
            button->play("aqgk01");
            button->setVisible(true);
        }),
        nullptr));
}

// Jumps the map sideways until the given place is in view; called on each build, so the menu opens
// at the current level.
void GameMenu::scrollTo(const engine::Vec2& place)
{
    auto* map = dynamic_cast<engine::ui::ScrollView*>(getWidgetByName("ScrollView_dud01"));
    if (map == nullptr) {
        return;
    }
    // A map no wider than its view has nothing to scroll (and no width to divide by).
    const float room = map->getInnerContainerSize().width - map->getContentSize().width;
    if (room <= 0.0f) {
        return;
    }
    // The place goes to the middle of the view (the map lies between the side buttons).
    const float middle = map->getContentSize().width / 2.0f;
    // With a view of 960 and a map of 2960 the room is 2000: a place at 1480 gives (1480 - 480) /
    // 2000 = 50 percent. A place at 300 would give -9 and is held at 0, as the map cannot scroll
    // past its edges.
    map->jumpToPercentHorizontal(std::clamp((place.x - middle) / room * 100.0f, 0.0f, 100.0f));
}

// Prepares the map's chests and raises locked ones to ready when the star total allows. Panels and
// armatures are made on the first build; later ones refresh the star text and the movement.
void GameMenu::buildChests(engine::ui::Widget* templates)
{
    engine::ui::Widget* chests = getWidgetByName("Panel_gkbx01");
    if (chests == nullptr) {
        return;
    }
    UserData* player = UserData::getInstance();
    const int stars = player->getAllStars();
    std::vector<ditubaoxiangData>& records = player->ditubaoxiangList;
    for (size_t i = 0; i < records.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        engine::ui::Widget* spot = child(chests, engine::formatString("bx_%d", k));
        if (spot == nullptr) {
            engine::log("%s: the map has no place for chest %d", kScreen, k);
            continue;
        }
        // The spot is only a touch area: fully transparent, but still taking taps, and with order
        // 2 in front of the chest panel. Its tag tells baoxiangCallBack() which chest was tapped.
        spot->setOpacity(0);
        spot->setTouchEnabled(true);
        spot->addTouchEventListener(handler(&GameMenu::baoxiangCallBack));
        spot->setTag(k);
        spot->setLocalZOrder(2);
        if (i >= _chestPanels.size()) {
            engine::ui::Widget* model = child(templates, "Panel_gklx04");
            if (model == nullptr) {
                engine::log("%s: no chest template Panel_gklx04", kScreen);
                return;
            }
            engine::ui::Widget* panel = model->clone();
            panel->setName(engine::formatString("Panel_gklx04%d", static_cast<int>(i)));
            panel->setPosition(spot->getPosition());
            chests->addChild(panel);
            _chestPanels.pushBack(panel);
            editor::Armature* chest = editor::Armature::create(kChestArmature);
            if (chest != nullptr) {
                chest->setName(kChestArmature);
                chest->setScale(kChestScale);
                const engine::Size size = panel->getContentSize();
                // Standing on the hotspot's lower half, above the star count.
                chest->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
                panel->addChild(chest, 0);
                _chestArmatures.pushBack(chest);
            }
            if (engine::ui::Widget* plate = child(panel, "Image_yigk01")) {
                plate->setVisible(false);
            }
        }
        ditubaoxiangData& record = records[i];
        // Only a locked chest can become ready, so a claimed one is never offered again. The step
        // is stored at once: chest 3 writes 2 under "baoxiang_3zt".
        if (stars >= chestInt(k, "needstars") && record.state == kChestLocked) {
            record.state = kChestReady;
            GameTools::setIntForKey(engine::formatString("baoxiang_%dzt", k).c_str(), kChestReady);
        }
        engine::ui::Widget* panel = _chestPanels.at(i);
        engine::ui::Widget* label = child(panel, "AtlasLabel_bxx01");
        setText(label, engine::formatString("%d:%d", stars, record.needstars));
        if (label != nullptr) {
            // The star count is of use until the prize is taken; a claimed chest stands without
            // it.
            label->setVisible(record.state != kChestClaimed);
        }
        if (i < _chestArmatures.size()) {
            _chestArmatures.at(i)->getAnimation()->play(chestMovement(record.state), -1, -1);
        }
    }
}

// Serves the stones and the animated button alike, as both carry the level's id as their tag. The
// level is stored as the chosen one before its panel opens.
void GameMenu::guankaCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
    if (type != engine::ui::Widget::TouchEventType::ENDED || widget == nullptr) {
        return;
    }
    playClickSound();
    UserData::getInstance()->setDangqianGuanka(widget->getTag());
    RootLayer::get()->showGuankaInfo(widget->getTag());
}

// One handler for the chest spots on the map and the two buttons of the pop-up. The name tells
// them apart, and the tag holds the chest number in each case.
void GameMenu::baoxiangCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
    if (type != engine::ui::Widget::TouchEventType::ENDED || widget == nullptr) {
        return;
    }
    playClickSound();
    const std::vector<ditubaoxiangData>& records = UserData::getInstance()->ditubaoxiangList;
    const int k = widget->getTag();
    // The number indexes the records as k - 1, so with 5 records only 1 to 5 may pass. Testing k <
    // 1 first keeps a negative tag from turning into a huge unsigned value.
    if (k < 1 || static_cast<size_t>(k) > records.size()) {
        engine::log("%s: no map chest %d", kScreen, k);
        return;
    }
    const int state = records[static_cast<size_t>(k) - 1].state;
    const std::string& name = widget->getName();
    if (name == "Button_guanbi01") {
        closeChestPopup();
    } else if (name == "Button_bxlq01") {
        // A ready chest pays out, and a locked one explains over the pop-up that stars are
        // lacking. A claimed chest does neither.
        if (state == kChestReady) {
            claimChest(k);
        } else if (state == kChestLocked) {
            prompt("guoguanxingbuzu", _chestPopup);
        }
    } else if (state != kChestClaimed) {
        showBaoXiang(k);
    }
}

void GameMenu::showBaoXiang(int k)
{
    // The prize fields hold one chest at a time and claimChest() pays from them, so a second
    // pop-up would replace the prize of the first.
    if (_chestPopup != nullptr) {
        engine::log("%s: a chest pop-up is open already", kScreen);
        return;
    }
    if (k < 1 || static_cast<size_t>(k) > UserData::getInstance()->ditubaoxiangList.size()) {
        engine::log("%s: no map chest %d to show", kScreen, k);
        return;
    }
    _chestPopup = ScreenLayout::attach(this, kChestFile, engine::Node::INVALID_TAG);
    if (_chestPopup == nullptr) {
        return;
    }
    const SXml* table = chestTable();
    const engine::__String* prize = table != nullptr ? table->getString(k, "prize") : nullptr;
    // "id,count"
    const std::string text = prize != nullptr ? prize->getCString() : "";
    const size_t comma = text.find(',');
    // atoi stops at the comma: "9,100" gives the id 9 here and the count 100 below. Without a
    // comma the count is 0, and an empty text gives 0 for both.
    _prizeId = std::atoi(text.c_str());
    _prizeCount = comma != std::string::npos ? std::atoi(text.c_str() + comma + 1) : 0;
    _prizeType = chestInt(k, "type");
    _prizeDiamonds = chestInt(k, "zhuanshi");
    const int need = UserData::getInstance()->ditubaoxiangList[static_cast<size_t>(k) - 1].needstars;
    auto find = [this](const char* name) { return ScreenLayout::find(_chestPopup, name, kScreen); };
    setText(find("AtlasLabel_72"), engine::formatString("%d:%d", UserData::getInstance()->getAllStars(), need));
    setText(find("Label_bxzs01"), engine::formatString("%d", _prizeDiamonds));
    for (const char* name : {"Button_bxlq01", "Button_guanbi01"}) {
        if (engine::ui::Widget* button = find(name)) {
            // Passes the chest number on, so the pop-up's buttons reach the same record as the
            // spot that opened it.
            button->setTag(k);
            button->addTouchEventListener(handler(&GameMenu::baoxiangCallBack));
        }
    }
    setText(find("Label_bxwp01"), engine::formatString("X%d", _prizeCount));
    const engine::__String* title = table != nullptr ? table->getString(k, "name") : nullptr;
    setText(find("Label_jsmz01"), title != nullptr ? title->getCString() : "");
    // Each pattern takes the prize id: type 1 with id 9 loads "sddaoju/daoju209.png". An unknown
    // type has no pattern and leaves the picture set in the layout.
    const char* icon = _prizeType == kPropType ? "sddaoju/daoju20%d.png"
        : _prizeType == kDecorationType        ? "shangdian/zhuangshi%d.png.png"
        : _prizeType == kIngredientType        ? "jishi/js0%d.png"
                                               : nullptr;
    if (auto* image = dynamic_cast<engine::ui::ImageView*>(find("Image_bxdj02")); image != nullptr && icon != nullptr) {
        image->loadTexture(engine::formatString(icon, _prizeId));
    }
}

// Pays out what showBaoXiang() read into the prize fields, so it relies on the pop-up of the same
// chest having been opened before. The caller has checked that k is in range and the chest is
// ready.
void GameMenu::claimChest(int k)
{
    UserData* player = UserData::getInstance();
    // The chest's state and its prizes are stored together.
    const bool stored = PlayerBatch::run("the map chest", [this, player, k] {
        player->ditubaoxiangList[static_cast<size_t>(k) - 1].state = kChestClaimed;
        GameTools::setIntForKey(engine::formatString("baoxiang_%dzt", k).c_str(), kChestClaimed);
        // The diamonds come on top of the typed prize and are paid whatever the type is.
        player->addZuanshi(_prizeDiamonds);
        if (_prizeType == kIngredientType) {
            player->addShicai(_prizeId, _prizeCount);
        } else if (_prizeType == kDecorationType) {
            const SXml* decorations = SXmlManage::getInstance()->getXml("xml/sdDecoration.xml");
            // The decoration's own type is looked up by its id, with 0 when the table is missing.
            // The prize count plays no part for decorations.
            player->setZhuangshiZhuangtai(
                decorations != nullptr ? decorations->getInt(_prizeId, "type", 0) : 0, _prizeId);
            player->addZhuangshiShijian(_prizeId, 1.0f);
        } else if (_prizeType == kPropType) {
            // Prop 9 stands for coins and goes to the coin balance: type 1 with "9,500" adds 500
            // coins instead of 500 props.
            if (_prizeId == kCoinProp) {
                player->addJinbi(_prizeCount);
            } else {
                player->addDaoju(_prizeId, _prizeCount);
            }
        }
    });
    // If storing fails, the pop-up closes without the success message, and the chest on the map
    // keeps its look.
    if (!stored) {
        closeChestPopup();
        return;
    }
    // Attached to the menu and not to the pop-up, which is removed on the next line.
    prompt("lingquchenggong", this);
    closeChestPopup();
    const size_t i = static_cast<size_t>(k) - 1;
    if (i < _chestPanels.size()) {
        // buildChests() runs again only when the menu is refreshed, so the label and the chest's
        // movement are brought to the claimed look by hand.
        if (engine::ui::Widget* label = child(_chestPanels.at(i), "AtlasLabel_bxx01")) {
            label->setVisible(false);
        }
    }
    if (i < _chestArmatures.size()) {
        _chestArmatures.at(i)->getAnimation()->play("dbx03", -1, -1);
    }
}

void GameMenu::closeChestPopup()
{
    if (_chestPopup == nullptr) {
        return;
    }
    // The tapped button sits in the pop-up: it goes at the end of the frame, not under
    // its own touch handler.
    _chestPopup->retain();
    // Takes the pop-up off the screen at once and drops the parent's reference; the one retained
    // above is handed to autorelease.
    _chestPopup->removeFromParent();
    _chestPopup->autorelease();
    // A null pointer is what lets showBaoXiang() open the next pop-up.
    _chestPopup = nullptr;
}
