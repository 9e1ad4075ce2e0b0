// The upgrade screen's detail panel: one furnishing's effect bars, its stars and price, and
// on the four decoration slots the decoration placed there with its rental clock and the
// way to the decoration picker.
#include <algorithm>
#include <cstdlib>

#include "engine/director/Director.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/LoadingBar.h"
#include "game/core/RootLayer.h"
#include "game/base/TextPieces.h"
#include "game/core/GameTools.h"
#include "game/core/Sound.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/player/UserData.h"
#include "game/screens/home/ShengJi.h"
#include "game/screens/home/ZhuangShiLayer.h"

namespace {

using engine::ui::Widget;

const char* const kDecorationTable = "xml/zhuangshi.xml";
const int kStars = 5;
// The effect of a "xianshi" value at full quality, in percent of the bar.
const int kFullQuality = 30;
// The picker is a child of this screen at z 20, and the completion effect is a child of the detail
// board at z 10, so each number only orders its own siblings.
const int kPickerZ = 20;
const int kArmatureZ = 10;

// "now→next%" in the effect strip's signs (';' the arrow, ':' the percent), or "now%"
// when nothing follows; a row never reads a bare "→0%".
std::string effectNumber(long long now, long long next)
{
    // The next value counts only when it is greater: 6 and 8 give "6;8:", while 10 and 10 give
    // "10:". The arguments are 64-bit to match %lld.
    return next > now ? engine::formatString("%lld;%lld:", now, next) : engine::formatString("%lld:", now);
}

// A decoration slot's icon while nothing is placed in it.
struct EmptyIcon {
    const char* kind;
    const char* icon;
};
// Used by showDetailKind when a decoration slot has nothing placed, or when the decoration table
// gives no icon for what is placed.
const EmptyIcon kEmptyIcons[] = {{"zhuangxiu", "daojushengji/icon/zhuangxiu01.png"},
    {"dianshi", "daojushengji/icon/dianshi01.png"}, {"diaodeng", "daojushengji/icon/diaodeng01.png"},
    {"zcm", "daojushengji/icon/zcm01.png"}};

const char* emptyIcon(const std::string& kind)
{
    for (const EmptyIcon& entry : kEmptyIcons) {
        if (kind == entry.kind) {
            return entry.icon;
        }
    }
    return "";
}

// Does nothing for a null widget, for one that is not an image, or for an empty file name, so the
// old picture stays and callers may pass the result of a failed lookup.
void loadFile(Widget* image, const std::string& file)
{
    if (auto* view = dynamic_cast<engine::ui::ImageView*>(image); view != nullptr && !file.empty()) {
        view->loadTexture(file);
    }
}

void setBar(Widget* bar, int percent)
{
    // A missing bar passes through here as null and is ignored, so callers need not check their
    // lookups.
    auto* loading = dynamic_cast<engine::ui::LoadingBar*>(bar);
    // A value outside the bar's range leaves it as it was.
    if (loading != nullptr && percent >= 0 && percent <= 100) {
        loading->setPercent(static_cast<float>(percent));
    }
}

// Multiplies before dividing so the fraction is not lost, and in 64 bits so the product cannot
// overflow an int: 15 of 60 gives 1500 / 60 = 25. A whole of zero gives 0 instead of a division by
// zero.
int percentOf(long long part, long long whole)
{
    return whole != 0 ? static_cast<int>(part * 100 / whole) : 0;
}

} // namespace

std::vector<int> ShengJi::xianshiValues(const std::string& xianshi)
{
    std::vector<int> values;
    for (const std::string& piece : TextPieces::pieces(xianshi, ';')) {
        // atoi turns a piece that does not start with a number into 0, so such a piece still takes
        // its place in the list and the order of the rows holds.
        values.push_back(std::atoi(piece.c_str()));
    }
    return values;
}

// A null value selects the level table's percents, otherwise the value is scaled by jiacheng. With
// jiacheng 3 and a value of 2 the number is "6;8:", the front bar 3 * 100 * 2 / 30 = 20 and the
// back bar 400 * 2 / 30 = 26, rounded down.
ShengJi::EffectRow ShengJi::effectRow(const ShengJiData& record, int jiacheng, const int* value)
{
    EffectRow row;
    if (value == nullptr) {
        row.number = effectNumber(record.baifenbi, record.nextBaifenbi);
        row.front = percentOf(record.baifenbi, record.maxBaifenbi);
        row.back = percentOf(record.nextBaifenbi, record.maxBaifenbi);
        return row;
    }
    // Held in 64 bits so that the products with jiacheng below are computed wide as well.
    const long long v = *value;
    // The next step is the effect of a decoration one star better.
    row.number = effectNumber(jiacheng * v, jiacheng < kStars ? (jiacheng + 1) * v : jiacheng * v);
    row.front = static_cast<int>(jiacheng * 100LL * v / kFullQuality);
    row.back = static_cast<int>((jiacheng * 100LL + 100) * v / kFullQuality);
    return row;
}

