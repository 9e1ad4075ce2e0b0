// The friends pop-up: building it, the friends panel (the list, its rows, the delete
// mode) and closing. The add-friends panel is in HaoYouLayerAdd.cpp.
#include "game/screens/social/HaoYouLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/UnicodeUtils.h"
#include "engine/core/__String.h"
#include "engine/director/Director.h"
#include "engine/scene/CallFunc.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/net/NetProblem.h"
#include "game/net/AccountLogin.h"
#include "game/net/FormBody.h"
#include "game/core/LoadNotice.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/net/NetManage.h"
#include "game/net/NetReply.h"
#include "game/data/SXmlManage.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

using engine::ui::Widget;

namespace {

const char* const kList = "ScrollView_list";
const char* const kListArea = "Image_hy_listbg";
// Only the first box is cloned for the rows. The second lends its X for the right column, and the
// third is merely hidden with the other two.
const char* const kRowTemplate = "CheckBox_hymc_01";
const char* const kRightColumn = "CheckBox_hymc_02";
const char* const kSpareRow = "CheckBox_hymc_03";
const int kAvatars = 12;
const int kHour = 3600;

// Null stays null, so a failed lookup can be passed straight in.
engine::ui::CheckBox* asBox(Widget* widget)
{
    return dynamic_cast<engine::ui::CheckBox*>(widget);
}

// Other players' names as a card has room for them: a longer one is cut with an ellipsis.
std::string shortName(const std::string& name)
{
    std::u16string units;
    // Length is counted in UTF-16 units, not bytes, so a Chinese character of three UTF-8 bytes
    // counts as one. A name that cannot be converted is returned unchanged.
    if (!engine::UnicodeUtils::UTF8ToUTF16(name, units) || units.size() <= HaoYouLayer::kNameUnits) {
        return name;
    }
    // One unit is kept free for the ellipsis: a limit of 8 would keep 7 units and add the mark.
    // The limit must be at least 2, as the last kept unit is read next.
    size_t keep = HaoYouLayer::kNameUnits - 1;
    if (units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) {
        --keep; // never half a surrogate pair
    }
    std::string cut;
    engine::UnicodeUtils::UTF16ToUTF8(units.substr(0, keep) + u"\u2026", cut);
    return cut;
}

} // namespace

HaoYouLayer* HaoYouLayer::create()
{
    return engine::createAutoreleased<HaoYouLayer>();
}

// The order matters: the layout has to be attached before widgets can be looked up, and the VIP
// bonus must be in _limit before bindWidgets writes the first count. The list is requested last,
// when the widgets are ready for it.
bool HaoYouLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    const int vip = UserData::getInstance()->getVipLevel();
    const auto& vipRows = UserData::getInstance()->vipList;
    // VIP levels start at 1 and the table at 0, so level 3 reads entry 2. Level 0, or a level
    // beyond the table, leaves the basic limit.
    if (vip >= 1 && static_cast<size_t>(vip) <= vipRows.size()) {
        _limit += vipRows[static_cast<size_t>(vip) - 1].viptq_6;
    }
    bindWidgets();
    sendList();
    schedule(static_cast<engine::SEL_SCHEDULE>(&HaoYouLayer::updateCount));
    return true;
}

