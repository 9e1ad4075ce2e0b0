// The garden screen itself: its widgets, the growing rows, the upgrade panel, the buttons.
#include "game/screens/home/ZhuangYuanLayer.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/scene/CallFuncN.h"
#include "engine/scene/EaseSineOut.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Spawn.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/LoadingBar.h"
#include "game/core/PaidButton.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/tutorial/GuideManage.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

using engine::ui::Widget;

namespace {

const char* const kScreen = "ZhuangYuanLayer";
// Rows of this table are material ids. rebuildOpenMaterials compares the column "kaiqi" with the
// player's highest unlocked level.
const char* const kOpenTable = "xml/shoucaikaiqi.xml";
// In this table and the speed table a row is an upgrade level and the column "shicai" plus the id
// is a material, so "shicai7" in row 4 is the value of material 7 at level 4.
const char* const kCapacityTable = "xml/shoucaishu.xml";
const char* const kSpeedTable = "xml/shoucaisudu.xml";
const char* const kChestArmature = "dbaoxiang";
const int kLayoutTag = 1;
const float kPopSeconds = 0.2f;
const float kPopStartScale = 0.1f;
// The speed half shows this minus the seconds all ten materials take for one unit.
const int kSpeedBase = 2600;
const int kUpgradePanelZ = 5;

// A table that cannot be had reads as 0 in every cell. For the opening table this means that any
// level from 0 up opens the material.
int tableInt(const char* path, int row, const std::string& column)
{
    const SXml* table = SXmlManage::getInstance()->getXml(path);
    return table != nullptr ? table->getInt(row, column, 0) : 0;
}

// The button a finger lifted from (it clicks), or null for any other event.
const Widget* pressed(engine::Ref* sender, Widget::TouchEventType type)
{
    // The cast gives null both for a null sender and for a sender that is no widget, so the
    // handlers need only the one test of the result. The click sound and the log line come after
    // that test and stay silent for the other touch events.
    const auto* widget = dynamic_cast<const Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || widget == nullptr) {
        return nullptr;
    }
    playClickSound();
    engine::log("savlen: %s ENDED", widget->getName().c_str());
    return widget;
}

// The records are indexed by the material id itself, not by the row on the screen. An id outside
// the list gives null. The pointer leads into the player's own list, so use it at once and do not
// keep it across anything that may change that list.
const zhuangyuanData* plot(int id)
{
    const std::vector<zhuangyuanData>& plots = UserData::getInstance()->getZhuangyuanList();
    // The sign is tested before the cast, because a negative id cast to size_t would become a huge
    // number.
    return id >= 0 && static_cast<size_t>(id) < plots.size() ? &plots[static_cast<size_t>(id)] : nullptr;
}

} // namespace

ZhuangYuanLayer* ZhuangYuanLayer::create()
{
    return engine::createAutoreleased<ZhuangYuanLayer>();
}

ZhuangYuanLayer::ZhuangYuanLayer() = default;

ZhuangYuanLayer::~ZhuangYuanLayer() = default;

// Only a missing layout tree makes this fail. Other widgets may be absent one by one, and what
// belongs to them is then skipped.
bool ZhuangYuanLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    rootWidget = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    if (rootWidget == nullptr) {
        // Without its tree the garden could not even be closed.
        engine::log("ZhuangYuanLayer: no layout %s; the garden stays shut", kLayoutFile);
        return false;
    }
    Widget* board = seek("Image_shjouji01");
    // These three are looked up under the board, because the upgrade panel has a "Button_guanbi"
    // of its own that must reach the other handler.
    for (const char* name : {"Button_sjsj01", "Button_sjsj02", "Button_guanbi"}) {
        listen(seekIn(board, name));
    }
    // The level is tested here and not again in menuCallBack, so hiding the button is what keeps
    // the upgrade panel shut below level 6. At level 5 it is hidden, at level 6 it stays.
    if (UserData::getInstance()->getGuankaTh() < kUpgradeFromLevel) {
        if (Widget* button = seekIn(board, "Button_sjsj01")) {
            button->setVisible(false);
        }
    }
    // The picture only marks the place of the chest. It is hidden, and its anchor point is carried
    // over world space into rootWidget's space, since the chest becomes a child of rootWidget
    // whatever parent the picture has.
    if (Widget* place = seek("Image_125")) {
        place->setVisible(false);
        editor::ArmatureDataManager::getInstance()->addArmatureFileInfo(kChestFile);
        chest = editor::Armature::create(kChestArmature);
        if (chest != nullptr) {
            chest->getAnimation()->play("ck02", -1, -1);
            chest->setPosition(rootWidget->convertToNodeSpace(place->convertToWorldSpace(place->getAnchorPointInPoints())));
            rootWidget->addChild(chest);
        } else {
            engine::log("ZhuangYuanLayer: no armature %s; the collected food flies to an empty place", kChestArmature);
        }
    }
    if (Widget* panel = seek("Panel_86")) {
        // Over the chest, which joins the tree after it.
        panel->setLocalZOrder(kUpgradePanelZ);
        panel->setVisible(false);
        // The panel's buttons go to shengjiCallBack. Its "Button_guanbi" hides the panel, while
        // the board's button of the same name closes the garden.
        listenShengji(seekIn(panel, "Button_guanbi"));
        listenShengji(seekIn(panel, "Button_scshengji"));
        listenShengji(seekIn(panel, "Button_sdshengji"));
        // The upgrades cost coins and diamonds.
        PaidButton::guard(seekIn(panel, "Button_scshengji"));
        PaidButton::guard(seekIn(panel, "Button_sdshengji"));
    }
    return true;
}