Widget* ShengJi::detailBoard() const
{
    return widget("Image_xiangqing_0");
}

// The button's tag is taken as the kind index without an offset, unlike the tags shengjiCallBack
// handles. Touch phases other than ENDED are ignored, so one tap opens the panel once.
void ShengJi::xiangqingCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    const auto* button = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || button == nullptr) {
        return;
    }
    playClickSound();
    show(widget("Panel_xiangqing"), true);
    showXiangQing(button->getTag());
}

void ShengJi::showXiangQing(int index)
{
    // Before any kind was shown xiangqingIndex is itself -1, so a refresh finds no record and
    // returns without a log line. Any other bad index is logged.
    const int shown = index == -1 ? xiangqingIndex : index;
    const ShengJiData* record = data(shown);
    Widget* board = detailBoard();
    if (record == nullptr || board == nullptr) {
        if (shown != -1) {
            engine::log("ShengJi: no furnishing %d for the detail panel", shown);
        }
        return;
    }
    // Set only after the record and the board are known to exist, and before updateDaoJu below,
    // because detailShows compares against it.
    xiangqingIndex = shown;
    // The panel is shared by all kinds, so its buttons are retagged on each showing. For kind 3
    // they become 3, 103 and 203, which shengjiCallBack tells apart as start, advance and finish.
    const std::pair<const char*, int> tags[] = {{"Button_sj01", 0}, {"Button_jj01", kAdvanceTag}, {"Button_xzwc01", kFinishTag}};
    for (const auto& [name, offset] : tags) {
        if (Widget* button = child(board, name)) {
            button->setTag(shown + offset);
        }
    }
    if (auto* title = dynamic_cast<engine::ui::ImageView*>(child(board, "Image_xq_biaoti"))) {
        // Kinds 1 to 8 take a title numbered by the record's tupian, and kinds from 9 on share one
        // picture. showShengJiXinXi uses the same split, so change both together.
        title->loadTexture(shown < 9 ? engine::formatString("shengji2/sj019_%d.png", record->tupian) : "shengji2/sj019.png",
            Widget::TextureResType::SPRITE_FRAME);
    }
    setText(child(board, "Label_sjtj01"), record->miaoshu);
    const std::vector<int> values = xianshiValues(record->xianshi);
    // Kind indexes start at 1 and kindNames at 0, hence the minus one. The null check on the
    // record has already refused an index outside the range.
    const int slot = decorationSlot(kindNames[static_cast<size_t>(shown - 1)]);
    const int jiacheng = slot != 0 ? UserData::getInstance()->getZhuangshiJiacheng(slot) : 0;
    const EffectRow first = effectRow(*record, jiacheng, values.empty() ? nullptr : &values[0]);
    fillEffectRow(child(board, "Image_sjtjjd01"), first, true);
    // The second description decides whether there is a second row at all, and the number of
    // xianshi values only decides what that row shows.
    const bool second = !record->miaoshu1.empty();
    Widget* secondText = child(board, "Label_sjtj02");
    Widget* secondRow = child(board, "Image_sjtjjd02");
    show(secondText, second);
    show(secondRow, second);
    if (second) {
        setText(secondText, record->miaoshu1);
        // With one value the second row shows no number and repeats the first row's bars.
        const bool own = values.size() >= 2;
        fillEffectRow(secondRow, own ? effectRow(*record, jiacheng, &values[1]) : first, own);
    }
    // Runs last, when xiangqingIndex already names this kind and the detail parts guarded by
    // detailShows will act for it.
    updateDaoJu(shown, SXmlManage::getInstance()->getXml(kDaojuTable));
}