// Connects listeners and sets the starting look. Each widget is tested on its own, so one that the
// layout lacks leaves the others working.
void HaoYouLayer::bindWidgets()
{
    const auto buttons = [this](engine::Ref* sender, Widget::TouchEventType type) { buttonCallBack(sender, type); };
    const auto tabs = [this](engine::Ref* sender, Widget::TouchEventType type) { tabCallBack(sender, type); };
    // The close button stays hidden until the opening animation is over; onEnter shows it again.
    show("Button_guanbi", false);
    show("Panel_yjyqhy", false);
    if (Widget* close = widget("Button_guanbi")) {
        close->addTouchEventListener(buttons);
        close->setTouchEnabled(true);
    }
    // This card stands for the player found by a search; tapping it sends the request for
    // _searchedID, so it stays hidden at the start.
    if (Widget* card = widget("CheckBox_tjhyzh04")) {
        card->addTouchEventListener(buttons);
        card->setTouchEnabled(true);
        card->setVisible(false);
    }
    if (Widget* notFound = widget("CheckBox_tjhyzh05")) {
        notFound->setTouchEnabled(false);
        notFound->setVisible(false);
    }
    for (const char* name : {"Label_wdyxh_1", "Label_wdyxh_2"}) {
        if (auto* ownID = dynamic_cast<engine::LabelProtocol*>(widget(name))) {
            ownID->setString(engine::formatString("%d", UserData::getInstance()->getUserID()));
        }
    }
    for (const char* name : {"Button_tjhy", "Button_schy", "Button_tjhyz_08", "Button_guanbi_1", "Button_shanchu",
             "Image_shuruID"}) {
        if (Widget* button = widget(name)) {
            button->addTouchEventListener(buttons);
            button->setTouchEnabled(true);
        }
    }
    // The field takes no touches itself. A tap on "Image_shuruID" opens the keyboard through
    // buttonCallBack instead.
    if (auto* field = dynamic_cast<engine::ui::TextField*>(widget(kField))) {
        field->setTouchEnabled(false);
        field->setMaxLengthEnabled(true);
        field->setMaxLength(kIdDigits);
        field->addEventListener([this](engine::Ref* sender, engine::ui::TextField::EventType type) {
            textFieldEvent(sender, type);
        });
    }
    const char* const tabNames[] = {"CheckBox_hyczzh", "CheckBox_hyczfj_1"};
    for (const char* name : tabNames) {
        if (engine::ui::CheckBox* tab = asBox(widget(name))) {
            tab->addTouchEventListener(tabs);
            tab->setTouchEnabled(true);
            // This compares addresses, not text. It works because the loop walks the very array it
            // compares with; the first tab starts selected.
            tab->setSelectedState(name == tabNames[0]);
        }
    }
    // The places come from a slightly different pair than the tabs above: "CheckBox_hyczfj" stands
    // here instead of "CheckBox_hyczzh".
    const char* const tabPlaces[] = {"CheckBox_hyczfj", "CheckBox_hyczfj_1"};
    for (int i = 0; i < 2; ++i) {
        if (Widget* place = widget(tabPlaces[i])) {
            _tabPlaces[i] = place->getPosition();
        }
    }
    if (auto* count = dynamic_cast<engine::LabelProtocol*>(widget("AtlasLabel_hysxs01"))) {
        count->setString(engine::formatString("0:%d", _limit));
    }
    // The panel's resting place is noted before any animation moves it, and onEnter puts the panel
    // back there.
    if (Widget* panel = widget(kFriendsPanel)) {
        _home = panel->getPosition();
        _homeScale = panel->getScale();
    }
}

// When the server cannot be asked, nothing is sent and the list stays as it is.
void HaoYouLayer::sendList()
{
    if (!NetManage::getInstance()->canAskServer("HaoYouLayer: the friends list")) {
        return;
    }
    NetManage::getInstance()->sendMessageID(
        kListPath, _liveness.guard([this](NetState state, engine::__String* text) { onContactList(state, text); }));
}

// Plays the opening animation from the resting place, after stopping whatever still moves the
// panel. The close button appears in the animation's callback; without a panel there is no
// animation to wait for, so it is shown at once.
void HaoYouLayer::onEnter()
{
    MenuLayer::onEnter();
    Widget* panel = widget(kFriendsPanel);
    if (panel == nullptr) {
        show("Button_guanbi", true);
        return;
    }
    panel->stopAllActions();
    panel->setPosition(_home);
    GameTools::popAction(engine::CallFunc::create([this] { show("Button_guanbi", true); }), panel, true);
}

