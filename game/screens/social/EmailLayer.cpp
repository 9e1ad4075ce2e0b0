// The mail box itself: layout, tabs and pages, the list request, badges, pop-in and close.
#include "game/screens/social/EmailLayer.h"

#include <utility>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/CallFunc.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/TextAtlas.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/FrameEndRemoval.h"
#include "game/core/RootLayer.h"
#include "game/core/GameTools.h"
#include "game/core/LiBaoLayer.h"
#include "game/core/LoadNotice.h"
#include "game/net/NetManage.h"
#include "game/net/NetProblem.h"
#include "game/net/NetReply.h"
#include "game/core/ScreenLayout.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

using engine::ui::Widget;

// Builds the mail box from its layout, wires its touches and sends the list request. init() draws
// the pages from empty lists first; onEmailResponse() later replaces each list that the reply
// contains, refreshes its page and lets showControls() decide which buttons and hints fit. Tab
// buttons, page swipes and setPage() meet in selectTab(), which keeps _tab, the page view and the
// tab marks in step. _listed and _loadFailed together tell an empty box from one that could not
// load. Closing plays the pop-out first and then schedules the layer's removal.
const char* const kScreen = "EmailLayer";
const char* const kPanel = "Image_wdhy01";
const char* const kClose = "Button_guanbi";
const char* const kPages = "PageView_yjlx";
const char* const kInvite = "Button_yqhy";
const char* const kClaimAll = "Button_qblq";
const char* const kBulk = "Panel_quanbu";
const char* const kStaminaControls = "Panel_mfti04";
const char* const kPaper = "Image_yj_paper";
const char* const kHint = "Panel_yjyqhy";
// This array and kTabButtons are indexed by tab number, so their order must stay that of the pages
// in the page view.
const char* const kPageNames[EmailLayer::kTabs] = {"Panel_1", "Panel_2", "Panel_3", "Panel_4"};
const char* const kTabButtons[EmailLayer::kTabs] = {"Button_youjian0", "Button_youjian1", "Button_youjian2",
    "Button_youjian3"};
// Two images inside each tab button: setBadge() switches this one, while selectTab() shows
// kTabMark on the selected tab alone.
const char* const kBadge = "Image_83";
const char* const kTabMark = "Image_126";

Widget* childOf(Widget* parent, const char* name)
{
    return engine::ui::WidgetSeek::findByName(parent, name);
}

// A widget the layout lacks is passed over, so the remaining buttons still get their handlers.
void listen(Widget* button, const std::function<void(engine::Ref*, Widget::TouchEventType)>& handler)
{
    if (button != nullptr) {
        button->setTouchEnabled(true);
        button->addTouchEventListener(handler);
    }
}

// The array member of a reply object and how many of its elements to read: the count
// member, within the array's size.
const rapidjson::Value* listMember(const rapidjson::Value& first, const char* member, size_t& count)
{
    const auto found = first.FindMember(member);
    if (found == first.MemberEnd()) {
        return nullptr;
    }
    if (!found->value.IsArray()) {
        engine::log("%s: \"%s\" of the mail list is no array and is skipped", kScreen, member);
        return nullptr;
    }
    // For "haoyou_list" the count is read from "haoyou_list_count". With 12 elements in the array,
    // a count of 20 gives 12, a count of 5 gives 5, and a negative or absent count gives 0. The
    // lower bound comes before the cast, because a negative int would turn into a huge size_t.
    const std::string countName = std::string(member) + "_count";
    const int wanted = ReplyObject(&first, EmailLayer::kListPath).intOr(countName.c_str(), 0);
    count = std::min(static_cast<size_t>(std::max(0, wanted)), static_cast<size_t>(found->value.Size()));
    return &found->value;
}

} // namespace

EmailLayer* EmailLayer::create()
{
    return engine::createAutoreleased<EmailLayer>();
}

