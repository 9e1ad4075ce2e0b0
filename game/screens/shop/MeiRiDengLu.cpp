/*
 * Shows a week of daily rewards and lets the player claim them against the server's count. init()
 * attaches the layout, fills the count-down and asks for the counts; refreshList() draws the rows
 * once a good reply has set _claimed and _claimedToday. A tap on a claim button sends a request
 * and marks it in _claimDay, and the reply clears that mark, stores the booked rewards and
 * redraws. Row order and button state derive from these three fields, while the VIP header is read
 * afresh from the player on each redraw.
 */
#include "game/screens/shop/MeiRiDengLu.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/scene/CallFunc.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/ScrollView.h"
#include "game/core/PlayerBatch.h"
#include "game/base/GameClock.h"
#include "game/base/TextPieces.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/GameTools.h"
#include "game/core/PopIn.h"
#include "game/core/RootLayer.h"
#include "game/core/ScreenLayout.h"
#include "game/core/ShopTools.h"
#include "game/core/Sound.h"
#include "game/data/SXmlManage.h"
#include "game/data/WordsFormat.h"
#include "game/net/NetManage.h"
#include "game/net/ReplyObject.h"
#include "game/net/NetReply.h"
#include "game/player/UserData.h"

namespace {

const char* const kScreen = "MeiRiDengLu";
const char* const kTable = "xml/qitiandenglu.xml";
// The highest id whose name tipCallBack() takes from xml/daojubiao.xml; from 2001 on the name
// comes from xml/zhuangshi.xml.
const int kLastProp = 2000;
const int kRowIcons = 9;
const engine::Vec2 kTipOffset(120.0f, -30.0f);

// The id and count pairs of a day's "shicaishuliang" ("id,count;id,count").
std::vector<std::pair<int, int>> rewards(int day)
{
    // A cell "1001,2;1005,1" yields (1001, 2) and (1005, 1). A missing cell yields no pairs, which
    // fillRow() draws as a row without reward icons.
    std::vector<std::pair<int, int>> pairs;
    const engine::__String* cell = SXmlManage::getInstance()->getString(kTable, std::to_string(day), "shicaishuliang");
    if (cell == nullptr) {
        return pairs;
    }
    for (const std::string& piece : TextPieces::pieces(cell->getCString(), ';')) {
        const size_t comma = piece.find(',');
        if (comma != std::string::npos) {
            pairs.emplace_back(std::atoi(piece.c_str()), std::atoi(piece.c_str() + comma + 1));
        } else {
            engine::log("MeiRiDengLu: reward \"%s\" of day %d has no count; skipped", piece.c_str(), day);
        }
    }
    return pairs;
}

} // namespace

MeiRiDengLu* MeiRiDengLu::create()
{
    return engine::createAutoreleased<MeiRiDengLu>();
}

bool MeiRiDengLu::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    const auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        menuCallBack(sender, type);
    };
    ShopTools::bind(ScreenLayout::find(_root, "Button_guanbi", kScreen), handler);
    ShopTools::bind(ScreenLayout::find(_root, "Button_chongzhi", kScreen), handler);
    if (engine::ui::Widget* tip = ScreenLayout::find(_root, "Panel_cktik01", kScreen)) {
        tip->setVisible(false);
        tip->setTouchEnabled(true);
        // Any touch on the tip, from its start, closes it.
        tip->addTouchEventListener(
            [tip](engine::Ref*, engine::ui::Widget::TouchEventType) { tip->setVisible(false); });
    }
    GameTools::swallowTouches(this);
    update(0.0f);
    initJindu();
    return true;
}

void MeiRiDengLu::onEnter()
{
    MenuLayer::onEnter();
    _home = PopIn::start(ScreenLayout::find(_root, "Panel_fl02", kScreen), ScreenLayout::find(_root, "Button_guanbi", kScreen));
}

void MeiRiDengLu::update(float)
{
    // An ended event counts 0, not backwards.
    const int left = std::max(0, UserData::getInstance()->newPlayerUntil - GameClock::now());
    ShopTools::setText(ScreenLayout::find(_root, "Label_hdjs01", kScreen), GameTools::getDayTimeString(left));
}