// Scheduled by init, it reads the list's size afresh on each call, so code that changes _friends
// need not update the label. Twelve friends with a limit of 50 show as "12:50".
void HaoYouLayer::updateCount(float)
{
    if (auto* count = dynamic_cast<engine::LabelProtocol*>(widget("AtlasLabel_hysxs01"))) {
        count->setString(engine::formatString("%d:%d", static_cast<int>(_friends.size()), _limit));
    }
}

// --- replies of the list ----------------------------------------------------------------

void HaoYouLayer::onContactList(NetState state, engine::__String* text)
{
    const NetReply reply(kListPath, text);
    // The server's refusal or the network error is told; the list area says it could not
    // load instead of showing the empty list's invitation.
    if (NetProblem::tell(state, reply)) {
        show("Panel_yjyqhy", false);
        LoadNotice::show(widget(kListArea), true);
        return;
    }
    int status = 0;
    // Both the presence of a status and the value 1 are required; otherwise the list and the
    // notice stay untouched.
    if (reply.status(status) && status == 1) {
        LoadNotice::show(widget(kListArea), false);
        readFriends(reply, "userID");
        refreshList();
    }
}

// Takes the raw HTTP response, unlike the list request, and turns it into a NetReply first. The
// reply carries the whole remaining list, so nothing is deleted locally before it arrives.
void HaoYouLayer::onRemoveResponse(engine::network::HttpClient*, engine::network::HttpResponse* response)
{
    const std::unique_ptr<NetReply> reply = AccountLogin::readReply(kRemovePath, response);
    int status = 0;
    if (reply == nullptr || !reply->status(status)) {
        return;
    }
    // A refusal tells the server's message and leaves the list, the ticks and delete mode as they
    // were, so the player can go on from there.
    if (status == 0) {
        std::string message;
        reply->first().getString("message", message);
        promptText(message);
        return;
    }
    if (status != 1) {
        return;
    }
    // This reply spells the id member "userid", while the list reply uses "userID".
    readFriends(*reply, "userid");
    // The places ticked stood for the old list: none of them may be sent again.
    _selection.clear();
    // At this point readFriends has already taken away the old rows, so this call resets the
    // buttons' pictures and the flag. The rows built next start in normal mode.
    setDeleteMode(false);
    refreshList();
}

// Replaces _friends with the reply's list and removes the rows drawn for the old one. The caller
// has to call refreshList afterwards to draw the new rows.
void HaoYouLayer::readFriends(const NetReply& reply, const char* idMember)
{
    Widget* list = widget(kList);
    // The old rows are found by tags counted from the old list's size, so they must go before
    // _friends is cleared. Cleared first, the loop would find nothing and the old rows would stay
    // beneath the new ones.
    for (size_t i = 0; i < _friends.size() && list != nullptr; ++i) {
        if (engine::Node* row = list->getChildByTag(kRowTagBase + static_cast<int>(i))) {
            list->removeChild(row, true);
        }
    }
    _friends.clear();
    const rapidjson::Value* first = reply.at(0);
    const ReplyObject answer = reply.first();
    const rapidjson::Value* entries = nullptr;
    if (first != nullptr && first->IsObject()) {
        const auto member = first->FindMember("haoyou_list");
        if (member != first->MemberEnd() && member->value.IsArray()) {
            entries = &member->value;
        }
    }
    // The old list is already gone here, so a reply without the array leaves an empty one.
    if (entries == nullptr) {
        engine::log("%s: the friends reply has no list \"haoyou_list\"", kScreen);
        return;
    }
    const int present = static_cast<int>(entries->Size());
    // A missing count means every entry present. Otherwise it is held within the array: 10
    // announced with 8 held gives 8, and -1 gives 0.
    const int count = std::min(std::max(answer.intOr("haoyou_list_count", present), 0), present);
    if (count != answer.intOr("haoyou_list_count", present)) {
        engine::log("%s: the reply counts %d friends but holds %d", kScreen, answer.intOr("haoyou_list_count", 0),
            present);
    }
    for (int i = 0; i < count; ++i) {
        const ReplyObject entry(&(*entries)[static_cast<rapidjson::SizeType>(i)], "haoyou_list entry");
        if (!entry.valid()) {
            engine::log("%s: friends entry %d is not an object", kScreen, i);
            // A skipped entry leaves no gap: the friends after it move up one place.
            continue;
        }
        HaoYouData player;
        // The member's name comes from the caller because the two replies spell it differently.
        entry.getInt(idMember, player.userID);
        entry.getString("name", player.name);
        // The remove reply need not hold the rest: rows then show blanks.
        if (entry.has("level")) {
            entry.getInt("level", player.level);
        }
        if (entry.has("touxiang")) {
            entry.getInt("touxiang", player.touxiang);
        }
        if (entry.has("allstars")) {
            entry.getInt("allstars", player.allstars);
        }
        if (entry.has("vip_level")) {
            entry.getInt("vip_level", player.vip_level);
        }
        if (entry.has("logintime")) {
            entry.getNumber("logintime", player.logintime);
        }
        _friends.push_back(player);
    }
}