// The open materials are rebuilt before refreshShouCai, which takes from that list which material
// each row shows. The list is not rebuilt anywhere else, so a level gained while the garden is
// open shows at the next entry.
void ZhuangYuanLayer::onEnter()
{
    MenuLayer::onEnter();
    popIn();
    rebuildOpenMaterials();
    refreshShouCai();
    refreshShengji();
    scheduleUpdate();
}

// The board grows from a tenth of its layout scale while it moves from the common pop-up position
// to its own place. Both run side by side for 0.2 seconds.
void ZhuangYuanLayer::popIn()
{
    Widget* board = seek("Image_shjouji01");
    if (board == nullptr) {
        return;
    }
    // Place and scale are read before either is changed, as they are where the two actions must
    // end. A layout scale of 0.8 starts at 0.08 and comes back to 0.8, not to 1.
    const engine::Vec2 home = board->getPosition();
    const float size = board->getScale();
    board->setScale(kPopStartScale * size);
    if (board->getParent() != nullptr) {
        board->setPosition(board->getParent()->convertToNodeSpace(GameTools::getPopPosition()));
    }
    board->runAction(engine::EaseSineOut::create(engine::MoveTo::create(kPopSeconds, home)));
    // The guide step hangs on the end of the scaling, so guides 10002 and 10006 move on when the
    // board has reached its full size and not while it is still growing.
    board->runAction(engine::Sequence::create(engine::EaseSineOut::create(engine::ScaleTo::create(kPopSeconds, size)),
        engine::CallFuncN::create([](engine::Node*) {
            GuideManage* guide = GuideManage::getInstance();
            const int id = guide->getGuideId();
            if (id == 10002 || id == 10006) {
                guide->nextStep();
            }
        }),
        nullptr));
}

// The ids are added in rising order and without gaps, so the place in the list decides the row: if
// 3, 4 and 6 are open, row 3 shows material 6. At most ten ids fit the range 3 to 12, which
// matches kRows.
void ZhuangYuanLayer::rebuildOpenMaterials()
{
    openMaterials.clear();
    const int level = UserData::getInstance()->getGuankaTh();
    for (int id = kFirstMaterial; id <= kLastMaterial; ++id) {
        if (level >= tableInt(kOpenTable, id, "kaiqi")) {
            openMaterials.push_back(id);
        }
    }
}

void ZhuangYuanLayer::update(float)
{
    Widget* money = seek("Panel_cailiao");
    // A hidden money panel costs no label work in that frame.
    if (money == nullptr || !money->isVisible()) {
        return;
    }
    const UserData* player = UserData::getInstance();
    if (engine::Node* diamonds = money->getChildByName("Image_wjzs")) {
        setLabel(dynamic_cast<Widget*>(diamonds->getChildByName("AtlasLabel_wjzssz01")),
            std::to_string(player->getZuanshi()));
    }
    if (engine::Node* coins = money->getChildByName("Image_main_jinbi")) {
        setLabel(dynamic_cast<Widget*>(coins->getChildByName("AtlasLabel_jinbi")), std::to_string(player->getJinbi()));
    }
}

// ---------------------------------------------------------------------------------------
// The rows and the upgrade panel

void ZhuangYuanLayer::refreshShouCai()
{
    if (Widget* model = row(0)) {
        model->setVisible(false);
    }
    for (int n = 1; n <= kRows; ++n) {
        Widget* each = row(n);
        if (each == nullptr) {
            continue;
        }
        const bool open = static_cast<size_t>(n) <= openMaterials.size();
        each->setVisible(open);
        if (open) {
            // Rows count from 1 and the list from 0, hence the n - 1.
            refreshRow(each, openMaterials[static_cast<size_t>(n - 1)]);
        }
    }
}

