// The upgrade screen: its layout, the furnishing records and the board of cards.
#include "game/screens/home/ShengJi.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/director/Director.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/FadeIn.h"
#include "engine/scene/FadeOut.h"
#include "engine/scene/RepeatForever.h"
#include "engine/scene/Sequence.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/PaidButton.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/player/UpgradePrices.h"
#include "game/player/UserData.h"

namespace {

using engine::ui::Widget;

// Runs the upgrade screen: a board of cards, one for each kind of furnishing, of which at most one
// is expanded. A kind is known everywhere by its 1-based index, which picks its name in kindNames,
// its record in shengJiDatas and its panel, and which travels in the widgets' tags to the touch
// handlers. init attaches the layout, binds the widgets, builds the records, draws the cards and
// only then starts the timers. The records are a snapshot of player data and tables, so after a
// level changes initShengJiData has to run before a card is drawn again.
const char* const kScreen = "ShengJi";
const char* const kWords = "xml/words.xml";
const char* const kDecorationTable = "xml/zhuangshi.xml";
const char* const kMaxedPicture = "daojushengji/djym.png";
const int kBeltPieces = 8;
// Number of star pictures in a row; showStars builds their names from 1 up to this.
const int kStars = 5;
const int kFirstDrink = 5;
const int kLastDrink = 7;

// Highest unlocked level from which a kind's card can be used.
struct Unlock {
    const char* kind;
    int level;
};
// A kind that is not listed gets 0 from unlockLevel, so it is open from level 0 on. The drinks
// entry, 3, is locked at level 2 and usable at 3.
const Unlock kUnlocks[] = {{"yinliao", 3}, {"dcl", 4}, {"csd", 7}, {"sch", 200}, {"yizi01", 5}, {"yizi02", 5},
    {"yizi03", 5}, {"yizi04", 5}, {"yizi05", 5}, {"yizi06", 5}};

// The picture of a slot kind with nothing placed in its slot.
struct SlotKind {
    const char* kind;
    int slot;
    const char* emptyPicture;
};
// The slot is the number the player data is asked with, not the position in this array: zcm stands
// fourth here but uses slot 5.
const SlotKind kSlotKinds[] = {{"zhuangxiu", 1, "daojushengji/zhuangxiu01_b.jpg"},
    {"dianshi", 2, "daojushengji/dianshi01_b.png"}, {"diaodeng", 3, "daojushengji/diaodeng01_b.png"},
    {"zcm", 5, "daojushengji/zcm01_b.png"}};

// Kinds whose stage pictures are the level's bare fixtures: their cards show the
// furnishing itself whatever the stage.
struct CardPicture {
    const char* kind;
    const char* picture;
};
const CardPicture kCardPictures[] = {{"sch", "daojushengji/sch_card_b.png"}};

// Null tells updateDaoJu that the kind has no fixed card picture and that the one for its stage
// applies.
const char* cardPicture(const std::string& kind)
{
    for (const CardPicture& card : kCardPictures) {
        if (kind == card.kind) {
            return card.picture;
        }
    }
    return nullptr;
}

// The level draws a chair's padded back only; its card shows the whole chair by stage.
const char* const kChairImage = "yizi";

// Null means that the kind takes no decoration. The pointer leads into the constant table, so it
// stays valid and is not to be freed.
const SlotKind* slotKind(const std::string& kind)
{
    for (const SlotKind& entry : kSlotKinds) {
        if (kind == entry.kind) {
            return &entry;
        }
    }
    return nullptr;
}

int unlockLevel(const std::string& kind)
{
    for (const Unlock& entry : kUnlocks) {
        if (kind == entry.kind) {
            return entry.level;
        }
    }
    return 0;
}

} // namespace

// A key without text gives an empty string, so callers can pass the result straight to a label.
std::string ShengJi::word(const std::string& key)
{
    const engine::__String* text = SXmlManage::getInstance()->getString(kWords, key, "name");
    return text != nullptr ? text->getCString() : "";
}