// --- the list ---------------------------------------------------------------------------

void HaoYouLayer::sortFriends(std::vector<HaoYouData>& friends)
{
    // Higher level first, then more stars; the stable sort keeps the server's order for equals.
    // Level and stars of 5/10, 7/2 and 5/30 become 7/2, 5/30, 5/10. The remove request names
    // friends by their place after this sort, so another order would make the same place mean
    // another friend.
    std::stable_sort(friends.begin(), friends.end(), [](const HaoYouData& a, const HaoYouData& b) {
        return a.level != b.level ? a.level > b.level : a.allstars > b.allstars;
    });
}

// Turns seconds since the last activity into a phrase. Hours are cut to whole numbers first, so
// each limit includes its full last hour: 21599 seconds count as 5 hours, 21600 as 6.
std::string HaoYouLayer::activityText(double logintime)
{
    const double hours = std::trunc(logintime / kHour);
    // A missing word gives an empty string, which leaves the label blank.
    const auto word = [](const char* key) {
        const engine::__String* text = SXmlManage::getInstance()->getString("xml/words.xml", key, "name");
        return text != nullptr ? text->getString() : std::string();
    };
    // Written as a negation so that a value that is not a number also ends here, as every
    // comparison with it is false.
    if (!(hours > 5.0)) {
        return word("zaixian");
    }
    if (hours <= 23.0) {
        return word("ganggang");
    }
    // Covers 24 to 167 hours, that is 1 to 6 full days: 50 hours divided by 24 gives 2.
    if (hours <= 167.0) {
        // The text is data: its "%d" is filled in, never used as a format.
        std::string text = word("gangganglikai");
        const size_t at = text.find("%d");
        if (at != std::string::npos) {
            text.replace(at, 2, std::to_string(static_cast<int>(hours) / 24));
        }
        return text;
    }
    return word("yizhouyishang");
}