// Fills one row from the player's record and changes nothing in the record. Each widget is looked
// up by itself, so a missing one leaves the others working.
void ZhuangYuanLayer::refreshRow(Widget* each, int id) const
{
    const zhuangyuanData* record = plot(id);
    if (record == nullptr) {
        engine::log("ZhuangYuanLayer: no garden record of material %d; its row stays as it was", id);
        return;
    }
    if (auto* picture = dynamic_cast<engine::ui::ImageView*>(seekIn(each, "Image_sctp01"))) {
        picture->loadTexture(engine::formatString("shouji/sj0%d.png", id));
    }
    // The bar fills as the countdown falls: with 60 seconds per unit and 15 left, (60 - 15) * 100
    // / 60 gives 75 percent. The test for a positive interval also keeps the division from a zero
    // divisor.
    if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(seekIn(each, "ProgressBar_scjd01"))) {
        // A record without its seconds per unit (a broken table) shows an empty bar.
        const float percent = record->interval > 0
            ? static_cast<float>(record->interval - record->countdown) * 100.0f / static_cast<float>(record->interval)
            : 0.0f;
        bar->setPercent(percent);
    }
    setLabel(seekIn(each, "Label_schf01"), UserData::getInstance()->getTimeString(record->countdown));
    setLabel(seekIn(each, "Label_scl01"), engine::formatString("%d/%d", record->num, record->capacity));
}

// Both halves show sums over all ten materials, the ones not open yet included. Call it after
// anything that changes the garden's levels or records, as the panel is not refreshed each frame.
void ZhuangYuanLayer::refreshShengji()
{
    const UserData* player = UserData::getInstance();
    int capacity = 0;
    int seconds = 0;
    int capacityGain = 0;
    int secondsSaved = 0;
    const int capacityLevel = player->getZhuangyuanNumLevel();
    const int speedLevel = player->getZhuangyuanSuduLevel();
    for (int id = kFirstMaterial; id <= kLastMaterial; ++id) {
        const zhuangyuanData* record = plot(id);
        if (record == nullptr) {
            continue;
        }
        const std::string column = engine::formatString("shicai%d", id);
        capacity += record->capacity;
        seconds += record->interval;
        // The gain is the next level's table value less the present one, summed over the
        // materials: 20 now and 25 at the next level add 5. At level 15 there is no next row to
        // read, and the gain stays 0.
        if (capacityLevel < kTopLevel) {
            capacityGain += tableInt(kCapacityTable, capacityLevel + 1, column) - record->capacity;
        }
        // Here the subtraction is turned round, because a faster garden needs fewer seconds: 200
        // now and 180 at the next level save 20. A sum of 2000 seconds over all materials shows as
        // 600.
        if (speedLevel < kTopLevel) {
            secondsSaved += record->interval - tableInt(kSpeedTable, speedLevel + 1, column);
        }
    }
    Widget* panel = seek("Panel_86");
    refreshHalf(seekIn(panel, "Panel_scsj01"), capacityLevel, capacity, capacityGain, player->getNumShengjiJinbi(),
        player->getNumShengjiZuanshi());
    // Slow tables could make the sum pass the base: the value never reads below 0.
    refreshHalf(seekIn(panel, "Panel_scsj02"), speedLevel, std::max(0, kSpeedBase - seconds), secondsSaved,
        player->getSuduShengjiJinbi(), player->getSuduShengjiZuanshi());
}

// One routine serves both halves, since their inner widgets bear the same names. That is why each
// lookup starts at the half and not at the root.
void ZhuangYuanLayer::refreshHalf(Widget* half, int level, int total, int gain, int jinbi, int zuanshi) const
{
    if (half == nullptr) {
        return;
    }
    // The words text is a format of its own: only its one number is filled in.
    setLabel(seekIn(half, "Label_dengji"), GameTools::fillIn(GameTools::word("dengji"), std::to_string(level)));
    setLabel(seekIn(half, "AtlasLabel_chuliang"), std::to_string(total));
    setLabel(seekIn(half, "AtlasLabel_jia"), ";" + std::to_string(gain));
    // One currency is shown, and coins go first: 50 coins and 0 diamonds show the coin and "50",
    // while 0 coins and 20 diamonds show the diamond and "20".
    const bool coins = jinbi >= 1;
    if (Widget* coin = seekIn(half, "Image_jinbi")) {
        coin->setVisible(coins);
    }
    if (Widget* diamond = seekIn(half, "Image_zuanshi")) {
        diamond->setVisible(!coins);
    }
    // If either price is missing the label is emptied, so the marker value never appears as a
    // number.
    const bool priced = jinbi != SXml::kNoPrice && zuanshi != SXml::kNoPrice;
    setLabel(seekIn(half, "AtlasLabel_xiaohao"), priced ? std::to_string(coins ? jinbi : zuanshi) : std::string());
}

