// Pages 0 and 1 of the mail box: friend requests and friends' asks for stamina, answered
// one by one or all at once.
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/ClonedRows.h"
#include "game/screens/social/EmailLayer.h"
#include "game/core/LiBaoLayer.h"
#include "game/net/NetManage.h"
#include "game/net/NetReply.h"

namespace {

using engine::ui::Widget;

const char* const kScreen = "EmailLayer";

Widget* childOf(Widget* parent, const char* name)
{
    return engine::ui::WidgetSeek::findByName(parent, name);
}

// A widget that is not found counts as height 0, so the differences in measureRows can be taken
// without checking each name.
float yOf(Widget* root, const char* name)
{
    const Widget* found = childOf(root, name);
    return found != nullptr ? found->getPositionY() : 0.0f;
}

} // namespace

// Gathers what differs between the two answer pages, so that drawing, answering and answer-all
// share one code path. The list is a pointer to the layer's own member: a state changed through it
// changes the layer's data. Any tab other than 0 gives the stamina page.
EmailLayer::AnswerPage EmailLayer::answerPage(int tab)
{
    if (tab == 0) {
        return {&_jiahaoyou, "ScrollView_yjjhy02", {"Image_yjhy_01", "Image_yjhy_02"}, "Button_youjian0",
            "email_jiahaoyou", 0};
    }
    return {&_zengtili, "ScrollView_yjstl02", {"Image_yjstl_01", "Image_yjstl_02"}, "Button_youjian1", "email_zengtili",
        1};
}

// Takes the row spacing from the layout's first two sample rows: tops at 300 and 200 give a pitch
// of 100. It has to run before the first refresh, because the samples serve as rows 0 and 1 and
// rowAt moves them.
void EmailLayer::measureRows()
{
    _requestPitch = yOf(_root, "Image_yjhy_01") - yOf(_root, "Image_yjhy_02");
    _giftPitch = yOf(_root, "Image_yjstl_01") - yOf(_root, "Image_yjstl_02");
    _mailPitch = yOf(_root, "Image_yjxt_01") - yOf(_root, "Image_yjxt_02");
    // The friend cells form a grid: box 02 stands one column to the right of box 01 and box 03 one
    // row below it, hence X is second minus first and Y first minus third.
    if (const Widget* first = childOf(_root, "CheckBox_mfg01")) {
        _firstCell = first->getPosition();
        _columnPitch = childOf(_root, "CheckBox_mfg02") != nullptr ? childOf(_root, "CheckBox_mfg02")->getPositionX()
                - _firstCell.x
                                                                    : 0.0f;
        _rowPitch = _firstCell.y - yOf(_root, "CheckBox_mfg03");
    }
    if (const Widget* view = widget("ScrollView_yjmf02")) {
        _friendViewHeight = view->getSize().height;
    }
}

// Shared by the pages of rows (0, 1 and 3): the templates take the tags 0 and 1, every
// tagged row is hidden, the inner height fits the rows; the row of position i (a clone
// of the first template when there is none) comes back from rowAt.
Widget* EmailLayer::prepareRows(const char* view, const char* const models[2], float pitch, size_t rows)
{
    // A missing view, or one that does not scroll, gives null; the refresh methods then skip their
    // rows but still set the badge and the controls.
    auto* scroll = dynamic_cast<engine::ui::ScrollView*>(widget(view));
    if (scroll == nullptr) {
        return nullptr;
    }
    ClonedRows::reset(scroll, {models[0], models[1]});
    // The height is cut to whole units: three rows of 96.5 make 289.5 and give 289.
    scroll->setInnerContainerSize(
        engine::Size(scroll->getSize().width, static_cast<float>(static_cast<int>(pitch * static_cast<float>(rows)))));
    return scroll;
}

Widget* EmailLayer::rowAt(Widget* view, const char* model, size_t i, float pitch)
{
    Widget* row = ClonedRows::at(view, model, i, kScreen);
    const auto* scroll = dynamic_cast<engine::ui::ScrollView*>(view);
    if (row != nullptr && scroll != nullptr) {
        // Rows hang from the top of the container, whose height is read back rather than worked
        // out again. With height 400 and pitch 100, row 0 lies at 300 and row 3 at 0.
        row->setPositionY(scroll->getInnerContainerSize().height - pitch * static_cast<float>(i + 1));
    }
    return row;
}

void EmailLayer::refreshJiahaoyou()
{
    refreshAnswers(answerPage(0));
}

void EmailLayer::refreshZengtili()
{
    refreshAnswers(answerPage(1));
}