std::string ShengJi::withNumber(std::string text, int number)
{
    // The table's text is data, never a printf format: only its "%d" is filled in.
    const size_t at = text.find("%d");
    // Only the first "%d" is replaced, and a text without one comes back unchanged: "Level %d"
    // with 5 becomes "Level 5".
    if (at != std::string::npos) {
        text.replace(at, 2, std::to_string(number));
    }
    return text;
}

ShengJi* ShengJi::create()
{
    return engine::createAutoreleased<ShengJi>();
}

// Fails when the base layer or the layout cannot be set up. Single widgets may be missing: the
// lookups below are checked and the screen works without them.
bool ShengJi::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    layoutRoot = ScreenLayout::attach(this, kLayoutFile, kRootTag);
    if (layoutRoot == nullptr) {
        return false;
    }
    const auto menu = [this](engine::Ref* sender, Widget::TouchEventType type) { menuCallBack(sender, type); };
    if (Widget* board = widget("Panel_9")) {
        board->setTouchEnabled(true);
        board->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
            panelCallBack(sender, type);
        });
    }
    if (Widget* info = widget("Panel_sjxx01")) {
        // The name Button_xzwc01 occurs twice on this screen: here and inside Image_xiangqing_0,
        // where bindDetail gives it the upgrade handler. Searching under the right parent keeps
        // the two apart.
        info->setVisible(false);
        if (Widget* close = seek(info, "Button_xzwc01")) {
            close->addTouchEventListener(menu);
        }
    }
    for (const char* name : {"Button_fanhui", "Button_guanbi_0"}) {
        if (Widget* button = widget(name)) {
            button->addTouchEventListener(menu);
        }
    }
    show(widget("Panel_xiangqing"), false);

    // The order is the index of each kind: dianshi is 1, sch is 8, and the chairs added below
    // follow as 9 to 14. The player data and UpgradePrices are asked with the same numbers, so
    // reordering would mix up the kinds.
    kindNames = {"dianshi", "csd", "dcl", "zhuangxiu", "zcm", "yinliao", "diaodeng", "sch"};
    for (int chair = 1; chair <= 6; ++chair) {
        kindNames.push_back(engine::formatString("yizi0%d", chair));
    }
    // Comes after kindNames is filled, because bindKind finds both the panel and the kind through
    // it.
    for (int index = 1; index <= kKinds; ++index) {
        bindKind(index);
    }
    bindDetail();
    startTips();

    // The order matters: updateDaoJu skips a kind without a record, and showXiaoDaoJu takes the
    // resting opacity from the record's level.
    initShengJiData();
    updateAllDaoJu();
    showXiaoDaoJu();
    schedule(static_cast<engine::SEL_SCHEDULE>(&ShengJi::updateMoney), kMoneySeconds);
    schedule(static_cast<engine::SEL_SCHEDULE>(&ShengJi::updateShengJi), kTickSeconds);
    // Fills the two counters at once; the timer alone would leave them as the layout has them
    // until its first interval is over.
    updateMoney(0.0f);
    // Modal over the menu or the level: nothing beneath takes a touch.
    GameTools::swallowTouches(this);
    return true;
}

void ShengJi::onEnter()
{
    MenuLayer::onEnter();
}

