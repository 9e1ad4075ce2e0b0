/*
 * Fills a scrolling list with the player's top-up tiers and lets the reached ones be claimed. The
 * tiers live in UserData::everydaypayList; initList() makes a row for each, and fillRow() picks
 * the button's look from the tier's state. The button's tag holds the tier's number counted from
 * 1, which is how lingquCallBack() gets from a tap back to the entry. State 1 sends a claim and
 * state 0 leaves for the shop scene. The reply writes new states into the same list and, on
 * success, dims the button that sendClaim() remembered.
 */
#include "game/screens/shop/EverydayPay.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/RootLayer.h"
#include "game/core/JiangliTip.h"
#include "game/net/NetManage.h"
#include "game/net/NetReply.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

const char* const kScreen = "EverydayPay";
const char* const kRowTemplate = "Image_mrc01";
const char* const kItemTemplate = "Image_qdg01";
const char* const kClaimImage = "richong/hd014_1.png";
const char* const kTopUpImage = "richong/hd014_2.png";
const float kPromptSeconds = 2.0f;

std::string filledWord(const char* key, int value)
{
    return JiangliTip::fillNumber(JiangliTip::word(key), value);
}

void prompt(const std::string& text, engine::Node* parent)
{
    if (RootLayer* root = RootLayer::get()) {
        root->showPrompt(text.c_str(), parent, kPromptSeconds);
    }
}

} // namespace

EverydayPay* EverydayPay::create()
{
    return engine::createAutoreleased<EverydayPay>();
}

// The layout has to be attached first, since the later lookups go through _root. Close and claim
// taps share lingquCallBack(), which tells them apart by widget name.
bool EverydayPay::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    if (engine::ui::Widget* close = widget("Button_guanbi")) {
        close->setTouchEnabled(true);
        close->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { lingquCallBack(sender, type); });
    }
    JiangliTip::bindHide(widget("Panel_cktik01"));
    initList();
    return true;
}

void EverydayPay::initList()
{
    UserData* player = UserData::getInstance();
    JiangliTip::setText(widget("Label_czs01"), filledWord("jinriyichongzhi", player->everydayPay));
    engine::ui::Widget* list = widget("ScrollView_mrjl05");
    engine::ui::Widget* first = widgetIn(list, kRowTemplate);
    if (list == nullptr || first == nullptr) {
        return;
    }
    // Every row is a copy of the untouched template: a filled row holds item copies.
    const std::vector<everydaypayData>& tiers = player->everydaypayList;
    std::vector<engine::ui::Widget*> rows{first};
    for (size_t index = 1; index < tiers.size(); ++index) {
        engine::ui::Widget* row = first->clone();
        if (row == nullptr) {
            engine::log("%s: row %zu could not be made; the list ends there", kScreen, index);
            break;
        }
        list->addChild(row);
        rows.push_back(row);
    }
    // Read before the loop because the template is itself row 0 and gets positioned too. Rows run
    // downwards from here: index 2 lies 210 below.
    const engine::Vec2 origin = first->getPosition();
    for (size_t index = 0; index < rows.size(); ++index) {
        rows[index]->setPosition(engine::Vec2(origin.x, origin.y - kRowStep * static_cast<float>(index)));
        fillRow(rows[index], static_cast<int>(index), tiers[index]);
    }
    if (tiers.empty()) {
        first->setVisible(false);
    }
}

// left becomes 1 for states 0 and 1, so a tier not yet reached also shows one claim to come. State
// 2, an unknown state or a row without the button leaves it at 0.
void EverydayPay::fillRow(engine::ui::Widget* row, int index, const everydaypayData& tier)
{
    JiangliTip::setText(widgetIn(row, "Label_czwb02"), filledWord("jiazhiduoshaoyuan", tier.needpay));
    JiangliTip::setText(widgetIn(row, "Label_czwb04"), filledWord("jiazhiduoshaozuan", tier.value));
    int left = 0;
    if (auto* button = dynamic_cast<engine::ui::Button*>(widgetIn(row, "Button_lingqu"))) {
        button->setTag(index + 1);
        button->setTouchEnabled(true);
        button->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { lingquCallBack(sender, type); });
        if (tier.state == 0 || tier.state == 1) {
            const char* image = tier.state == 0 ? kTopUpImage : kClaimImage;
            button->setBright(true);
            button->loadTextureNormal(image);
            button->loadTexturePressed(image);
            left = 1;
        } else if (tier.state == 2) {
            button->setBright(false);
        }
    }
    setClaimsLeft(row, left);
    fillItems(row, tier);
}

// The template serves as the first item and the others are cloned from it after it was filled in,
// so each pass must overwrite whatever differs between items. With no items the template is hidden
// and the loop does nothing.
void EverydayPay::fillItems(engine::ui::Widget* row, const everydaypayData& tier)
{
    engine::ui::Widget* first = widgetIn(row, kItemTemplate);
    if (first == nullptr) {
        return;
    }
    const std::vector<JiangliTip::Item> items = JiangliTip::items(tier.content);
    first->setVisible(!items.empty());
    const engine::Vec2 origin = first->getPosition();
    for (size_t index = 0; index < items.size(); ++index) {
        engine::ui::Widget* item = first;
        if (index > 0) {
            item = first->clone();
            if (item == nullptr) {
                engine::log("%s: item %zu of tier %d could not be made", kScreen, index, tier.id);
                return;
            }
            row->addChild(item);
        }
        // Measured from the template's saved place, not from the previous item: index 2 sits 160
        // to the right.
        item->setPosition(engine::Vec2(origin.x + kItemStep * static_cast<float>(index), origin.y));
        item->setTouchEnabled(true);
        item->setTag(items[index].id);
        item->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { tipCallBack(sender, type); });
        if (auto* picture = dynamic_cast<engine::ui::ImageView*>(widgetIn(item, "Image_hdc01"))) {
            picture->loadTexture(engine::formatString("richong/hds%d.png", items[index].id));
        }
        JiangliTip::setText(widgetIn(item, "AtlasLabel_hdcs01"), engine::formatString(":%d", items[index].count));
        if (engine::ui::Widget* badge = widgetIn(item, "Image_vipf01")) {
            badge->setVisible(false);
        }
    }
}

