// The upgrade screen's timed upgrades: start for coins, the countdown on the device clock,
// finish-now for diamonds, the completion and its info panel.
#include <algorithm>
#include <climits>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/scene/CallFunc.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/PlayerBatch.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/data/SXml.h"
#include "game/tutorial/GuideManage.h"
#include "game/screens/home/ShengJi.h"
#include "game/core/Sound.h"
#include "game/net/TongjiFunctions.h"
#include "game/player/UserData.h"

namespace {

using engine::ui::Widget;

const char* const kEvent = "shengjicishu";
const char* const kCompletionArmature = "dqita";
const char* const kCompletionMovement = "shengji01";
const int kStars = 5;

// Fills one index into a format: "shengji_time_%d" with 3 gives "shengji_time_3". It also builds
// widget names and picture paths, so each format must hold exactly one %d.
std::string key(const char* format, int index)
{
    return engine::formatString(format, index);
}

int stored(const char* format, int index)
{
    // A key that was never written reads as 0, which for "shengji_index_%d" means no upgrade is
    // running.
    return GameTools::getIntForKey(key(format, index).c_str(), 0);
}

void store(const char* format, int index, int value)
{
    GameTools::setIntForKey(key(format, index).c_str(), value);
}

void count(const std::string& label)
{
    tongjiEvent(kEvent, label.c_str());
}

bool movementEnded(editor::MovementEventType type)
{
    return type == editor::MovementEventType::COMPLETE || type == editor::MovementEventType::LOOP_COMPLETE;
}

} // namespace

// The arrays have 20 entries for 14 kinds, indexed by the kind itself, so entry 0 stays unused by
// the upgrades. An index outside the array reads as not running.
int ShengJi::getShengjiZhong(int index) const
{
    return index >= 0 && index < kSlots ? shengjiZhong[static_cast<size_t>(index)] : 0;
}

int ShengJi::getShengyuShijian(int index) const
{
    return index >= 0 && index < kSlots ? shengyuShijian[static_cast<size_t>(index)] : 0;
}

int ShengJi::progressPercent(int duration, int remaining)
{
    // This test also protects std::clamp below, whose upper bound must not be less than its lower
    // one.
    if (duration <= 0) {
        return 0;
    }
    const long long done = static_cast<long long>(duration) - std::clamp(remaining, 0, duration);
    // For 600 seconds with 150 left, 450 * 100 / 600 gives 75. An overdue remaining of -30 is
    // clamped to 0 and gives 100.
    return static_cast<int>(done * 100 / duration);
}

// For a start at 1000 and a duration of 600, a clock at 1250 leaves 350. At 900 the plain result
// would be 700 and is capped at 600. At 1700 it is -100, and callers take zero or less as due.
int ShengJi::storedRemaining(int index) const
{
    // Widened: the stored values are outside data and may be anything.
    const long long duration = std::max(0, stored("shengji_time_%d", index));
    const long long elapsed =
        static_cast<long long>(UserData::getInstance()->deviceTime()) - stored("shengji_kaishi_%d", index);
    // A clock set back never makes the wait longer than the upgrade takes.
    const long long left = std::min(duration - elapsed, duration);
    // The duration already bounds the value from above, so only the lower end needs a limit before
    // narrowing to int.
    return static_cast<int>(std::max<long long>(left, INT_MIN));
}

void ShengJi::shengjiCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || button == nullptr) {
        return;
    }
    const int tag = button->getTag();
    // The offsets are tested from the highest down because each test is a plain "greater than":
    // 305 also exceeds 200 and 100. So 5 starts kind 5, 205 finishes it and 305 opens its
    // decoration slot.
    if (tag > kDecorationTag) {
        changeDecoration(tag - kDecorationTag, button);
    } else if (tag > kFinishTag) {
        finishNow(tag - kFinishTag);
    } else if (tag > kAdvanceTag) {
        engine::log("ShengJi: the advance button of kind %d does nothing", tag - kAdvanceTag);
    } else {
        startUpgrade(tag);
    }
}

