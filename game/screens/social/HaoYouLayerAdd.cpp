// The add-friends panel of the friends pop-up: the two tabs, the search by game id with
// its result card, the nearby players and the friend requests sent from them.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__String.h"
#include "engine/scene/CallFunc.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/net/AccountLogin.h"
#include "game/net/FormBody.h"
#include "game/core/GameTools.h"
#include "game/screens/social/HaoYouLayer.h"
#include "game/net/NetManage.h"
#include "game/net/NetReply.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

using engine::ui::Widget;

namespace {

const char* const kSearchTab = "CheckBox_hyczzh";
const char* const kNearbyTab = "CheckBox_hyczfj_1";
const char* const kSearchPanel = "Panel_hyczzh01";
const char* const kNearbyView = "ScrollView_hyczfj01";
const char* const kResultCard = "CheckBox_tjhyzh04";
const char* const kNotFoundCard = "CheckBox_tjhyzh05";
// The player's own game id, in the cards' place until a search shows one.
const char* const kOwnIdCard = "Image_wdyxh_card";

// The digits of text, in order; everything else typed is dropped.
std::string digitsOf(const std::string& text)
{
    std::string digits;
    // Compares with '0' and '9' directly because bytes of non-ASCII text can be negative as char,
    // which isdigit does not accept. "12a-3" gives "123"; text without digits gives an empty
    // string.
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits), [](char c) { return c >= '0' && c <= '9'; });
    return digits;
}

// Slots count from 1: slot 1 is "CheckBox_tjhyz_01" and slot 7 is "CheckBox_tjhyz_07". The zero is
// a fixed part of the name, so the pattern fits one-digit slots only.
std::string slotName(int slot)
{
    return engine::formatString("CheckBox_tjhyz_0%d", slot);
}

} // namespace

void HaoYouLayer::showAddPanel(bool direct)
{
    Widget* friends = widget(kFriendsPanel);
    Widget* add = widget(kAddPanel);
    if (add != nullptr) {
        add->setVisible(true);
    }
    if (friends != nullptr) {
        // Opened from the mail box while the list still pops in: the panel shown pops in.
        if (direct && add != nullptr && friends->getNumberOfRunningActions() > 0) {
            // Stopping the actions leaves the friends panel at whatever scale and place the pop-in
            // had reached, and drops any step queued behind it. The resting scale, the place and
            // Button_guanbi are therefore set by hand before the add panel pops in instead.
            friends->stopAllActions();
            friends->setScale(_homeScale);
            friends->setPosition(_home);
            show("Button_guanbi", true);
            GameTools::popAction(nullptr, add, true);
        }
        friends->setVisible(false);
    }
    _direct = direct;
}

void HaoYouLayer::closeAddPanel()
{
    // Opened directly, there is no list to go back to, so popOut takes the whole pop-up away with
    // the add panel. Otherwise the friends panel is shown again as it was, without asking the
    // server.
    if (_direct) {
        popOut(widget(kAddPanel));
        return;
    }
    show(kAddPanel, false);
    show(kFriendsPanel, true);
}

// --- tabs -------------------------------------------------------------------------------

void HaoYouLayer::resetTabs()
{
    for (const char* name : {kSearchTab, kNearbyTab}) {
        if (auto* tab = dynamic_cast<engine::ui::CheckBox*>(widget(name))) {
            tab->setSelectedState(false);
        }
    }
}

void HaoYouLayer::tabCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* tab = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || tab == nullptr) {
        return;
    }
    playClickSound();
    closeKeyboard();
    // The tapped box selects itself after this handler.
    if (tab->getName() == kSearchTab) {
        showSearchTab();
    } else if (tab->getName() == kNearbyTab) {
        showNearbyTab(tab);
    }
}

void HaoYouLayer::showSearchTab()
{
    // Both boxes are unticked first and the tapped one then ticks itself, which leaves one ticked
    // even when the open tab is tapped again.
    resetTabs();
    // The nearby tab has two places: _tabPlaces[1] while the search panel is open and
    // _tabPlaces[0] while the nearby view is, where showNearbyTab puts it.
    if (Widget* nearby = widget(kNearbyTab)) {
        nearby->setPosition(_tabPlaces[1]);
    }
    show(kNearbyView, false);
    show(kSearchPanel, true);
}

void HaoYouLayer::showNearbyTab(Widget* tab)
{
    resetTabs();
    tab->setPosition(_tabPlaces[0]);
    show(kSearchPanel, false);
    show(kNearbyView, true);
    sendNearby();
}

// --- search -----------------------------------------------------------------------------