// Below the table's top level the saved diamond total is shown against the need, with the
// following level as the target: level 3 under a top of 10 gives next 4. At level 10 or above,
// next stays 10 and shown equals need, so nothing remains to pay.
MeiRiDengLu::Progress MeiRiDengLu::progress()
{
    const UserData* player = UserData::getInstance();
    const std::vector<VIPData>& rows = player->vipList;
    Progress values;
    values.level = player->getVipLevel();
    if (rows.empty()) {
        engine::log("MeiRiDengLu: no VIP levels are known; the header shows none");
        return values;
    }
    // The level serves as an index into the table, clamped at both ends: with five rows, level 7
    // reads row 4 and a negative level reads row 0. The earlier return on an empty table matters
    // here, as size() - 1 would wrap around.
    const size_t index = std::min(static_cast<size_t>(std::max(values.level, 0)), rows.size() - 1);
    values.need = rows[index].czzhuanshi;
    // From the table's top level on the bar stays full.
    const int top = rows.back().viplevel;
    const int have = GameTools::getIntForKey("jileivipzuanshi", 0);
    values.next = values.level < top ? values.level + 1 : top;
    values.shown = values.level < top ? have : values.need;
    return values;
}

void MeiRiDengLu::showProgress(const Progress& values)
{
    // A need of 0 would divide by zero, so it counts as complete. With 30 shown of 120 the bar
    // stands at 25 percent, the first label reads 30:120 and the second 90. Once the total passes
    // the need, the bar stops at 100 and the remainder at 0.
    const float percent = values.need > 0
        ? std::min(100.0f, static_cast<float>(values.shown) * 100.0f / static_cast<float>(values.need))
        : 100.0f;
    if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(ScreenLayout::find(_root, "ProgressBar_cz02", kScreen))) {
        bar->setPercent(std::max(0.0f, percent));
    }
    ShopTools::setText(ScreenLayout::find(_root, "AtlasLabel_czz02", kScreen),
        engine::formatString("%d:%d", values.shown, values.need));
    ShopTools::setText(ScreenLayout::find(_root, "Label_zgm01", kScreen),
        engine::formatString("%d", std::max(0, values.need - values.shown)));
}

void MeiRiDengLu::initJindu()
{
    Progress values = progress();
    values.shown = GameTools::getIntForKey("jileivipzuanshi", 0);
    showProgress(values);
    schedule(static_cast<engine::SEL_SCHEDULE>(&MeiRiDengLu::update), 1.0f);
    // When the server cannot be asked, the layer stays open with only its header and count-down,
    // because the rows are drawn from the reply handlers.
    if (!NetManage::getInstance()->canAskServer("MeiRiDengLu: the days claimed")) {
        return;
    }
    NetManage::getInstance()->sendMessageID(kPath, "qiandao_id=1",
        _liveness.guard([this](NetState state, engine::__String* text) { HttpResponseChaxun(state, text); }));
}

bool MeiRiDengLu::readReply(NetState state, const engine::__String* text)
{
    if (state != NetState::Success) {
        return false;
    }
    const NetReply reply(kPath, text);
    int status = 0;
    if (!reply.status(status) || status != 1) {
        return false;
    }
    const ReplyObject answer = reply.first();
    int claimed = _claimed;
    if (answer.getInt("qitiandenglucishu", claimed)) {
        // The count places and picks rows, so it is kept within 0 to 7: a reply of 9 is taken as
        // 7. Without the clamp, refreshList() would compute slots outside the list.
        _claimed = std::clamp(claimed, 0, kDays);
    }
    answer.getInt("shifouqiandao", _claimedToday);
    return true;
}

void MeiRiDengLu::HttpResponseChaxun(NetState state, engine::__String* text)
{
    if (readReply(state, text)) {
        refreshList();
    }
}

void MeiRiDengLu::HttpResponseLingqu(NetState state, engine::__String* text)
{
    // Copied out and cleared before any redraw, since fillRow() keeps the open row's button
    // disabled while _claimDay is not 0.
    const int day = _claimDay;
    _claimDay = 0;
    if (!readReply(state, text)) {
        refreshList(); // the claim button comes back
        return;
    }
    // Rewards the store drops are not called received (the player was told why).
    const NetReply reply(kPath, text);
    // Stored before refreshList() runs, so the header there is drawn from the player's values
    // after the rewards.
    const bool stored = lingquJiangli(reply.first(), day);
    if (RootLayer* root = RootLayer::get()) {
        if (stored) {
            root->showPrompt(WordsFormat::word("lingquchenggong").c_str(), this, RootLayer::kPromptSeconds);
        }
        root->refreshQitian();
    }
    refreshList();
}