// All refusals come before anything is paid or stored. The members that describe the running
// upgrade change only after the batch has succeeded, so a failed save leaves the screen as it was.
void ShengJi::startUpgrade(int index)
{
    // The null check also guards the array accesses below, since an index with a record lies
    // within 1 to 14.
    const ShengJiData* record = data(index);
    if (record == nullptr) {
        engine::log("ShengJi: no furnishing %d to upgrade", index);
        return;
    }
    // Counted before the checks, so this label covers refused attempts too; the one at the end of
    // the method counts only upgrades that started.
    count(word("shengjidaojucishu"));
    // A price below zero means the tables have none. Without this test, subtracting it would add
    // coins.
    if (shengjiZhong[static_cast<size_t>(index)] != 0 || record->level >= kMaxLevel || record->jinbi < 0) {
        engine::log("ShengJi: kind %d cannot start an upgrade (running %d, level %d, price %d)", index,
            shengjiZhong[static_cast<size_t>(index)], record->level, record->jinbi);
        return;
    }
    UserData* player = UserData::getInstance();
    // Exactly the price is enough.
    if (player->getJinbi() < record->jinbi) {
        if (RootLayer* root = RootLayer::get()) {
            root->showJinbiBuzu(true);
        }
        return;
    }
    // The coins and the running upgrade are stored together.
    if (!PlayerBatch::run("the upgrade's start", [this, player, record, index] {
            player->addJinbi(-record->jinbi);
            store("shengji_kaishi_%d", index, player->deviceTime());
            // The duration is kept with the start, so a later change of the table does not alter
            // an upgrade already bought.
            store("shengji_time_%d", index, record->shijian);
            store("shengji_index_%d", index, 1);
        })) {
        return;
    }
    playSound("shengjianniu", false);
    // Set before showShengJiZhong, which draws the countdown from this array.
    shengyuShijian[static_cast<size_t>(index)] = record->shijian;
    shengjiZhong[static_cast<size_t>(index)] = 1;
    // Each new upgrade may be announced to the guide once more when it falls due.
    guideTold[static_cast<size_t>(index)] = false;
    showShengJiZhong(index);
    if (RootLayer* root = RootLayer::get()) {
        root->showPrompt(word("kaishijianzao").c_str(), nullptr, RootLayer::kPromptSeconds);
    }
    count(withNumber(word("tongjidaojushengjizongcishu"), index));
}

// Pays diamonds and then goes through beginShengJi, the same completion an upgrade reaches when
// its time runs out.
void ShengJi::finishNow(int index)
{
    const ShengJiData* record = data(index);
    if (record == nullptr || shengjiZhong[static_cast<size_t>(index)] == 0 || record->zuanshi < 0) {
        // Finishing pays for the time left: with nothing running it would be a free level.
        engine::log("ShengJi: kind %d has no running upgrade to finish", index);
        return;
    }
    UserData* player = UserData::getInstance();
    if (player->getZuanshi() < record->zuanshi) {
        if (RootLayer* root = RootLayer::get()) {
            root->showShouChongLiBao(2, true, 0);
        }
        return;
    }
    // The diamonds and the finished level are stored together.
    if (!PlayerBatch::run("the upgrade's finish", [this, player, record, index] {
            player->addZuanshi(-record->zuanshi);
            // This opens a further batch within the running one, so the payment, the new level and
            // the cleared running key belong together.
            beginShengJi(index);
        })) {
        // beginShengJi may already have cleared the running flag in memory when the outer batch
        // fails, so the flag and the widgets are read back from the stored state.
        refreshRunning(index);
        return;
    }
    count(word("shengjikouzuanshichenggongcishu"));
}

// Makes memory and widgets follow the stored keys, used after a batch has failed. The index is
// used unchecked and must be a valid kind.
void ShengJi::refreshRunning(int index)
{
    shengjiZhong[static_cast<size_t>(index)] = stored("shengji_index_%d", index) != 0 ? 1 : 0;
    if (shengjiZhong[static_cast<size_t>(index)] == 0) {
        Widget* panel = kindPanel(index);
        Widget* big = child(panel, "Panel_dadj");
        show(child(child(panel, "Panel_xiaodj"), "Image_djjd01"), false);
        show(child(big, "Image_djjd01"), false);
        show(child(big, "Button_djwc01"), false);
        if (detailShows(index)) {
            showDetailRunning(index, false);
        }
        return;
    }
    shengyuShijian[static_cast<size_t>(index)] = storedRemaining(index);
    // A due upgrade shows its full bar until the next tick completes it.
    showShengJiZhong(index);
}

// Swaps the card's start buttons for the finish button and shows both countdowns. shengyuShijian
// must be current beforehand, because the last call draws from it.
void ShengJi::showShengJiZhong(int index)
{
    Widget* panel = kindPanel(index);
    Widget* big = child(panel, "Panel_dadj");
    show(child(big, "Button_djsj01"), false);
    show(child(big, "Button_djjj01"), false);
    show(child(big, "Button_djwc01"), true);
    show(child(child(panel, "Panel_xiaodj"), "Image_djjd01"), true);
    show(child(big, "Image_djjd01"), true);
    if (detailShows(index)) {
        showDetailRunning(index, true);
    }
    updateShengJiTime(index);
}