// ---------------------------------------------------------------------------------------
// Buttons

void ZhuangYuanLayer::menuCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    const Widget* widget = pressed(sender, type);
    if (widget == nullptr) {
        return;
    }
    const std::string& name = widget->getName();
    // The name is all that tells the buttons apart, so a button renamed in the layout does nothing
    // here.
    if (name == "Button_guanbi") {
        close();
    } else if (name == "Button_sjsj02") {
        shouji();
    } else if (name == "Button_sjsj01") {
        if (Widget* panel = seek("Panel_86")) {
            panel->setVisible(true);
        }
    }
}

// The prices handed to upgrade are read at the moment of the click and not taken from the labels.
// The first argument is the kind of upgrade, 1 for capacity and 2 for speed.
void ZhuangYuanLayer::shengjiCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    const Widget* widget = pressed(sender, type);
    if (widget == nullptr) {
        return;
    }
    const std::string& name = widget->getName();
    const UserData* player = UserData::getInstance();
    if (name == "Button_guanbi") {
        if (Widget* panel = seek("Panel_86")) {
            panel->setVisible(false);
        }
    } else if (name == "Button_scshengji") {
        upgrade(1, player->getZhuangyuanNumLevel(), player->getNumShengjiJinbi(), player->getNumShengjiZuanshi());
    } else if (name == "Button_sdshengji") {
        upgrade(2, player->getZhuangyuanSuduLevel(), player->getSuduShengjiJinbi(), player->getSuduShengjiZuanshi());
    }
}

// The root layer gives up its garden only when that is this very layer, so closing an old one
// cannot clear a newer one.
void ZhuangYuanLayer::close()
{
    if (RootLayer* root = RootLayer::get(); root != nullptr && root->screen(RootLayer::Screen::Garden) == this) {
        root->clearZhuangYuan();
    }
    // The call comes out of a button's own touch handler, so the removal is scheduled and not done
    // on the spot while a child of this layer is still handling its event.
    FrameEndRemoval::schedule(this);
}

// ---------------------------------------------------------------------------------------
// Widgets

Widget* ZhuangYuanLayer::row(int n) const
{
    Widget* view = seek("ScrollView_sjsj03");
    return seekIn(view, engine::formatString("Panel_sjsc0%d", n));
}

Widget* ZhuangYuanLayer::seek(const std::string& name) const
{
    return ScreenLayout::find(rootWidget, name, kScreen);
}

// A null parent gives null, so lookups can be chained and only the last result needs a test.
Widget* ZhuangYuanLayer::seekIn(Widget* parent, const std::string& name) const
{
    return parent != nullptr ? ScreenLayout::find(parent, name, kScreen) : nullptr;
}

void ZhuangYuanLayer::setLabel(Widget* widget, const std::string& text)
{
    // LabelProtocol is a separate base from Widget, so the cast goes across the class tree and
    // needs the run-time check. A null widget fails it too and is passed over without a log line.
    if (auto* label = dynamic_cast<engine::LabelProtocol*>(widget)) {
        label->setString(text);
    } else if (widget != nullptr) {
        engine::log("ZhuangYuanLayer: \"%s\" is no text", widget->getName().c_str());
    }
}

void ZhuangYuanLayer::listen(Widget* widget)
{
    if (widget != nullptr) {
        widget->addTouchEventListener(this, engine::ui::touchEventSelector(&ZhuangYuanLayer::menuCallBack));
    }
}

void ZhuangYuanLayer::listenShengji(Widget* widget)
{
    if (widget != nullptr) {
        widget->addTouchEventListener(this, engine::ui::touchEventSelector(&ZhuangYuanLayer::shengjiCallBack));
    }
}

// A key without words shows nothing, and so does a moment without a root layer.
void ZhuangYuanLayer::prompt(const char* key)
{
    const std::string text = GameTools::word(key);
    if (RootLayer* root = RootLayer::get(); root != nullptr && !text.empty()) {
        root->showPrompt(text.c_str(), nullptr, RootLayer::kPromptSeconds);
    }
}