// Puts the kind's index into the tag of each touchable widget of its card, so that handlers shared
// by all cards can tell which one was touched. A kind without a panel is left out.
void ShengJi::bindKind(int index)
{
    Widget* panel = kindPanel(index);
    if (panel == nullptr) {
        return;
    }
    const std::string& kind = kindNames[static_cast<size_t>(index - 1)];
    const auto pick = [this](engine::Ref* sender, Widget::TouchEventType type) { daojuCallBack(sender, type); };
    const auto upgrade = [this](engine::Ref* sender, Widget::TouchEventType type) { shengjiCallBack(sender, type); };
    for (Widget* picture : cardPictures(index)) {
        picture->setTag(index);
        if (kind == "zhuangxiu") {
            // This picture takes no touch and gets neither dimming nor a listener; the card is
            // opened through Image_301 of its small panel instead.
            picture->setTouchEnabled(false);
            continue;
        }
        if (kind != "csd") {
            picture->setOpacity(kDimmed);
        }
        picture->setTouchEnabled(true);
        picture->addTouchEventListener(pick);
    }
    Widget* small = child(panel, "Panel_xiaodj");
    if (Widget* target = child(small, "Image_301")) {
        target->setTag(index);
        target->setTouchEnabled(true);
        target->addTouchEventListener(pick);
    }
    show(child(small, "Image_djjd01"), false);
    Widget* big = child(panel, "Panel_dadj");
    if (Widget* detail = child(big, "Button_407")) {
        detail->setTag(index);
        detail->addTouchEventListener(
            [this](engine::Ref* sender, Widget::TouchEventType type) { xiangqingCallBack(sender, type); });
    }
    // The three buttons share one handler, so the tag carries both kind and action. For index 3
    // the tags are 3, 3 + kAdvanceTag and 3 + kFinishTag; the offsets must stay larger than the
    // highest index to be told apart.
    const std::pair<const char*, int> buttons[] = {{"Button_djsj01", 0}, {"Button_djjj01", kAdvanceTag},
        {"Button_djwc01", kFinishTag}};
    for (const auto& [name, offset] : buttons) {
        if (Widget* button = child(big, name)) {
            button->setTag(index + offset);
            button->addTouchEventListener(upgrade);
        }
    }
    // An upgrade costs coins, finishing it at once diamonds.
    PaidButton::guard(child(big, "Button_djsj01"));
    PaidButton::guard(child(big, "Button_djwc01"));
    // Looked up directly instead of through child, which would log a missing widget: a card may do
    // without this button.
    if (auto* decoration = dynamic_cast<Widget*>(big != nullptr ? big->getChildByName("Button_hz01") : nullptr)) {
        decoration->setTag(index + kDecorationTag);
        decoration->addTouchEventListener(upgrade);
    }
}

// These buttons carry no tag from here, unlike those on the cards: one detail panel serves all
// kinds.
void ShengJi::bindDetail()
{
    Widget* detail = widget("Image_xiangqing_0");
    const auto upgrade = [this](engine::Ref* sender, Widget::TouchEventType type) { shengjiCallBack(sender, type); };
    for (const char* name : {"Button_xzwc01", "Button_sj01", "Button_jj01"}) {
        if (Widget* button = child(detail, name)) {
            button->addTouchEventListener(upgrade);
        }
    }
    PaidButton::guard(child(detail, "Button_sj01"));
    PaidButton::guard(child(detail, "Button_xzwc01"));
    if (Widget* change = detail != nullptr ? seek(detail, "Button_hj01") : nullptr) {
        change->addTouchEventListener(
            [this](engine::Ref* sender, Widget::TouchEventType type) { menuCallBack(sender, type); });
        // Starts hidden; a touch on it goes through menuCallBack to changeDecoration for the kind
        // in xiangqingIndex.
        change->setVisible(false);
    }
}

void ShengJi::startTips()
{
    Widget* line = widget("Label_wenzi");
    if (line == nullptr) {
        return;
    }
    // The last tip is shown first; nextTip then sets the following ones.
    setText(line, word(engine::formatString("shengjiwenzi_%d", kTips)));
    line->setOpacity(0);
    // One round takes 5 seconds: 1 to fade in, 3 to stand, 1 to fade out. The text is changed at
    // the end of the round, while the line is fully transparent, so the change itself is not seen.
    // The nullptr ends the argument list of Sequence.
    line->runAction(engine::RepeatForever::create(engine::Sequence::create(engine::FadeIn::create(1.0f),
        engine::DelayTime::create(3.0f), engine::FadeOut::create(1.0f),
        engine::CallFunc::create([this] { nextTip(); }), nullptr)));
}

void ShengJi::nextTip()
{
    // Runs through 1 to kTips and starts again at 1; there is no tip 0.
    wenziIndex = wenziIndex >= kTips ? 1 : wenziIndex + 1;
    setText(widget("Label_wenzi"), word(engine::formatString("shengjiwenzi_%d", wenziIndex)));
}