void HaoYouLayer::textFieldEvent(engine::Ref* sender, engine::ui::TextField::EventType type)
{
    auto* field = dynamic_cast<engine::ui::TextField*>(sender);
    if (field == nullptr || type != engine::ui::TextField::EventType::INSERT_TEXT) {
        return;
    }
    const std::string typed = field->getStringValue();
    const std::string digits = digitsOf(typed);
    if (digits != typed) {
        engine::log("%s: a game id takes digits only: \"%s\" kept as \"%s\"", kScreen, typed.c_str(), digits.c_str());
        field->setText(digits);
    }
}

void HaoYouLayer::search()
{
    if (!NetManage::getInstance()->canAskServer("HaoYouLayer: a search")) {
        return;
    }
    auto* field = dynamic_cast<engine::ui::TextField*>(widget(kField));
    // Filtered again here because textFieldEvent cleans the text on INSERT_TEXT events alone.
    const std::string wanted = field != nullptr ? digitsOf(field->getStringValue()) : std::string();
    const std::string body =
        FormBody().add("userID", UserData::getInstance()->getUserID()).add("haoyou_id", wanted).str();
    // The lambda holds a bare this, so it goes through _liveness.guard, which drops a reply that
    // comes after the pop-up is gone. A new request needs the same wrapping.
    NetManage::getInstance()->sendMessage(kSearchPath, body.c_str(),
        AccountLogin::hidingOverlay(_liveness.guard(
            [this](engine::network::HttpClient* client, engine::network::HttpResponse* response) {
                onSearchResponse(client, response);
            })));
    if (field != nullptr) {
        field->setText("");
    }
}

// Status 0 means that no player was found and status 1 that one was. An unreadable reply or
// another status leaves the cards as they are. _searchedID is set last, once the card shows the
// player it belongs to.
void HaoYouLayer::onSearchResponse(engine::network::HttpClient*, engine::network::HttpResponse* response)
{
    const std::unique_ptr<NetReply> reply = AccountLogin::readReply(kSearchPath, response);
    int status = 0;
    if (reply == nullptr || !reply->status(status)) {
        return;
    }
    Widget* card = widget(kResultCard);
    if (status == 0) {
        show(kResultCard, false);
        show(kOwnIdCard, false);
        show(kNotFoundCard, true);
        return;
    }
    if (status != 1 || card == nullptr) {
        return;
    }
    const ReplyObject found = reply->first().getObject("userData");
    HaoYouData player;
    // The id is the one member required, since a friend request is addressed by it. The other
    // reads go unchecked, so a reply without a name or level still shows a card.
    if (!found.getInt("userID", player.userID)) {
        engine::log("%s: the search reply names no player: nothing is shown", kScreen);
        return;
    }
    found.getString("name", player.name);
    found.getInt("touxiang", player.touxiang);
    found.getInt("level", player.level);
    // The card is reused from search to search, and requestFriend turns its touch off and marks it
    // sent. Touch, tick and mark are reset here so that the new player can be asked.
    card->setTouchEnabled(true);
    if (auto* box = dynamic_cast<engine::ui::CheckBox*>(card)) {
        box->setSelectedState(false);
    }
    card->setVisible(true);
    markSent(card, false);
    fillCard(card, player);
    show(kNotFoundCard, false);
    show(kOwnIdCard, false);
    _searchedID = player.userID;
}

// --- requests ---------------------------------------------------------------------------

bool HaoYouLayer::requestFriend(Widget* card, int userID)
{
    // With a limit of 30 the request goes out at 29 friends and is refused at 30. Only the list
    // held here counts, not requests still waiting for an answer.
    if (static_cast<int>(_friends.size()) >= _limit) {
        promptWord("haoyoushangxian", true);
        return false;
    }
    // Marked before the reply comes, which keeps a second tap from sending the request twice.
    // onAddResponse does not undo it, so true means that the request was handed over, not that the
    // server accepted it. The card must not be null.
    card->setTouchEnabled(false);
    markSent(card, true);
    const std::string body =
        FormBody().add("userID", UserData::getInstance()->getUserID()).add("new_contact_userID", userID).str();
    NetManage::getInstance()->sendMessage(kAddPath, body.c_str(),
        AccountLogin::hidingOverlay(_liveness.guard(
            [this](engine::network::HttpClient* client, engine::network::HttpResponse* response) {
                onAddResponse(client, response);
            })));
    return true;
}

// The pictures are looked up under card because the result card and the nearby slots use the same
// two names. One of the pair shows at a time.
void HaoYouLayer::markSent(Widget* card, bool sent)
{
    if (Widget* add = engine::ui::WidgetSeek::findByName(card, "Image_tj01")) {
        add->setVisible(!sent);
    }
    if (Widget* done = engine::ui::WidgetSeek::findByName(card, "Image_yfs")) {
        done->setVisible(sent);
    }
}