void EverydayPay::setClaimsLeft(engine::ui::Widget* row, int left)
{
    JiangliTip::setText(ScreenLayout::find(row, "Label_sycs01", kScreen), filledWord("jinrishengyucishu", left));
}

void EverydayPay::lingquCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    auto* button = dynamic_cast<engine::ui::Widget*>(sender);
    if (type != engine::ui::Widget::TouchEventType::ENDED || button == nullptr) {
        return;
    }
    playClickSound();
    engine::log("savlen: %s ENDED", button->getName().c_str());
    if (button->getName() == "Button_guanbi") {
        // Removal is scheduled, not done here, because this callback is still running on a button
        // inside the layer.
        FrameEndRemoval::schedule(this);
        return;
    }
    if (button->getName() != "Button_lingqu") {
        return;
    }
    const int number = button->getTag();
    const std::vector<everydaypayData>& tiers = UserData::getInstance()->everydaypayList;
    // The tag was set when the rows were built, while the list is shared and may have changed size
    // since. It is checked before it becomes an index: number 3 reads tiers[2].
    if (number < 1 || static_cast<size_t>(number) > tiers.size()) {
        engine::log("%s: claim of tier %d refused: no such tier", kScreen, number);
        return;
    }
    const everydaypayData& tier = tiers[static_cast<size_t>(number) - 1];
    // State 2 matches neither branch. Its button is dimmed but still has touch enabled, so it is
    // here that a tap on a claimed tier comes to nothing.
    if (tier.state == 1) {
        if (!NetManage::getInstance()->canAskServer("EverydayPay: a claim")) {
            return;
        }
        sendClaim(dynamic_cast<engine::ui::Button*>(button), tier, number);
    } else if (tier.state == 0) {
        if (RootLayer* root = RootLayer::get()) {
            root->showShopScene(nullptr);
        }
        FrameEndRemoval::schedule(this);
    }
}

// The button is remembered before the request goes out, as the reply handler finds the row through
// it. The paystate parameter carries the tier's number, not its state: the second tier sends
// paystate=2. The callback holds a bare this, hence the Liveness guard.
void EverydayPay::sendClaim(engine::ui::Button* button, const everydaypayData& tier, int number)
{
    _lingquButton = button;
    const std::string params = engine::formatString("pid=%d&paystate=%d", tier.wuping, number);
    NetManage::getInstance()->sendMessageID(kPath, params.c_str(),
        _liveness.guard([this](NetState state, engine::__String* reply) { HttpResponseLingqu(state, reply); }));
}

// States are stored before the status is judged, so a refused claim can still bring the list up to
// date. With a status other than 1 the button stays as it was and no message is shown.
void EverydayPay::HttpResponseLingqu(NetState state, engine::__String* reply)
{
    if (state != NetState::Success) {
        prompt(JiangliTip::word("huoqushujushibai"), nullptr);
        return;
    }
    const NetReply answer(kPath, reply);
    int status = 0;
    if (!answer.status(status)) {
        return;
    }
    std::vector<everydaypayData>& tiers = UserData::getInstance()->everydaypayList;
    // Keys count from 1 and the list from 0, so paystate_2 goes into tiers[1]. The loop ends at
    // kReplyTiers or at the end of the list, whichever comes first, and a missing key leaves its
    // tier alone.
    for (int number = 1; number <= kReplyTiers && static_cast<size_t>(number) <= tiers.size(); ++number) {
        int tierState = 0;
        const std::string key = engine::formatString("paystate_%d", number);
        if (!answer.first().getInt(key.c_str(), tierState)) {
            continue;
        }
        // fillRow() and lingquCallBack() know just the states 0, 1 and 2, so other numbers are
        // kept out of the list.
        if (tierState < 0 || tierState > 2) {
            engine::log("%s: %s = %d is no tier state; the tier keeps its own", kScreen, key.c_str(), tierState);
            continue;
        }
        tiers[static_cast<size_t>(number) - 1].state = tierState;
    }
    if (status != 1) {
        return;
    }
    if (_lingquButton != nullptr) {
        std::string message;
        answer.first().getString("message", message);
        prompt(message, nullptr);
        _lingquButton->setBright(false);
        // The button's parent is taken as the row, and the label is looked up below it. This
        // relies on the layout holding the two under the same parent.
        if (auto* row = dynamic_cast<engine::ui::Widget*>(_lingquButton->getParent())) {
            setClaimsLeft(row, 0);
        }
    } else {
        prompt(JiangliTip::word("lingqucuowu"), this);
    }
    // The reward comes by mail.
    isEmailFlag = true;
}

void EverydayPay::tipCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    JiangliTip::iconTouched(widget("Panel_cktik01"), sender, type, kScreen);
}

engine::ui::Widget* EverydayPay::widget(const char* name) const
{
    return ScreenLayout::find(_root, name, kScreen);
}

engine::ui::Widget* EverydayPay::widgetIn(engine::ui::Widget* under, const char* name) const
{
    return ScreenLayout::find(under, name, kScreen);
}