// --- records --------------------------------------------------------------------------------

int ShengJi::vipShijian(int shijian, int percent)
{
    // No privilege, or a negative one, leaves the time as it is instead of lengthening it.
    if (percent <= 0) {
        return shijian;
    }
    // A privilege above 100 % would make the time negative: it is at most instant.
    const long long kept = 100 - std::min(percent, 100);
    // Multiplies before dividing, in 64 bits: 600 at 25 percent gives 600 * 75 / 100 = 450. The
    // division drops the remainder, so 10 at 25 percent gives 7.
    return static_cast<int>(static_cast<long long>(shijian) * kept / 100);
}

void ShengJi::initShengJiData()
{
    // Rebuilds the list from nothing, so pointers handed out earlier by data() are invalid after
    // this call.
    shengJiDatas.clear();
    UserData* player = UserData::getInstance();
    SXmlManage* tables = SXmlManage::getInstance();
    const SXml* daoju = tables->getXml(kDaojuTable);
    const int vip = player->getVipLevel();
    // VIP levels count from 1 and the list from 0: level 1 reads entry 0. Level 0, or a level
    // beyond the list, gets no reduction.
    const int percent =
        vip >= 1 && static_cast<size_t>(vip) <= player->vipList.size() ? player->vipList[vip - 1].viptq_4 : 0;
    for (int index = 1; index <= kKinds; ++index) {
        // The row in the table is not the kind's index itself; UpgradePrices holds the mapping.
        const int row = UpgradePrices::utensilRow(index);
        ShengJiData record;
        record.index = index;
        if (daoju != nullptr) {
            record.name = daoju->getCString(row, "name", "");
            record.image = daoju->getCString(row, "image", "");
            record.miaoshu = daoju->getCString(row, "miaoshu", "");
            record.miaoshu1 = daoju->getCString(row, "miaoshu1", "");
            record.xianshi = daoju->getCString(row, "xianshi", "");
            record.tupian = daoju->getInt(row, "tupian", 0);
        }
        record.level = player->getChuju(index);
        // Each kind has a level table of its own, named after its image. Without an image there is
        // no table: times and percentages become 0 and the diamond price becomes kNoPrice.
        const SXml* levels = record.image.empty() ? nullptr : tables->getXml("xml/" + record.image + ".xml");
        const auto cell = [levels](int level, const char* column) {
            return levels != nullptr ? levels->getInt(level, column, 0) : 0;
        };
        // Past the last level there is no row and nothing to sell.
        const auto price = [levels](int level, const char* column) {
            // The missing row is tested apart because 0 is a real price here: showPrice draws it
            // as free.
            return levels != nullptr && levels->getRecord(level) != nullptr ? levels->getPrice(level, column, 0)
                                                                            : SXml::kNoPrice;
        };
        // The ledger gives this price back for an upgrade two devices bought.
        record.jinbi = UpgradePrices::coins(index, record.level);
        // Time and diamond price belong to the step to the next level: at level 2 they come from
        // row 3. The percentages are read from row 3 and, for the level after it, from row 4.
        record.shijian = vipShijian(cell(record.level + 1, "shijian"), percent);
        record.zuanshi = price(record.level + 1, "zuanshi");
        record.maxBaifenbi = cell(kMaxLevel, "baifenbi");
        record.baifenbi = cell(record.level + 1, "baifenbi");
        record.nextBaifenbi = cell(record.level + 2, "baifenbi");
        shengJiDatas.push_back(record);
    }
}

// Null for an index outside the list, such as the 0 that kindIndex returns for an unknown name.
// The pointer is good only until initShengJiData runs again.
const ShengJiData* ShengJi::data(int index) const
{
    if (index < 1 || static_cast<size_t>(index) > shengJiDatas.size()) {
        return nullptr;
    }
    return &shengJiDatas[static_cast<size_t>(index - 1)];
}

int ShengJi::kindIndex(const std::string& name) const
{
    const auto found = std::find(kindNames.begin(), kindNames.end(), name);
    return found == kindNames.end() ? 0 : static_cast<int>(found - kindNames.begin()) + 1;
}