// Draws either answer page from its list. State 0 shows the two answer buttons, 1 (answer sent)
// shows neither button nor mark, 2 shows the tick and 3 the ignored label.
void EmailLayer::refreshAnswers(const AnswerPage& page)
{
    const std::vector<YouJianData>& list = *page.list;
    const float pitch = page.tab == 0 ? _requestPitch : _giftPitch;
    Widget* view = prepareRows(page.view, page.rowModels, pitch, list.size());
    bool waiting = false;
    for (size_t i = 0; i < list.size() && view != nullptr; ++i) {
        Widget* row = rowAt(view, page.rowModels[0], i, pitch);
        if (row == nullptr) {
            break;
        }
        const YouJianData& entry = list[i];
        setLabel(childOf(row, "Label_wjmz"), entry.name);
        setPicture(childOf(row, "Image_hytx01"), engine::formatString("touxiang/touxiang_%d.png", entry.touxiang));
        for (const char* name : {"Image_hyxz", "Label_yhl01", "Button_ty", "Button_hl"}) {
            if (Widget* part = childOf(row, name)) {
                part->setVisible(false);
            }
        }
        for (const char* name : {"Button_ty", "Button_hl"}) {
            if (Widget* button = childOf(row, name)) {
                // The tag is the entry's position in the list; answerOne uses it both to find the
                // entry and as the index it sends.
                button->setTag(static_cast<int>(i));
                button->setTouchEnabled(true);
                // The tab is copied because the listener outlives this call, while page refers to
                // a temporary of the caller.
                const int tab = page.tab;
                button->addTouchEventListener([this, tab](engine::Ref* sender, Widget::TouchEventType type) {
                    tab == 0 ? jiahaoyouCallBack(sender, type) : zengtiliCallBack(sender, type);
                });
                button->setVisible(entry.state == 0);
            }
        }
        if (Widget* tick = childOf(row, "Image_hyxz")) {
            tick->setVisible(entry.state == 2);
        }
        if (Widget* ignored = childOf(row, "Label_yhl01")) {
            ignored->setVisible(entry.state == 3);
        }
        waiting = waiting || entry.state == 0;
    }
    setBadge(page.tabButton, waiting);
    showControls();
}

void EmailLayer::jiahaoyouCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    answerOne(answerPage(0), sender, type);
}

void EmailLayer::zengtiliCallBack(engine::Ref* sender, Widget::TouchEventType type)
{
    answerOne(answerPage(1), sender, type);
}

// Sends the answer for one row. Both buttons end here and the button's name decides: "Button_ty"
// accepts, the other one ignores.
void EmailLayer::answerOne(const AnswerPage& page, engine::Ref* sender, Widget::TouchEventType type)
{
    Widget* button = tapped(sender, type);
    if (button == nullptr) {
        return;
    }
    const int i = button->getTag();
    if (i < 0 || static_cast<size_t>(i) >= page.list->size()) {
        engine::log("%s: no row %d on page %d to answer", kScreen, i, page.tab);
        return;
    }
    // The entry then goes to state 1 ahead of the request, so answerAll no longer counts it as
    // open.
    const bool accept = button->getName() == "Button_ty";
    (*page.list)[static_cast<size_t>(i)].state = 1;
    // Accepting row 2 of page 0 sends "eamil_type=email_jiahaoyou&caozuo=tongyi&index=2". The
    // key's spelling is part of the request and is the same in answerAll.
    post(kAnswerPath,
        engine::formatString("eamil_type=%s&caozuo=%s&index=%d", page.type, accept ? "tongyi" : "hulue", i),
        &EmailLayer::onCaozuoResponse);
}

// Answers the open entries of the current page with one request. They are marked 1 first, and when
// none was open nothing is sent, so repeated taps cost no request.
void EmailLayer::answerAll(const char* answer)
{
    const AnswerPage page = answerPage(_tab == 0 ? 0 : 1);
    bool changed = false;
    for (YouJianData& entry : *page.list) {
        if (entry.state == 0) {
            entry.state = 1;
            changed = true;
        }
    }
    if (!changed) {
        return;
    }
    // The ignore-all of the stamina page names its answer "hl_or_ty", as the server reads it.
    const bool staminaIgnore = page.tab == 1 && std::string(answer) == "all_hulue";
    // Ignoring all on page 1 sends "eamil_type=email_zengtili&hl_or_ty=all_hulue&index=0"; the
    // other answers go under "caozuo".
    post(kAnswerPath,
        engine::formatString("eamil_type=%s&%s=%s&index=%d", page.type, staminaIgnore ? "hl_or_ty" : "caozuo", answer, 0),
        &EmailLayer::onCaozuoResponse);
}

// Serves both pages. The member found in the reply, not the tab on screen, tells which list to
// settle, so a reply that comes after a change of tab still reaches the right one.
void EmailLayer::onCaozuoResponse(NetState state, engine::__String* reply)
{
    const NetReply answer(kAnswerPath, reply);
    if (!succeeded(state, answer)) {
        return;
    }
    int outcome = 0;
    if (answer.first().getInt("email_jiahaoyou", outcome)) {
        settleAnswered(_jiahaoyou, outcome);
        refreshJiahaoyou();
    }
    if (answer.first().getInt("email_zengtili", outcome)) {
        settleAnswered(_zengtili, outcome);
        refreshZengtili();
    }
}

// The common way out for claims and answers; the handler is a member function called with the
// reply. _closing is read when the reply arrives, so a box that began to close after sending is
// covered too.
void EmailLayer::post(const char* path, const std::string& params,
    void (EmailLayer::*handler)(NetState, engine::__String*))
{
    NetManage::getInstance()->sendMessageID(path, params.c_str(),
        _liveness.guard([this, handler](NetState state, engine::__String* reply) {
            // A box on its way out takes no more answers.
            if (!_closing) {
                (this->*handler)(state, reply);
            }
        }));
}

// Accepts null, since the cast of a null pointer gives null. Callers therefore hand over the
// result of childOf unchecked.
void EmailLayer::setLabel(Widget* label, const std::string& text)
{
    if (auto* shown = dynamic_cast<engine::ui::Text*>(label)) {
        shown->setString(text);
    }
}

void EmailLayer::setPicture(Widget* image, const std::string& file)
{
    LiBaoLayer::setPicture(image, file);
}