void ShengJi::fillEffectRow(Widget* row, const EffectRow& values, bool numberShown) const
{
    if (row == nullptr) {
        return;
    }
    // A hidden number keeps its old text, which does no harm because showing it again also
    // rewrites it.
    Widget* number = child(row, "AtlasLabel_sjs1_0");
    show(number, numberShown);
    if (numberShown) {
        setText(number, values.number);
    }
    // The front bar is the effect now and the back bar the effect after the next step, so the part
    // of the back bar that sticks out is the gain.
    setBar(child(row, "ProgressBar_sjtjt02"), values.front);
    setBar(child(row, "ProgressBar_sjtjt01"), values.back);
}

// --- parts refreshed with the card ------------------------------------------------------------

void ShengJi::clearDetailStars() const
{
    Widget* stars = child(detailBoard(), "Panel_dadj");
    for (int n = 1; n <= kStars; ++n) {
        if (Widget* star = child(stars, engine::formatString("Image_xiaodj0%d", n))) {
            // An action stopped midway would leave the star at whatever opacity it had reached, so
            // the opacity is put back to full before the star is hidden.
            star->stopAllActions();
            star->setOpacity(255);
            star->setVisible(false);
        }
    }
}

// Sets visibility only. Running actions and opacity are left alone; clearDetailStars resets those.
void ShengJi::showDetailStars(int count) const
{
    Widget* stars = child(detailBoard(), "Panel_dadj");
    for (int n = 1; n <= kStars; ++n) {
        show(child(stars, engine::formatString("Image_xiaodj0%d", n)), n <= count);
    }
}

void ShengJi::showDetailPrice(const ShengJiData& record) const
{
    Widget* board = detailBoard();
    // The coin price and the diamond price share the label AtlasLabel_sjxh01, so the icon of the
    // other currency has to be hidden along with each change.
    showPrice(child(board, "Image_jbtp01"), child(board, "AtlasLabel_sjxh01"), record.jinbi);
    show(child(board, "Image_zstp01"), false);
}

// Needs an index from 1 to 14, because kindNames and the record are used unchecked. It first sets
// the panel to its idle state and then branches: a levelled furnishing gets its picture and coin
// price, a decoration slot its placed decoration.
void ShengJi::showDetailKind(int index, int stage) const
{
    Widget* board = detailBoard();
    if (board == nullptr) {
        return;
    }
    show(child(board, "Button_sj01"), true);
    show(child(board, "Button_jj01"), false);
    Widget* rental = seek(board, "Image_djdjs02");
    Widget* change = seek(board, "Button_hj01");
    show(rental, false);
    show(change, false);
    const std::string& kind = kindNames[static_cast<size_t>(index - 1)];
    const int slot = decorationSlot(kind);
    Widget* level = seek(board, "AtlasLabel_djdj01");
    // The level number's parent is handled instead of the number, so the plate around it appears
    // and disappears with it.
    Widget* badge = level != nullptr ? dynamic_cast<Widget*>(level->getParent()) : nullptr;
    show(badge, true);
    setText(level, std::to_string(data(index)->level));
    if (slot == 0) {
        // Picture numbers start at 1 and stages at 0, so stage 2 loads the file ending in
        // "03.png".
        loadFile(child(board, "Image_xq_tu"), engine::formatString("daojushengji/icon/%s0%d.png", data(index)->image.c_str(), stage + 1));
        showPrice(child(board, "Image_jbtp01"), child(board, "AtlasLabel_sjxh01"), data(index)->jinbi);
        return;
    }
    // A decoration slot has no levels to buy: it shows what is placed and how to change it.
    const int placed = UserData::getInstance()->getZhuangshiZhuangtai(slot);
    const SXml* decorations = placed != 0 ? SXmlManage::getInstance()->getXml(kDecorationTable) : nullptr;
    const std::string icon = decorations != nullptr ? decorations->getCString(placed, "tubiao", "") : "";
    loadFile(child(board, "Image_xq_tu"), icon.empty() ? emptyIcon(kind) : icon);
    show(change, true);
    show(rental, placed != 0);
    show(child(board, "Button_sj01"), false);
    show(child(board, "AtlasLabel_sjxh01"), false);
    show(child(board, "Image_jbtp01"), false);
    // A free price shown earlier for another kind may have left its badge beside this shared
    // label, so hiding the label and the coin alone would not be enough.
    showFreeBadge(child(board, "AtlasLabel_sjxh01"), false);
    show(badge, false);
}