void MeiRiDengLu::refreshList()
{
    const Progress values = progress();
    ShopTools::setText(ScreenLayout::find(_root, "AtlasLabel_vipj01", kScreen), engine::formatString("%d", values.level));
    ShopTools::setText(ScreenLayout::find(_root, "AtlasLabel_vipj02", kScreen), engine::formatString("%d", values.next));
    showProgress(values);
    if (engine::ui::Widget* needed = ScreenLayout::find(_root, "Label_zgm01", kScreen)) {
        ShopTools::setText(dynamic_cast<engine::ui::Widget*>(needed->getParent()),
            WordsFormat::format("zaichongzhi", {std::to_string(values.next)}));
    }

    auto* list = dynamic_cast<engine::ui::ScrollView*>(ScreenLayout::find(_root, "ScrollView_flg", kScreen));
    if (list == nullptr) {
        return;
    }
    for (int tag = 1; tag < kDays; ++tag) {
        list->removeChildByTag(tag, true);
    }
    const char* const templates[] = {"Image_flg01", "Image_flg02", "Image_flg03"};
    for (int i = 0; i < 3; ++i) {
        // Found by name only the first time: the day rows are clones that share it.
        engine::Node* found = list->getChildByTag(kTemplateTag + i);
        if (auto* model = dynamic_cast<engine::ui::Widget*>(found != nullptr ? found : list->getChildByName(templates[i]))) {
            // These tags lie far above the row tags 1 to 7, so the removal loop does not touch a
            // template. Rows are cloned from a hidden model, hence the setVisible(true) on each
            // row later.
            model->setTag(kTemplateTag + i);
            model->setVisible(false);
        }
    }
    auto* first = dynamic_cast<engine::ui::Widget*>(list->getChildByTag(kTemplateTag));
    auto* second = dynamic_cast<engine::ui::Widget*>(list->getChildByTag(kTemplateTag + 1));
    if (first == nullptr || second == nullptr) {
        engine::log("MeiRiDengLu: the list lacks its row templates; no rows are drawn");
        return;
    }
    // The first two templates stand one row apart and y grows upwards, so their difference is the
    // row height. At 100 the inner height becomes 700, and the row in slot 0 is placed at 700 -
    // 100 + 50 = 650.
    const float rowHeight = first->getPositionY() - second->getPositionY();
    const float innerHeight = static_cast<float>(static_cast<int>(rowHeight * kDays));
    list->setInnerContainerSize(engine::Size(list->getContentSize().width, innerHeight));
    for (int i = 0; i < kDays; ++i) {
        // Turns the day order so that the next claim is on top and claimed days sink to the
        // bottom. With 3 claimed, index 3 gives 3 + 7 - 3 = 7, which wraps to slot 0; index 6 gets
        // slot 3, and indexes 0 to 2 get slots 4 to 6. With all 7 claimed the days stand in plain
        // order again.
        int slot = i + kDays - _claimed;
        if (slot > kDays - 1) {
            slot -= kDays;
        }
        // Rows 1 to 6 were removed above and are cloned anew, while row 7, which that loop does
        // not reach, is found by its tag and filled again.
        auto* row = dynamic_cast<engine::ui::Widget*>(list->getChildByTag(i + 1));
        if (row == nullptr && (row = first->clone()) != nullptr) {
            row->setTag(i + 1);
            list->addChild(row);
        }
        if (row == nullptr) {
            continue;
        }
        row->setVisible(true);
        // Each row stands in the middle of its slot.
        row->setPositionY(innerHeight - rowHeight * static_cast<float>(slot + 1) + rowHeight / 2.0f);
        fillRow(row, i);
    }
}