// Sorts the friends and builds one clone per friend in two columns. It does not remove earlier
// clones; readFriends does that, so the two belong together.
void HaoYouLayer::refreshList()
{
    sortFriends(_friends);
    auto* list = dynamic_cast<engine::ui::ScrollView*>(widget(kList));
    Widget* model = list != nullptr ? engine::ui::WidgetSeek::findByName(list, kRowTemplate) : nullptr;
    if (model == nullptr) {
        engine::log("%s: no row template \"%s\" in \"%s\": the list is not shown", kScreen, kRowTemplate, kList);
        // Even without rows the empty-list panel follows the data.
        show("Panel_yjyqhy", _friends.empty());
        return;
    }
    Widget* right = engine::ui::WidgetSeek::findByName(list, kRightColumn);
    // If the right-hand sample is missing, both columns fall back to the left one's X.
    const float columns[2] = {model->getPositionX(), right != nullptr ? right->getPositionX() : model->getPositionX()};
    // The two places of the stars, read from the template because the clones' stars get moved:
    // entry 0 is used in delete mode, entry 1 otherwise.
    const char* const markers[2] = {"Image_xswz", "Image_xs01"};
    for (int i = 0; i < 2; ++i) {
        if (Widget* marker = engine::ui::WidgetSeek::findByName(model, markers[i])) {
            _starPlaces[i] = marker->getPosition();
        }
    }
    for (const char* name : {kRowTemplate, kRightColumn, kSpareRow}) {
        if (Widget* row = engine::ui::WidgetSeek::findByName(list, name)) {
            row->setVisible(false);
        }
    }
    // Rounds up, so 5 friends need 3 rows and the last one is half filled.
    const size_t rows = (_friends.size() + 1) / 2;
    list->setInnerContainerSize(engine::Size(list->getContentSize().width, static_cast<float>(rows) * kRowHeight));
    const float height = list->getInnerContainerSize().height;
    for (size_t i = 0; i < _friends.size(); ++i) {
        Widget* row = model->clone();
        fillRow(row, static_cast<int>(i), _friends[i]);
        // Even positions go left and odd ones right, counted down from the top. Friend 3 lands in
        // the right column of the second row, at the height minus two row heights.
        row->setPosition(engine::Vec2(columns[i % 2], height - static_cast<float>(i / 2 + 1) * kRowHeight));
        list->addChild(row);
    }
    show("Panel_yjyqhy", _friends.empty());
}

// Fills a fresh clone for the friend at this place in _friends, always in its normal look;
// setDeleteMode changes it later.
void HaoYouLayer::fillRow(Widget* row, int index, const HaoYouData& player)
{
    // The tag ties the row to its place in _friends. readFriends and setDeleteMode find rows by
    // it, and rowCallBack turns it back into the place.
    row->setTag(kRowTagBase + index);
    // The clone comes from a template that refreshList has just hidden, so it has to be made
    // visible.
    row->setVisible(true);
    // Rows react to taps only in delete mode, when setDeleteMode turns this on.
    row->setTouchEnabled(false);
    row->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) { rowCallBack(sender, type); });
    if (engine::ui::CheckBox* box = asBox(row)) {
        box->setSelectedState(false);
    }
    if (Widget* tick = engine::ui::WidgetSeek::findByName(row, "Image_xzhy01")) {
        tick->setVisible(false);
    }
    fillCard(row, player);
    const auto setText = [row](const char* name, const std::string& text) {
        if (auto* label = dynamic_cast<engine::LabelProtocol*>(engine::ui::WidgetSeek::findByName(row, name))) {
            label->setString(text);
        }
    };
    if (Widget* vip = engine::ui::WidgetSeek::findByName(row, "Label_vip")) {
        vip->setVisible(player.vip_level > 0);
    }
    setText("Label_vip", engine::formatString("V%d", player.vip_level));
    setText("Label_zt01", activityText(player.logintime));
    setText("AtlasLabel_xs02", engine::formatString("%d", player.allstars));
    // Players see places counted from 1, while the tags and the remove request count from 0.
    setText("AtlasLabel_hymc01", engine::formatString("%d", index + 1));
    if (Widget* stars = engine::ui::WidgetSeek::findByName(row, "Image_xs01")) {
        stars->setPosition(_starPlaces[1]);
    }
}