void ShengJi::updateShengJiTime(int index)
{
    const ShengJiData* record = data(index);
    Widget* panel = kindPanel(index);
    if (record == nullptr || panel == nullptr) {
        return;
    }
    const int remaining = shengyuShijian[static_cast<size_t>(index)];
    const std::string text = GameTools::getTimeString(remaining, ":");
    // The bar measures the upgrade that was bought, whatever the table says now.
    const int percent = progressPercent(stored("shengji_time_%d", index), remaining);
    Widget* big = child(panel, "Panel_dadj");
    Widget* finish = child(big, "Button_djwc01");
    showPrice(child(finish, "Image_zs01"), child(finish, "AtlasLabel_412"), record->zuanshi);
    // The small and the expanded form of the card have their own countdown with equally named
    // parts. Both are filled whichever is visible, so expanding the card shows the right time at
    // once.
    for (Widget* box : {child(child(panel, "Panel_xiaodj"), "Image_djjd01"), child(big, "Image_djjd01")}) {
        setText(child(box, "AtlasLabel_410"), text);
        if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(child(box, "ProgressBar_djjd02"))) {
            bar->setPercent(static_cast<float>(percent));
        }
    }
    if (detailShows(index)) {
        showDetailTime(text, percent);
    }
}

// Runs through all kinds on each tick. A running one is either redrawn with its new remaining time
// or, at zero or less, handed to dueUpgrade.
void ShengJi::updateShengJi(float)
{
    for (int index = 1; index <= kKinds; ++index) {
        // At most one index matches, so the rental clock is drawn once per tick, and not at all
        // before a detail was shown.
        if (detailShows(index)) {
            updateDecorationClock();
        }
        if (shengjiZhong[static_cast<size_t>(index)] == 0) {
            continue;
        }
        // From the stored start each time: no drift, whatever the frames did meanwhile.
        shengyuShijian[static_cast<size_t>(index)] = storedRemaining(index);
        if (shengyuShijian[static_cast<size_t>(index)] > 0) {
            updateShengJiTime(index);
            continue;
        }
        dueUpgrade(index);
    }
}

// Returning without completing leaves the stored state alone, so the upgrade stays due and is
// tried again on the next tick. This also handles two kinds due in one tick: the first sets
// xinxiShown in beginShengJi, and the second then waits.
void ShengJi::dueUpgrade(int index)
{
    if (!isVisible() || xinxiShown) {
        UserData* player = UserData::getInstance();
        // The flag keeps the badge from being lit again on every tick while the upgrade waits.
        if (player->getShengjiTishi() == 0) {
            player->setShengjiTishi(1);
            lightMenuBadge();
        }
        return;
    }
    show(widget("Panel_xiangqing"), false);
    GuideManage* guide = GuideManage::getInstance();
    if (guide->getRunning()) {
        // The guide finishes the upgrade its own way; it hears of it once.
        if (!guideTold[static_cast<size_t>(index)]) {
            guideTold[static_cast<size_t>(index)] = true;
            guide->nextStep();
        }
        return;
    }
    beginShengJi(index);
}

// Each step of the search may find nothing, such as when the menu screen is absent; then the badge
// is simply left alone.
void ShengJi::lightMenuBadge() const
{
    RootLayer* root = RootLayer::get();
    engine::Node* menu = root != nullptr ? root->screen(RootLayer::Screen::Menu) : nullptr;
    auto* button = dynamic_cast<Widget*>(menu != nullptr ? RootLayer::findNamed(menu, "Button_menu_1") : nullptr);
    if (Widget* badge = button != nullptr ? engine::ui::WidgetSeek::findByName(button, "Image_110") : nullptr) {
        badge->setVisible(true);
    }
}

void ShengJi::beginShengJi(int index)
{
    const ShengJiData* record = data(index);
    if (record == nullptr) {
        engine::log("ShengJi: no furnishing %d to complete", index);
        return;
    }
    // Holds back other due upgrades while this one's animation and info panel are on.
    xinxiShown = true;
    lastIndex = index;
    // Copied before initShengJiData reloads the records, since the info panel shows the old effect
    // next to the new one.
    oldBaifenbi = record->baifenbi;
    count(word("shengjichenggongcishu"));
    playSound("xx1", false);
    playCompletion(index);
    if (detailShows(index)) {
        playDetailCompletion(index);
    }
    // The new level and the end of the upgrade are stored together.
    if (!PlayerBatch::run("the upgrade's end", [this, index] {
            UserData::getInstance()->addChuju(index, 1);
            store("shengji_index_%d", index, 0);
        })) {
        // The level was not stored, so the card returns to what the keys say and the reload below
        // is skipped.
        refreshRunning(index);
        return;
    }
    shengjiZhong[static_cast<size_t>(index)] = 0;
    guideTold[static_cast<size_t>(index)] = false;
    // The records are reloaded first because the cards are drawn from them. Do not use the record
    // pointer after this call, as the reload can replace the entry it points to.
    initShengJiData();
    updateAllDaoJu();
    showXiaoDaoJu();
    show(widget("Panel_xiangqing"), false);
}