std::string ShengJi::stagePicture(const std::string& image, int stage)
{
    // Stages count from 0 and picture files from 1: image "yizi" at stage 2 gives yizi03_b.png.
    // For the cards cardStagePicture turns the same chair into yizi03_card.png.
    return "daojushengji/" + image + engine::formatString("0%d_b.png", stage + 1);
}

std::string ShengJi::cardStagePicture(const std::string& image, int stage)
{
    if (image == kChairImage) {
        return "daojushengji/" + image + engine::formatString("0%d_card.png", stage + 1);
    }
    return stagePicture(image, stage);
}

int ShengJi::decorationSlot(const std::string& kind)
{
    const SlotKind* entry = slotKind(kind);
    return entry != nullptr ? entry->slot : 0;
}

// --- cards ----------------------------------------------------------------------------------

void ShengJi::updateAllDaoJu()
{
    SXml* table = SXmlManage::getInstance()->getXml(kDaojuTable);
    for (int index = 1; index <= kKinds; ++index) {
        updateDaoJu(index, table);
    }
}

// Draws one card from its record, while stage and placed decoration are read from the player at
// once. Level, price and time are therefore as old as the last initShengJiData, the stars and
// picture are not. If the detail panel shows the same kind, it is redrawn along with the card.
void ShengJi::updateDaoJu(int index, SXml*)
{
    const ShengJiData* record = data(index);
    Widget* panel = kindPanel(index);
    if (record == nullptr || panel == nullptr) {
        return;
    }
    Widget* small = child(panel, "Panel_xiaodj");
    Widget* big = child(panel, "Panel_dadj");
    // Clears the stars before the count is known; a record with a negative level skips the block
    // below and so ends with none.
    showStars(index, 0);
    if (detailShows(index)) {
        clearDetailStars();
    }
    Widget* upgrade = child(big, "Button_djsj01");
    showPrice(child(upgrade, "Image_411"), child(upgrade, "AtlasLabel_412"), record->jinbi);
    // A button without a price is drawn dull. The last level is left out because its button gets
    // another picture further down.
    if (auto* button = dynamic_cast<engine::ui::Button*>(upgrade); button != nullptr && record->level < kMaxLevel) {
        button->setBright(record->jinbi != SXml::kNoPrice);
    }
    if (detailShows(index)) {
        showDetailPrice(*record);
    }
    for (Widget* view : {small, big}) {
        if (Widget* level = view != nullptr ? seek(view, "AtlasLabel_djdj01") : nullptr) {
            setText(level, std::to_string(record->level));
        }
    }
    if (record->level >= 0) {
        UserData* player = UserData::getInstance();
        const int stage = player->getChujuJieduan(index);
        // Holds one more than the number of lit stars, since the calls below pass stars - 1. Stage
        // 0 lights none; a decoration with pinzhi 2 gives 3 here and lights two.
        int stars = stage + 1;
        show(upgrade, true);
        show(child(big, "Button_djjj01"), false);
        if (detailShows(index)) {
            showDetailKind(index, stage);
        }
        const std::string& kind = kindNames[static_cast<size_t>(index - 1)];
        if (const SlotKind* slot = slotKind(kind)) {
            // A decoration in the slot stands in for the furnishing, its quality as stars.
            const int placed = player->getZhuangshiZhuangtai(slot->slot);
            // With nothing placed the table is not fetched, which leads both lines below to their
            // defaults: the slot's empty picture and no lit star.
            const SXml* decorations = placed != 0 ? SXmlManage::getInstance()->getXml(kDecorationTable) : nullptr;
            const char* picture = decorations != nullptr ? decorations->getCString(placed, "tupian", "") : "";
            // A decoration whose row names no picture also falls back to the slot's empty picture.
            setCardPicture(index, *picture != '\0' ? picture : slot->emptyPicture);
            stars = decorations != nullptr ? decorations->getInt(placed, "pinzhi", 0) + 1 : 1;
        } else {
            const char* card = cardPicture(kind);
            setCardPicture(index, card != nullptr ? card : cardStagePicture(record->image, stage));
        }
        showStars(index, stars - 1);
        if (detailShows(index)) {
            showDetailStars(stars - 1);
        }
    }
    refreshRunning(index);
    // Has to follow the drawing above, which shows the button and its price for any level. Here
    // the finished kind loses its touch, price and free badge.
    if (record->level >= kMaxLevel) {
        if (auto* button = dynamic_cast<engine::ui::Button*>(upgrade)) {
            button->setTouchEnabled(false);
            // The picture is drawn as it is: the button's insets are for its green face.
            button->setScale9Enabled(false);
            button->loadTextureNormal(kMaxedPicture);
        }
        show(child(upgrade, "Image_411"), false);
        show(child(upgrade, "AtlasLabel_412"), false);
        showFreeBadge(child(upgrade, "AtlasLabel_412"), false);
        if (Widget* detail = child(big, "Button_407")) {
            detail->setTouchEnabled(false);
        }
    }
}