bool EmailLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    _root = ScreenLayout::attach(this, kLayoutFile, kLayoutTag);
    GameTools::swallowTouches(this);
    auto button = [this](engine::Ref* sender, Widget::TouchEventType type) { buttonCallBack(sender, type); };
    auto menu = [this](engine::Ref* sender, Widget::TouchEventType type) { menuCallBack(sender, type); };
    // The close button stays hidden until the pop-in has ended; onEnter() shows it.
    if (Widget* close = widget(kClose)) {
        close->setVisible(false);
        listen(close, button);
    }
    for (int tab = 0; tab < kTabs; ++tab) {
        if (Widget* tabButton = widget(kTabButtons[tab])) {
            // The tag carries the tab number to tabCallBack(), which has nothing else to tell the
            // buttons apart.
            tabButton->setTag(tab);
            listen(tabButton, [this](engine::Ref* sender, Widget::TouchEventType type) { tabCallBack(sender, type); });
        }
    }
    listen(widget(kInvite), menu);
    listen(widget(kClaimAll), menu);
    listen(childOf(widget(kStaminaControls), "Button_fsqq"), menu);
    if (auto* all = dynamic_cast<engine::ui::CheckBox*>(childOf(widget(kStaminaControls), "CheckBox_mfqx01"))) {
        all->setTouchEnabled(true);
        all->addEventListener(
            [this](engine::Ref* sender, engine::ui::CheckBox::EventType type) { quanxuanCallBack(sender, type); });
    }
    listen(childOf(widget(kBulk), "Button_qbhl"), button);
    listen(childOf(widget(kBulk), "Button_qbti"), button);
    if (auto* pages = dynamic_cast<engine::ui::PageView*>(widget(kPages))) {
        pages->setClippingEnabled(true);
        pages->addEventListener(
            [this](engine::Ref* sender, engine::ui::PageView::EventType type) { pageViewCallBack(sender, type); });
    }
    // This comes before the refreshes below, because they place their rows with the measured
    // pitches; refreshHaoyouList(), for one, uses _rowPitch, _columnPitch and _firstCell.
    measureRows();
    _allSelected = false;
    selectTab(0);
    // The pages stand in their places from the start, before the first frame lays them out.
    if (auto* pages = dynamic_cast<engine::ui::PageView*>(widget(kPages))) {
        pages->setCurPageIndex(0);
    }
    for (const char* tabButton : kTabButtons) {
        setBadge(tabButton, false);
    }
    refreshJiahaoyou();
    refreshZengtili();
    refreshHaoyouList();
    refreshJiangli();
    // The request goes out last, when the pages are already drawn from the empty lists. If the
    // server cannot be asked, _listed and _loadFailed both stay false and the pages keep their
    // empty hints.
    if (NetManage::getInstance()->canAskServer("EmailLayer: the mail")) {
        NetManage::getInstance()->sendMessageID(kListPath,
            _liveness.guard([this](NetState state, engine::__String* reply) { onEmailResponse(state, reply); }));
    }
    scheduleUpdate();
    return true;
}

void EmailLayer::onEnter()
{
    MenuLayer::onEnter();
    Widget* panel = widget(kPanel);
    // Without the panel there is no pop-in whose end could show the close button, so it appears at
    // once and the player can still leave.
    if (panel == nullptr) {
        show(kClose, true);
        return;
    }
    _home = panel->getPosition();
    // Entering again must not leave an earlier pop action running beside the new one.
    panel->stopAllActions();
    GameTools::popAction(engine::CallFunc::create([this] { show(kClose, true); }), panel, true);
}

void EmailLayer::update(float /*dt*/)
{
    // Until the list has come the badges say nothing about the mail waiting.
    if (_listed) {
        // Tab 2 is left out: it lists friends to ask, not mail that came in.
        isEmailFlag = badgeShown(0) || badgeShown(1) || badgeShown(3);
    }
}

// selectTab() starts a scroll to the page, and setCurPageIndex() then puts it there directly. The
// second step uses _tab rather than the argument: setPage(7) while tab 1 is selected is refused by
// selectTab(), and page 1 stays.
void EmailLayer::setPage(int tab)
{
    selectTab(tab);
    if (auto* pages = dynamic_cast<engine::ui::PageView*>(widget(kPages))) {
        pages->setCurPageIndex(_tab);
    }
}

void EmailLayer::selectTab(int tab)
{
    if (tab < 0 || tab >= kTabs) {
        engine::log("%s: there is no tab %d; tab %d stays", kScreen, tab, _tab);
        return;
    }
    // _tab is stored before the page view moves, because pageViewCallBack() compares the page with
    // it. A turn event for this same page then finds them equal and does not select again.
    _tab = tab;
    if (auto* pages = dynamic_cast<engine::ui::PageView*>(widget(kPages))) {
        pages->scrollToPage(tab);
    }
    for (int other = 0; other < kTabs; ++other) {
        if (Widget* tabButton = widget(kTabButtons[other])) {
            tabButton->setHighlighted(other == tab);
            if (Widget* mark = childOf(tabButton, kTabMark)) {
                mark->setVisible(other == tab);
            }
        }
    }
    showControls();
}