// Fills the name, level and avatar of a card; fillRow adds the parts that belong only to the list.
// Labels that the card lacks are passed over.
void HaoYouLayer::fillCard(Widget* card, const HaoYouData& player) const
{
    if (auto* name = dynamic_cast<engine::LabelProtocol*>(engine::ui::WidgetSeek::findByName(card, "Label_wjmz"))) {
        name->setString(shortName(player.name));
    }
    if (auto* level = dynamic_cast<engine::LabelProtocol*>(engine::ui::WidgetSeek::findByName(card, "Label_wjgs"))) {
        const engine::__String* format = SXmlManage::getInstance()->getString("xml/words.xml", "dijiguan", "name");
        std::string text = format != nullptr ? format->getString() : std::string("%d");
        // The number replaces the "%d" as plain text, so level 12 in the fallback pattern reads
        // "12". A phrase without the mark is shown unchanged.
        const size_t at = text.find("%d");
        if (at != std::string::npos) {
            text.replace(at, 2, std::to_string(player.level));
        }
        level->setString(text);
    }
    Widget* frame = engine::ui::WidgetSeek::findByName(card, "Image_hytx");
    if (auto* avatar = dynamic_cast<engine::ui::ImageView*>(engine::ui::WidgetSeek::findByName(frame, "Image_hytx01"))) {
        int picture = player.touxiang;
        if (picture < 1 || picture > kAvatars) {
            engine::log("%s: avatar %d of player %d is not one of 1 to %d: the first shows", kScreen, picture,
                player.userID, kAvatars);
            picture = 1;
        }
        avatar->loadTexture(engine::formatString("touxiang/touxiang_%d.png", picture));
    }
}

// --- delete mode ------------------------------------------------------------------------

void HaoYouLayer::setDeleteMode(bool on)
{
    // Both buttons swap their picture because both change their meaning: "Button_tjhy" now removes
    // the ticked friends and "Button_schy" leaves the mode.
    for (const char* name : {"Button_tjhy", "Button_schy"}) {
        Widget* button = widget(name);
        if (Widget* plain = engine::ui::WidgetSeek::findByName(button, "Image_53")) {
            plain->setVisible(!on);
        }
        if (Widget* deleting = engine::ui::WidgetSeek::findByName(button, "Image_53_0")) {
            deleting->setVisible(on);
        }
    }
    Widget* list = widget(kList);
    for (size_t i = 0; i < _friends.size() && list != nullptr; ++i) {
        auto* row = dynamic_cast<Widget*>(list->getChildByTag(kRowTagBase + static_cast<int>(i)));
        if (row == nullptr) {
            continue;
        }
        row->setTouchEnabled(on);
        if (Widget* stars = engine::ui::WidgetSeek::findByName(row, "Image_xs01")) {
            // The stars move to their other place while the tick frame is shown.
            stars->setPosition(_starPlaces[on ? 0 : 1]);
        }
        if (Widget* frame = engine::ui::WidgetSeek::findByName(row, "Image_xzhy")) {
            frame->setVisible(on);
        }
    }
    _deleteMode = on;
}

// Ticks or unticks one friend and keeps _selection in step with the ticks. It stores places in the
// sorted list, not player ids, so they hold only until the list is replaced.
void HaoYouLayer::rowCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    engine::ui::CheckBox* row = asBox(dynamic_cast<Widget*>(sender));
    if (type != Widget::TouchEventType::ENDED || row == nullptr) {
        return;
    }
    playClickSound();
    // The box flips after this handler: its state is still the one before the tap.
    const bool wasSelected = row->getSelectedState();
    if (Widget* tick = engine::ui::WidgetSeek::findByName(row, "Image_xzhy01")) {
        tick->setVisible(!wasSelected);
    }
    const int place = row->getTag() - kRowTagBase;
    if (!wasSelected) {
        _selection.push_back(place);
        return;
    }
    // The places stand in the order of the taps, so the one to drop has to be searched for.
    const auto found = std::find(_selection.begin(), _selection.end(), place);
    if (found != _selection.end()) {
        _selection.erase(found);
    }
}