void ShengJi::showStars(int index, int count) const
{
    Widget* panel = kindPanel(index);
    Widget* small = child(panel, "Panel_xiaodj");
    // The stars of the large card lie one step deeper, in a second panel that has the same name as
    // its parent.
    Widget* nested = child(child(panel, "Panel_dadj"), "Panel_dadj");
    for (Widget* holder : {small, nested}) {
        for (int n = 1; n <= kStars; ++n) {
            if (Widget* star = child(holder, engine::formatString("Image_xiaodj0%d", n))) {
                // A star may be in the middle of an action; stopping it and restoring full opacity
                // keeps it from being left half faded or changing again after this call.
                star->stopAllActions();
                star->setOpacity(255);
                star->setVisible(n <= count);
            }
        }
    }
}

// Gives the picture widgets of a card: up to eight pieces for csd, one for the other kinds. Pieces
// that are missing are left out, so callers need no null check, and an index without a panel gives
// an empty list.
std::vector<Widget*> ShengJi::cardPictures(int index) const
{
    std::vector<Widget*> pictures;
    Widget* panel = kindPanel(index);
    if (panel == nullptr) {
        return pictures;
    }
    if (kindNames[static_cast<size_t>(index - 1)] == "csd") {
        for (int piece = 1; piece <= kBeltPieces; ++piece) {
            if (Widget* picture = child(panel, engine::formatString("Image_tu_%d", piece))) {
                pictures.push_back(picture);
            }
        }
    } else if (Widget* picture = child(panel, "Image_tu")) {
        pictures.push_back(picture);
    }
    return pictures;
}

void ShengJi::setCardPicture(int index, const std::string& file) const
{
    for (Widget* picture : cardPictures(index)) {
        // For this kind the file goes onto the buttons inside the picture, not onto the picture
        // itself.
        if (kindNames[static_cast<size_t>(index - 1)] == "yinliao") {
            // The drinks counter shows its drinks: three buttons that take no touch.
            for (int drink = kFirstDrink; drink <= kLastDrink; ++drink) {
                if (auto* button = dynamic_cast<engine::ui::Button*>(
                        child(picture, engine::formatString("Button_anniu_%d", drink)))) {
                    button->setTouchEnabled(false);
                    button->loadTextureNormal(file);
                }
            }
        } else if (auto* image = dynamic_cast<engine::ui::ImageView*>(picture)) {
            image->loadTexture(file);
        }
    }
}

void ShengJi::setCardOpacity(int index, uint8_t opacity) const
{
    for (Widget* picture : cardPictures(index)) {
        picture->setOpacity(opacity);
    }
}

void ShengJi::setCardTouch(int index, bool touchable) const
{
    for (Widget* picture : cardPictures(index)) {
        picture->setTouchEnabled(touchable);
    }
}

// The level itself is enough: with an unlock of 5, level 4 is locked and 5 is not. The index is
// used unchecked, so it must be from 1 to the number of kinds.
bool ShengJi::locked(int index) const
{
    const int unlock = unlockLevel(kindNames[static_cast<size_t>(index - 1)]);
    return UserData::getInstance()->getGuankaTh() < unlock;
}