// A row with state 0 still waits for an answer. The visibility is worked out afresh from _tab, the
// lists and _loadFailed, so this must be called after a change to one of them.
void EmailLayer::showControls()
{
    const auto waits = [](const std::vector<YouJianData>& rows) {
        return std::any_of(rows.begin(), rows.end(), [](const YouJianData& row) { return row.state == 0; });
    };
    const bool loaded = !_loadFailed;
    const bool requestsWait = waits(_jiahaoyou);
    // On tab 0 the invite and the answers to all exclude each other. With three requests already
    // answered the list is not empty, yet nothing waits, so the invite shows; one waiting request
    // is enough to bring the bulk panel instead. Tab 3 gets none of these controls.
    show(kInvite, loaded && ((_tab == 0 && !requestsWait) || (_tab == 2 && _haoyou.empty())));
    show(kBulk, loaded && ((_tab == 0 && requestsWait) || (_tab == 1 && waits(_zengtili))));
    show(kStaminaControls, loaded && _tab == 2 && !_haoyou.empty());
    show(kClaimAll, false);
    // The hints go by empty lists, not by waiting rows: a page whose rows are all answered still
    // shows those rows and no hint. After a failed first load the hints stay hidden and the notice
    // on the paper takes their place.
    const bool empty[kTabs] = {_jiahaoyou.empty(), _zengtili.empty(), _haoyou.empty(), _jiangli.empty()};
    for (int tab = 0; tab < kTabs; ++tab) {
        if (Widget* hint = emptyHint(tab)) {
            hint->setVisible(loaded && empty[tab]);
        }
    }
    LoadNotice::show(widget(kPaper), _loadFailed);
}

Widget* EmailLayer::emptyHint(int tab) const
{
    // The range is tested before the name array is indexed; a tab outside 0 to 3 gives null.
    return tab >= 0 && tab < kTabs ? childOf(widget(kPageNames[tab]), kHint) : nullptr;
}

void EmailLayer::tabCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    if (Widget* tabButton = tapped(sender, type)) {
        selectTab(tabButton->getTag());
    }
}

void EmailLayer::pageViewCallBack(engine::Ref* sender, engine::ui::PageView::EventType type)
{
    auto* pages = dynamic_cast<engine::ui::PageView*>(sender);
    if (type != engine::ui::PageView::EventType::TURNING || pages == nullptr) {
        return;
    }
    // A swipe from page 1 to page 2 finds _tab still 1 and selects tab 2. After a tap on a tab
    // button _tab already matches, and nothing is left to do.
    if (pages->getCurPageIndex() != _tab) {
        selectTab(static_cast<int>(pages->getCurPageIndex()));
    }
}

void EmailLayer::buttonCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    Widget* button = tapped(sender, type);
    if (button == nullptr) {
        return;
    }
    // One handler serves several buttons and tells them apart by widget name, so a button renamed
    // in the layout must be renamed here too, or its taps do nothing.
    const std::string& name = button->getName();
    if (name == kClose) {
        close();
    } else if (name == "Button_qbti") {
        answerAll("all_tongyi");
    } else if (name == "Button_qbhl") {
        answerAll("all_hulue");
    }
}

void EmailLayer::menuCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    Widget* button = tapped(sender, type);
    if (button == nullptr) {
        return;
    }
    const std::string& name = button->getName();
    if (name == kInvite) {
        invite();
    } else if (name == "Button_fsqq") {
        askForStamina();
    } else if (name == kClaimAll) {
        claimAll();
    }
}

void EmailLayer::invite()
{
    if (RootLayer* root = RootLayer::get()) {
        root->showFriendsAdd();
    }
}

void EmailLayer::close()
{
    // A second tap during the pop-out would start it again and schedule a second removal.
    if (_closing) {
        return;
    }
    _closing = true;
    show(kClose, false);
    // The removal is scheduled, not done on the spot, because this callback runs from an action on
    // a panel inside the layer itself.
    GameTools::popAction(engine::CallFunc::create([this] { FrameEndRemoval::schedule(this); }), widget(kPanel), false);
}

void EmailLayer::showLibao(int id, std::vector<LibaoCell> cells)
{
    // The pop-up is kept as a child and used again for later packs. If making it fails, _libao
    // stays null and the next call tries once more.
    if (_libao == nullptr) {
        _libao = LiBaoLayer::create();
        if (_libao == nullptr) {
            engine::log("%s: the gift-pack pop-up could not be made; pack %d is not shown", kScreen, id);
            return;
        }
        addChild(_libao, 1);
    }
    _libao->showCells(id, std::move(cells));
}

// --- the list -------------------------------------------------------------------------