void MeiRiDengLu::fillRow(engine::ui::Widget* row, int index)
{
    const auto pairs = rewards(index + 1);
    const auto tip = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { tipCallBack(sender, type); };
    // Icons past the day's rewards stay empty and hidden.
    for (int j = static_cast<int>(pairs.size()) + 1; j <= kRowIcons; ++j) {
        ShopTools::show(ShopTools::child(row, engine::formatString("Image_qdg0%d", j)), false);
    }
    for (size_t j = 0; j < pairs.size(); ++j) {
        engine::ui::Widget* icon = ShopTools::child(row, engine::formatString("Image_qdg0%d", static_cast<int>(j) + 1));
        if (icon == nullptr) {
            engine::log("MeiRiDengLu: day %d has more rewards than its row shows", index + 1);
            break;
        }
        icon->setVisible(true);
        ShopTools::bind(icon, tip);
        // The icon's tag carries the item id to tipCallBack().
        icon->setTag(pairs[j].first);
        if (auto* picture = dynamic_cast<engine::ui::ImageView*>(ShopTools::child(icon, "Image_hdc01"))) {
            picture->loadTexture(engine::formatString("sddaoju/vip/daoju20%d.png", pairs[j].first));
        }
        ShopTools::setText(ShopTools::child(icon, "Label_sl01"), engine::formatString("x%d", pairs[j].second));
    }
    engine::ui::Widget* button = ShopTools::child(row, "Button_lingqu");
    engine::ui::Widget* label = ShopTools::child(row, "Label_61");
    const std::string dayText = WordsFormat::format("dijitian", {std::to_string(index + 1)});
    // The count of claimed days is also the zero-based index of the next one. With 3 claimed and
    // none of them today, index 3 is open; if one of them was claimed today, index 3 has to wait
    // and shows its day label.
    const bool today = index == _claimed;
    const bool open = today && _claimedToday == 0;
    // Button and label exclude each other: claimed rows and the open one show the button, while
    // later rows and a next row not yet due show the label.
    ShopTools::show(button, index < _claimed || open);
    ShopTools::show(label, index > _claimed || (today && !open));
    ShopTools::setText(label, dayText);
    if (button == nullptr) {
        return;
    }
    // Clones share the name Button_lingqu, so the tag is what tells menuCallBack() which day was
    // tapped.
    button->setTag(index + 1);
    if (open) {
        ShopTools::bind(button,
            [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { menuCallBack(sender, type); });
    }
    // Claimed days keep a dim button; the open one rests while its claim is out.
    const bool live = open && _claimDay == 0;
    button->setBright(live);
    button->setTouchEnabled(live);
}

void MeiRiDengLu::menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    engine::ui::Widget* button = ShopTools::endedOn(sender, type);
    if (button == nullptr) {
        return;
    }
    playClickSound();
    const std::string& name = button->getName();
    if (name == "Button_guanbi") {
        close();
    } else if (name == "Button_lingqu") {
        if (_claimDay != 0) {
            engine::log("MeiRiDengLu: a claim is already out, the tap is ignored");
            return;
        }
        const int day = button->getTag();
        if (!NetManage::getInstance()->canAskServer("MeiRiDengLu: a claim")) {
            return;
        }
        // The request names no day. _claimDay is set only when the message went out, as only a
        // reply clears it: setting it after a failed send would block further claims while the
        // layer is open.
        if (NetManage::getInstance()->sendMessageID(kPath, "qiandao_id=2",
                _liveness.guard([this](NetState state, engine::__String* text) { HttpResponseLingqu(state, text); }))) {
            _claimDay = day;
            button->setBright(false);
            button->setTouchEnabled(false);
        }
    } else if (name == "Button_chongzhi") {
        if (RootLayer* root = RootLayer::get()) {
            root->showShopScene(button);
        }
        setVisible(false);
        FrameEndRemoval::schedule(this);
    }
}

// The layer is removed by the callback handed to popAction(), so it outlives this call. The close
// button is disabled first to keep a second tap from starting the closing again.
void MeiRiDengLu::close()
{
    engine::ui::Widget* panel = ScreenLayout::find(_root, "Panel_fl02", kScreen);
    if (auto* shut = ScreenLayout::find(_root, "Button_guanbi", kScreen)) {
        shut->setTouchEnabled(false);
    }
    GameTools::popAction(engine::CallFunc::create([this] { FrameEndRemoval::schedule(this); }), panel, false);
}

void MeiRiDengLu::tipCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    engine::ui::Widget* icon = ShopTools::endedOn(sender, type);
    if (icon == nullptr) {
        return;
    }
    playClickSound();
    engine::ui::Widget* tip = ScreenLayout::find(_root, "Panel_cktik01", kScreen);
    ShopTools::show(tip, true);
    const engine::Size size = icon->getContentSize();
    // The bubble and the icon have different parents, so the icon's centre goes through world
    // space: a centre at (400, 300) gives a target of (520, 270), which is then converted for the
    // bubble's parent.
    if (engine::ui::Widget* bubble = ScreenLayout::find(tip, "Image_167", kScreen)) {
        const engine::Vec2 centre = icon->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
        bubble->setPosition(bubble->getParent() != nullptr ? bubble->getParent()->convertToNodeSpace(centre + kTipOffset)
                                                           : centre + kTipOffset);
    }
    const int id = icon->getTag();
    const engine::__String* name = id <= kLastProp
        ? SXmlManage::getInstance()->getString("xml/daojubiao.xml", std::to_string(id), "name")
        : SXmlManage::getInstance()->getString("xml/zhuangshi.xml", std::to_string(id), "mingcheng");
    ShopTools::setText(ScreenLayout::find(tip, "Label_tsxx01", kScreen), name != nullptr ? name->getCString() : "");
}

// The day is used only for the log; the amounts come from the reply, not from the table that
// fillRow() draws.
bool MeiRiDengLu::lingquJiangli(const ReplyObject& answer, int day)
{
    // The server booked the day's rewards (VIP points too) with the claim: they are
    // stored as it booked them.
    engine::log("MeiRiDengLu: the server booked day %d's rewards", day);
    return PlayerBatch::storeBooked("the day's login rewards", answer);
}