// Full opacity marks what the player has: a level of at least 1, or a decoration in the kind's
// slot. The slot of zhuangxiu is not asked for, since the callers leave that card's opacity alone.
uint8_t ShengJi::restingOpacity(int index) const
{
    const ShengJiData* record = data(index);
    if (record != nullptr && record->level >= 1) {
        return 255;
    }
    const std::string& kind = kindNames[static_cast<size_t>(index - 1)];
    const int slot = kind == "zhuangxiu" ? 0 : decorationSlot(kind);
    return slot != 0 && UserData::getInstance()->getZhuangshiZhuangtai(slot) != 0 ? 255 : kDimmed;
}

// Collapses all cards and brings lock, opacity and label in line with the player's progress. It is
// both the first state of the board and the way back from an expanded card.
void ShengJi::showXiaoDaoJu()
{
    expanded = 0;
    for (int index = 1; index <= kKinds; ++index) {
        Widget* panel = kindPanel(index);
        if (panel == nullptr) {
            continue;
        }
        Widget* small = child(panel, "Panel_xiaodj");
        show(small, true);
        show(child(panel, "Panel_dadj"), false);
        const std::string& kind = kindNames[static_cast<size_t>(index - 1)];
        const bool isLocked = locked(index);
        if (kind != "zhuangxiu") {
            setCardOpacity(index, restingOpacity(index));
        }
        if (isLocked) {
            // A locked kind stays untouchable: nothing here makes it touchable again.
            setCardTouch(index, false);
            show(small, false);
        }
        if (Widget* lock = child(panel, "Label_suo")) {
            lock->setVisible(isLocked);
            // A card that opens past the last level is a furnishing still to come.
            const int unlock = unlockLevel(kind);
            // The label is written even when it is hidden. For an unlock of 4, withNumber puts 4
            // into the sentence from the word table.
            setText(lock, unlock > UserData::kMaxLevel ? word("jingqingqidai") : withNumber(word("dijiguankaiqi"), unlock));
        }
    }
}

void ShengJi::daojuCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* picture = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || picture == nullptr) {
        return;
    }
    // The tag set by bindKind is the only link from the picture to its kind; a tag that fits no
    // panel is logged and ignored.
    const int index = picture->getTag();
    Widget* panel = kindPanel(index);
    if (panel == nullptr) {
        engine::log("ShengJi: a card picture carries tag %d, no kind", index);
        return;
    }
    playClickSound();
    // All cards are collapsed first, so opening one closes the one that was open. The locked ones
    // are also made untouchable again.
    showXiaoDaoJu();
    show(child(panel, "Panel_xiaodj"), false);
    show(child(panel, "Panel_dadj"), true);
    expanded = index;
    const std::string& kind = kindNames[static_cast<size_t>(index - 1)];
    // A furnishing still at level 0 is shown in kPicked while its card is open, unless a
    // decoration already gives it full opacity. data() is used unchecked here: each index with a
    // panel must also have a record.
    if (data(index)->level <= 0 && kind != "zhuangxiu") {
        setCardOpacity(index, restingOpacity(index) == 255 ? 255 : kPicked);
    }
}

// A touch on the board itself, outside the cards' own touch targets, folds the open card.
void ShengJi::panelCallBack(engine::Ref*, Widget::TouchEventType type)
{
    if (type == Widget::TouchEventType::ENDED) {
        showXiaoDaoJu();
    }
}

void ShengJi::menuCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || button == nullptr) {
        return;
    }
    playClickSound();
    const std::string& name = button->getName();
    if (name == "Button_fanhui") {
        close();
    } else if (name == "Button_guanbi_0") {
        show(widget("Panel_xiangqing"), false);
    } else if (name == "Button_xzwc01") {
        // Reached only from the information panel; the button of the same name in the detail panel
        // has another handler.
        xinxiShown = false;
        show(widget("Panel_sjxx01"), false);
    } else if (name == "Button_hj01") {
        changeDecoration(xiangqingIndex, button);
    }
}