void EmailLayer::onEmailResponse(NetState state, engine::__String* reply)
{
    const NetReply answer(kListPath, reply);
    if (!succeeded(state, answer)) {
        // Lists shown before stay; a box that never had one says it could not load it.
        _loadFailed = _loadFailed || !_listed;
        showControls();
        return;
    }
    // Cleared before the lists are refreshed, because refreshHaoyouList() already calls
    // showControls(), which reads it.
    _loadFailed = false;
    // A list missing from the reply keeps its old rows and is not redrawn; one sent as an empty
    // array is cleared.
    if (readPeople(answer, "email_jiahaoyou", _jiahaoyou)) {
        refreshJiahaoyou();
    }
    if (readPeople(answer, "email_zengtili", _zengtili)) {
        refreshZengtili();
    }
    readMails(answer);
    if (readPeople(answer, "haoyou_list", _haoyou)) {
        refreshHaoyouList();
    }
    // Set only when the lists are in and drawn: from now on update() lets the badges drive the
    // new-mail flag, and a later failed reply no longer counts as a failed load.
    _listed = true;
    showControls();
}

std::vector<ReplyObject> EmailLayer::listRows(const NetReply& reply, const char* member, bool& present)
{
    std::vector<ReplyObject> rows;
    size_t count = 0;
    // The first object of the reply must exist here, so call this only after succeeded() has read
    // a status from it. The returned rows are built from addresses inside the reply and must not
    // be used after it is gone.
    const rapidjson::Value* list = listMember(*reply.at(0), member, count);
    present = list != nullptr;
    for (size_t i = 0; present && i < count; ++i) {
        rows.emplace_back(&(*list)[static_cast<rapidjson::SizeType>(i)], kListPath);
    }
    return rows;
}

bool EmailLayer::readPeople(const NetReply& reply, const char* member, std::vector<YouJianData>& list)
{
    bool present = false;
    const std::vector<ReplyObject> rows = listRows(reply, member, present);
    if (!present) {
        return false;
    }
    // The old rows go only once the member is known to be there. The state is not read from the
    // reply, so each entry keeps the one YouJianData starts with.
    list.clear();
    for (const ReplyObject& row : rows) {
        YouJianData entry;
        // Only friends carry the server's number; other rows keep 0.
        entry.index = row.intOr("index", 0);
        entry.userID = row.intOr("userID", 0);
        entry.touxiang = row.intOr("touxiang", 0);
        row.getString("name", entry.name);
        list.push_back(entry);
    }
    return true;
}

void EmailLayer::readMails(const NetReply& reply)
{
    bool present = false;
    const std::vector<ReplyObject> rows = listRows(reply, "email_jiangli", present);
    if (!present) {
        return;
    }
    _jiangli.clear();
    for (const ReplyObject& row : rows) {
        JiangliData mail;
        mail.userID = row.intOr("userID", 0);
        row.getString("name", mail.name);
        mail.id = row.intOr("id", 0);
        // A mail without a number counts as one piece, while a missing id or user id becomes 0.
        mail.num = row.intOr("num", 1);
        row.getString("info", mail.info);
        _jiangli.push_back(mail);
    }
    // Unlike readPeople(), which is static and leaves the redraw to its caller, this one refreshes
    // its page itself.
    refreshJiangli();
}

Widget* EmailLayer::tapped(engine::Ref* sender, Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Widget*>(sender);
    if (type != Widget::TouchEventType::ENDED || button == nullptr) {
        return nullptr;
    }
    engine::log("savlen: %s ENDED", button->getName().c_str());
    playClickSound();
    return button;
}

bool EmailLayer::succeeded(NetState state, const NetReply& answer)
{
    NetProblem::tell(state, answer);
    int status = 0;
    // The status is read only when the request itself succeeded; a reply without one fails just
    // like a status other than 1.
    return state == NetState::Success && answer.status(status) && status == 1;
}

// --- widgets ----------------------------------------------------------------------------

Widget* EmailLayer::widget(const char* name) const
{
    return ScreenLayout::find(_root, name, kScreen);
}

void EmailLayer::show(const char* name, bool shown) const
{
    if (Widget* found = widget(name)) {
        found->setVisible(shown);
    }
}

void EmailLayer::setBadge(const char* tabButton, bool shown) const
{
    if (Widget* badge = childOf(widget(tabButton), kBadge)) {
        badge->setVisible(shown);
    }
}

bool EmailLayer::badgeShown(int tab) const
{
    // The tab must be 0 to 3, as it is not checked here. A button without a badge image counts as
    // not shown.
    const Widget* badge = childOf(widget(kTabButtons[tab]), kBadge);
    return badge != nullptr && badge->isVisible();
}