// Sends the ticked places as one text with a comma after each, so places 2 and 5 become "2,5,".
// The rows stay until onRemoveResponse brings the new list.
void HaoYouLayer::removeSelected()
{
    if (!NetManage::getInstance()->canAskServer("HaoYouLayer: removing friends")) {
        return;
    }
    std::string places;
    for (const int place : _selection) {
        places += engine::formatString("%d,", place);
    }
    const std::string body = FormBody().add("userID", UserData::getInstance()->getUserID()).add("str", places).str();
    NetManage::getInstance()->sendMessage(kRemovePath, body.c_str(),
        AccountLogin::hidingOverlay(_liveness.guard(
            [this](engine::network::HttpClient* client, engine::network::HttpResponse* response) {
                onRemoveResponse(client, response);
            })));
}

// --- buttons and closing ----------------------------------------------------------------

void HaoYouLayer::buttonCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || button == nullptr) {
        return;
    }
    playClickSound();
    // The keyboard is closed before the button is acted on. The order matters for "Image_shuruID",
    // which opens it again below; closing afterwards would undo that.
    closeKeyboard();
    const std::string& name = button->getName();
    engine::log("savlen: %s ENDED", name.c_str());
    if (name == "Button_guanbi") {
        close();
    } else if (name == "Button_schy") {
        setDeleteMode(!_deleteMode);
    } else if (name == "Button_tjhy") {
        // One button with two jobs: in delete mode it removes the ticked friends, otherwise it
        // opens the panel for adding some.
        if (_deleteMode) {
            removeSelected();
        } else {
            showAddPanel(false);
        }
    } else if (name == "Button_guanbi_1") {
        closeAddPanel();
    } else if (name == "Image_shuruID") {
        if (auto* field = dynamic_cast<engine::ui::TextField*>(widget(kField))) {
            field->attachWithIME();
        }
    } else if (name == "Button_shanchu") {
        search();
    } else if (name == "Button_tjhyz_08") {
        sendNearby();
    } else if (name == "CheckBox_tjhyzh04") {
        requestFriend(button, _searchedID);
    }
}

void HaoYouLayer::close()
{
    show("Button_guanbi", false);
    popOut(widget(kFriendsPanel));
}

// Animates the given panel out and then has the layer removed. _closing lets this happen once
// only, so a second tap during the animation does not schedule another removal.
void HaoYouLayer::popOut(Widget* panel)
{
    if (_closing) {
        return;
    }
    _closing = true;
    // The removal waits for the animation's callback and is handed to FrameEndRemoval there,
    // instead of removing the layer directly from within an action of its own panel.
    GameTools::popAction(engine::CallFunc::create([this] { FrameEndRemoval::schedule(this); }), panel, false);
}

void HaoYouLayer::closeKeyboard()
{
    if (auto* field = dynamic_cast<engine::ui::TextField*>(widget(kField))) {
        field->detachWithIME();
    }
}

// Shows a phrase from the words table, passing this layer along when onLayer is set. An unknown
// key or a missing root layer shows nothing.
void HaoYouLayer::promptWord(const char* key, bool onLayer)
{
    const engine::__String* text = SXmlManage::getInstance()->getString("xml/words.xml", key, "name");
    RootLayer* root = RootLayer::get();
    if (text != nullptr && root != nullptr) {
        root->showPrompt(text->getCString(), onLayer ? this : nullptr, RootLayer::kPromptSeconds);
    }
}

// For texts from the server. A refusal without a message arrives here as an empty string and shows
// nothing.
void HaoYouLayer::promptText(const std::string& text)
{
    RootLayer* root = RootLayer::get();
    if (root != nullptr && !text.empty()) {
        root->showPrompt(text.c_str(), nullptr, RootLayer::kPromptSeconds);
    }
}

// Searches below _root, so it is of use only after init has attached the layout. The result can be
// null, which callers have to check.
Widget* HaoYouLayer::widget(const char* name) const
{
    return ScreenLayout::find(_root, name, kScreen);
}

void HaoYouLayer::show(const char* name, bool shown) const
{
    if (Widget* found = widget(name)) {
        found->setVisible(shown);
    }
}