void ShengJi::close()
{
    if (RootLayer* root = RootLayer::get()) {
        // Resumes the game and redraws the room before the screen goes, so that upgrades and
        // placed decorations show underneath.
        root->pauseGameLayer(false);
        root->refreshZhuangxiu();
    }
    // The timers stop here because the removal is only scheduled: close runs inside the touch
    // callback of a button that belongs to this layer, which must outlive that call.
    unscheduleAllCallbacks();
    FrameEndRemoval::schedule(this);
}

// Reads the balances anew on every tick, so coins or diamonds changed elsewhere appear without a
// message to this screen.
void ShengJi::updateMoney(float)
{
    UserData* player = UserData::getInstance();
    setText(widget("AtlasLabel_jinbi"), std::to_string(player->getJinbi()));
    setText(widget("AtlasLabel_zuanshi"), std::to_string(player->getZuanshi()));
}

// --- widgets --------------------------------------------------------------------------------

Widget* ShengJi::kindPanel(int index) const
{
    // Tags and looked-up indices arrive here unfiltered; one outside the list gives null, which
    // child and show accept. Index 2 leads to "Panel_csd".
    if (index < 1 || static_cast<size_t>(index) > kindNames.size()) {
        return nullptr;
    }
    return widget("Panel_" + kindNames[static_cast<size_t>(index - 1)]);
}

// Looks for a child by name and logs when there is none. A null parent gives null without a log,
// so calls can be nested and only the first missing link is reported.
Widget* ShengJi::child(Widget* parent, const std::string& name) const
{
    if (parent == nullptr) {
        return nullptr;
    }
    auto* found = dynamic_cast<Widget*>(parent->getChildByName(name));
    if (found == nullptr) {
        engine::log("ShengJi: \"%s\" has no widget \"%s\"", parent->getName().c_str(), name.c_str());
    }
    return found;
}

Widget* ShengJi::seek(Widget* under, const std::string& name) const
{
    return ScreenLayout::find(under, name, kScreen);
}

Widget* ShengJi::widget(const std::string& name) const
{
    return seek(layoutRoot, name);
}

void ShengJi::show(Widget* widget, bool shown) const
{
    if (widget != nullptr) {
        widget->setVisible(shown);
    }
}

void ShengJi::setText(Widget* widget, const std::string& text) const
{
    // The cast gives null both for a missing widget and for one that holds no text, and in either
    // case nothing happens.
    if (auto* label = dynamic_cast<engine::LabelProtocol*>(widget)) {
        label->setString(text);
    }
}

// Three cases: 250 shows the coin picture and "250", 0 hides both and shows the free badge, and a
// negative amount shows neither price nor badge.
void ShengJi::showPrice(Widget* money, Widget* price, int amount) const
{
    const bool priced = amount > 0;
    show(money, priced);
    show(price, priced);
    if (priced) {
        setText(price, std::to_string(amount));
    }
    showFreeBadge(price, amount == 0);
}

void ShengJi::showFreeBadge(Widget* price, bool shown) const
{
    auto* holder = price != nullptr ? dynamic_cast<Widget*>(price->getParent()) : nullptr;
    if (holder == nullptr) {
        return;
    }
    // The badge is created the first time it is needed and found again by its name later, so
    // repeated redraws do not pile up copies. Hiding one that was never created does nothing.
    auto* badge = dynamic_cast<Widget*>(holder->getChildByName(kFreeBadgeName));
    if (badge == nullptr && shown) {
        badge = engine::ui::ImageView::create(kFreeBadgePicture, Widget::TextureResType::LOCAL_FILE);
        if (badge == nullptr) {
            engine::log("ShengJi: no free badge picture %s", kFreeBadgePicture);
            return;
        }
        badge->setName(kFreeBadgeName);
        // Placed relative to the price label and added to the same parent, so both use the same
        // coordinates.
        badge->setPosition(engine::Vec2(price->getPositionX() - kFreeBadgeShift, price->getPositionY()));
        holder->addChild(badge);
    }
    show(badge, shown);
}