// Passing false only hides the countdown and the finish button. The start button and coin price do
// not come back here; showDetailKind restores them.
void ShengJi::showDetailRunning(int index, bool running) const
{
    Widget* board = detailBoard();
    show(child(board, "Image_djjd01"), running);
    show(child(board, "Button_xzwc01"), running);
    if (!running) {
        return;
    }
    show(child(board, "Button_sj01"), false);
    show(child(board, "Button_jj01"), false);
    show(child(board, "Image_jbtp01"), false);
    // Replaces the coin price in the shared label with the diamonds for finishing, so this has to
    // run after whatever writes the coin price.
    showPrice(child(board, "Image_zstp01"), child(board, "AtlasLabel_sjxh01"), data(index)->zuanshi);
}

void ShengJi::showDetailTime(const std::string& text, int percent) const
{
    Widget* box = child(detailBoard(), "Image_djjd01");
    setText(child(box, "AtlasLabel_410"), text);
    setBar(child(box, "ProgressBar_djjd02"), percent);
}

// Needs a shown kind, since xiangqingIndex starts at -1 and is used as an index here.
// updateShengJi keeps to that by calling it only when detailShows matches an index from 1 to 14.
void ShengJi::updateDecorationClock() const
{
    const int slot = decorationSlot(kindNames[static_cast<size_t>(xiangqingIndex - 1)]);
    UserData* player = UserData::getInstance();
    const int placed = slot != 0 ? player->getZhuangshiZhuangtai(slot) : 0;
    Widget* board = detailBoard();
    if (placed == 0 || board == nullptr) {
        return;
    }
    // A rental that ran out reads 0:00:00, never a time below zero.
    const int left = std::max(0, static_cast<int>(player->getZhuangshiShengyu(placed)));
    // Hours are not padded, minutes and seconds take two digits: 3725 seconds reads 1:02:05.
    setText(seek(board, "Label_djdjs01"), engine::formatString("%d:%.2d:%.2d", left / 3600, left % 3600 / 60, left % 60));
}

void ShengJi::playDetailCompletion(int index)
{
    Widget* board = detailBoard();
    Widget* icon = child(board, "Image_xq_tu");
    if (board == nullptr || icon == nullptr) {
        return;
    }
    const std::string name = engine::formatString("armature_shengjizhong_0_%d", index);
    // Removes the effect of an earlier completion of this kind if it is still playing, so that two
    // never lie on top of each other.
    board->removeChildByName(name);
    editor::Armature* effect = editor::Armature::create("dqita");
    if (effect == nullptr) {
        engine::log("ShengJi: no completion animation on the detail of kind %d", index);
        return;
    }
    effect->setName(name);
    effect->setPosition(icon->getPosition());
    board->addChild(effect, kArmatureZ);
    // Both kinds of end are accepted, so the effect goes away after one pass even if the movement
    // is set to loop.
    effect->getAnimation()->setMovementEventCallFunc(
        [](editor::Armature* armature, editor::MovementEventType type, const std::string&) {
            if (type == editor::MovementEventType::COMPLETE || type == editor::MovementEventType::LOOP_COMPLETE) {
                armature->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
                armature->removeFromParent();
            }
        });
    effect->getAnimation()->play("shengji01", -1, -1);
}

// --- the decoration picker ----------------------------------------------------------------------

void ShengJi::changeDecoration(int index, engine::Node* from)
{
    // An index outside 1 to 14 becomes slot 0 instead of reading past kindNames.
    const int slot = index >= 1 && index <= kKinds ? decorationSlot(kindNames[static_cast<size_t>(index - 1)]) : 0;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    GameTools::setPopPosition(engine::Vec2(window.width / 2.0f, window.height / 2.0f));
    ZhuangShiLayer* picker = ZhuangShiLayer::create();
    if (picker != nullptr) {
        picker->setName(ZhuangShiLayer::kName);
        addChild(picker, kPickerZ);
        picker->setPage(ZhuangShiLayer::kDecorationPage, slot);
        // Asked only after setPage, since the page and the slot determine what there is to pick. A
        // picker with content stays open and ends the call.
        if (!picker->isEmpty()) {
            return;
        }
        picker->removeFromParent();
    }
    // Nothing to pick for this slot: the packs that bring decorations instead.
    if (from != nullptr) {
        // Stored before the promotion opens, because the promotion starts from the tapped button.
        GameTools::savePosition(from);
    }
    if (RootLayer* root = RootLayer::get()) {
        root->showGuangGao(false);
        root->showPrompt(word("meiyouzhuangshi").c_str(), nullptr, RootLayer::kPromptSeconds);
    }
}