void ShengJi::playCompletion(int index)
{
    Widget* small = child(kindPanel(index), "Panel_xiaodj");
    Widget* target = child(small, "Image_301");
    const std::string name = key("armature_shengjizhong_%d", index);
    if (small != nullptr) {
        // Clears an effect left from an earlier completion of this kind, so only one carries this
        // name.
        small->removeChildByName(name);
    }
    editor::Armature* effect = small != nullptr ? editor::Armature::create(kCompletionArmature) : nullptr;
    if (effect == nullptr || target == nullptr) {
        // Without the animation the completion goes on at once, so no touch stays blocked.
        engine::log("ShengJi: no completion animation for kind %d", index);
        runAction(engine::CallFunc::create([this] { completionEnded(nullptr); }));
        return;
    }
    effect->setName(name);
    effect->setPosition(target->getPosition());
    small->addChild(effect);
    // Paired with the call passing true in completionEnded. Every way out of the animation has to
    // reach that method, or this state would remain.
    GameTools::setZheZhao(this, false);
    effect->getAnimation()->setMovementEventCallFunc(
        [this](editor::Armature* armature, editor::MovementEventType type, const std::string&) {
            if (movementEnded(type)) {
                completionEnded(armature);
            }
        });
    effect->getAnimation()->play(kCompletionMovement, -1, -1);
}

// Called with the finished armature, or with null when no animation could be played; the guide
// step and the info panel follow in both cases.
void ShengJi::completionEnded(editor::Armature* armature)
{
    GameTools::setZheZhao(this, true);
    if (UserData::getInstance()->getIsYinDao()) {
        GuideManage::getInstance()->nextStep();
    }
    showShengJiXinXi();
    if (armature != nullptr) {
        // Without its listener a looping armature cannot report another end, which would advance
        // the guide and open the panel a second time.
        armature->getAnimation()->setMovementEventCallFunc(editor::ArmatureAnimation::MovementListener());
        armature->removeFromParent();
    }
}

void ShengJi::showShengJiXinXi()
{
    // lastIndex is 0 until a first completion, and that has no record, so the method then does
    // nothing.
    const ShengJiData* record = data(lastIndex);
    Widget* info = widget("Panel_sjxx01");
    if (record == nullptr || info == nullptr) {
        return;
    }
    const int stage = UserData::getInstance()->getChujuJieduan(lastIndex);
    info->setVisible(true);
    if (auto* title = dynamic_cast<engine::ui::ImageView*>(seek(info, "Image_xq_biaoti"))) {
        title->loadTexture(lastIndex < 9 ? key("shengji2/sj019_%d.png", record->tupian) : "shengji2/sj019.png",
            Widget::TextureResType::SPRITE_FRAME);
    }
    if (auto* icon = dynamic_cast<engine::ui::ImageView*>(seek(info, "Image_ptgc01"))) {
        // The stage picks the picture one number higher, so stage 2 loads "03.png", while the same
        // stage lights two stars below.
        icon->loadTexture("daojushengji/icon/" + record->image + key("0%d.png", stage + 1));
    }
    Widget* stars = seek(info, "Panel_zsx01_0");
    for (int n = 1; n <= kStars; ++n) {
        show(stars != nullptr ? seek(stars, key("Image_xing%d", n)) : nullptr, n <= stage);
    }
    Widget* levels = seek(info, "Image_dj01");
    // The record was already reloaded with the new level, so the old one is one less: level 6
    // shows 5 and 6.
    setText(levels != nullptr ? seek(levels, "AtlasLabel_sjs1") : nullptr, std::to_string(record->level - 1));
    setText(levels != nullptr ? seek(levels, "AtlasLabel_sjs2") : nullptr, std::to_string(record->level));
    Widget* effect = seek(info, "Image_dj02");
    setText(effect != nullptr ? seek(effect, "Label_sjsx01") : nullptr, record->miaoshu);
    // The effect digits draw ':' as the percent sign and ';' as the arrow.
    setText(effect != nullptr ? seek(effect, "AtlasLabel_sjs1") : nullptr, key("%d:", oldBaifenbi));
    // The two labels read as one line: an old effect of 20 gives "20:" and a new one of 25 gives
    // ";25:", drawn as 20%→25%.
    setText(effect != nullptr ? seek(effect, "AtlasLabel_sjs2") : nullptr, key(";%d:", record->baifenbi));
    show(seek(info, "Image_dj03"), false);
}