void HaoYouLayer::onAddResponse(engine::network::HttpClient*, engine::network::HttpResponse* response)
{
    const std::unique_ptr<NetReply> reply = AccountLogin::readReply(kAddPath, response);
    int status = 0;
    if (reply == nullptr || !reply->status(status) || status != 0) {
        return;
    }
    std::string message;
    reply->first().getString("message", message);
    promptText(message);
}

// --- nearby players ---------------------------------------------------------------------

void HaoYouLayer::sendNearby()
{
    if (!NetManage::getInstance()->canAskServer("HaoYouLayer: players nearby")) {
        return;
    }
    NetManage::getInstance()->sendMessageID(kNearbyPath,
        _liveness.guard([this](NetState state, engine::__String* text) { onNearbyResponse(state, text); }));
}

void HaoYouLayer::onNearbyResponse(NetState state, engine::__String* text)
{
    // Each early return below leaves _nearby and the slots as they were; the old players are
    // cleared only once a list is in hand.
    if (state != NetState::Success) {
        return;
    }
    const NetReply reply(kNearbyPath, text);
    int status = 0;
    if (!reply.status(status) || status != 1) {
        return;
    }
    const rapidjson::Value* first = reply.at(0);
    const auto member = first->FindMember("nearby_list");
    if (member == first->MemberEnd() || !member->value.IsArray()) {
        engine::log("%s: the nearby reply has no list \"nearby_list\"", kScreen);
        return;
    }
    const rapidjson::Value& entries = member->value;
    const int present = static_cast<int>(entries.Size());
    // The server's count is held between 0 and the smaller of the entries sent and the slots on
    // screen. With 9 entries, a count of 12 gives 7, 3 gives 3 and -1 gives 0; a missing count
    // falls back to 9 and so gives 7.
    const int count = std::min({std::max(reply.first().intOr("count", present), 0), present, kNearbySlots});
    _nearby.clear();
    for (int i = 0; i < count; ++i) {
        const ReplyObject entry(&entries[static_cast<rapidjson::SizeType>(i)], "nearby_list entry");
        HaoYouData player;
        if (!entry.valid() || !entry.getInt("userID", player.userID)) {
            engine::log("%s: nearby entry %d names no player: left out", kScreen, i);
            // Leaving an entry out closes the gap: if the second of three has no id, the third
            // player becomes _nearby[1] and shows in slot 2.
            continue;
        }
        entry.getString("name", player.name);
        entry.getInt("touxiang", player.touxiang);
        entry.getInt("level", player.level);
        _nearby.push_back(player);
    }
    refreshNearby();
}

void HaoYouLayer::refreshNearby()
{
    Widget* view = widget(kNearbyView);
    if (view == nullptr) {
        return;
    }
    // The slots are emptied first because this list may be shorter than the last one, and a slot
    // may still carry the sent mark of an earlier player.
    for (int slot = 1; slot <= kNearbySlots; ++slot) {
        auto* box = dynamic_cast<engine::ui::CheckBox*>(engine::ui::WidgetSeek::findByName(view, slotName(slot)));
        if (box == nullptr) {
            continue;
        }
        box->setVisible(false);
        box->setSelectedState(false);
        markSent(box, false);
    }
    for (size_t j = 0; j < _nearby.size() && j < static_cast<size_t>(kNearbySlots); ++j) {
        const int slot = static_cast<int>(j) + 1;
        Widget* card = engine::ui::WidgetSeek::findByName(view, slotName(slot));
        if (card == nullptr) {
            engine::log("%s: no nearby slot \"%s\"", kScreen, slotName(slot).c_str());
            continue;
        }
        // The tag is the slot number, one more than the index in _nearby. nearbyCallBack subtracts
        // that one to find the player, so the two must change together.
        card->setTag(slot);
        card->setVisible(true);
        card->setTouchEnabled(true);
        card->addTouchEventListener(
            [this](engine::Ref* sender, Widget::TouchEventType type) { nearbyCallBack(sender, type); });
        fillCard(card, _nearby[j]);
    }
}

void HaoYouLayer::nearbyCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* slot = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || slot == nullptr) {
        return;
    }
    playClickSound();
    const int index = slot->getTag() - 1;
    if (index < 0 || index >= static_cast<int>(_nearby.size())) {
        engine::log("%s: nearby slot %d shows no player", kScreen, slot->getTag());
        return;
    }
    if (!requestFriend(slot, _nearby[static_cast<size_t>(index)].userID)) {
        if (auto* box = dynamic_cast<engine::ui::CheckBox*>(slot)) {
            box->setSelectedState(false);
        }
    }
}
