// Page 2 of the mail box: the friends, five a row, ticked and asked for stamina.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/TextAtlas.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/ClonedRows.h"
#include "game/screens/social/EmailLayer.h"
#include "game/core/RootLayer.h"
#include "game/net/NetProblem.h"
#include "game/net/NetReply.h"

namespace {

using engine::ui::CheckBox;
using engine::ui::Widget;

// Draws the friends as a grid of check boxes and sends a stamina request for each chosen one. A
// cell's tag is the friend's position in _haoyou, and both the handlers and showTick() rely on it.
// The choice itself is kept in _selected as copies of the entries, while the tick images only show
// it. A successful reply removes the asked friend, redraws the grid and empties the choice.
const char* const kScreen = "EmailLayer";
const char* const kView = "ScrollView_yjmf02";
// The cells the layout brings along. All three are handed to the reset, but just the first serves
// as the model for the friends' cells.
const char* const kCells[] = {"CheckBox_mfg01", "CheckBox_mfg02", "CheckBox_mfg03"};
const float kPromptSeconds = 2.0f;

Widget* childOf(Widget* parent, const char* name)
{
    return engine::ui::WidgetSeek::findByName(parent, name);
}

} // namespace

void EmailLayer::refreshHaoyouList()
{
    if (auto* count = dynamic_cast<engine::ui::TextAtlas*>(widget("AtlasLabel_hysxs01"))) {
        count->setString(engine::formatString("%d:%d", static_cast<int>(_haoyou.size()), kFriendLimit));
    }
    auto* view = dynamic_cast<engine::ui::ScrollView*>(widget(kView));
    if (view != nullptr) {
        ClonedRows::reset(view, {kCells[0], kCells[1], kCells[2]});
        // As many rows as the friends fill, the first where the layout has it below the top.
        const int rows = static_cast<int>((_haoyou.size() + kFriendsPerRow - 1) / kFriendsPerRow);
        view->setInnerContainerSize(engine::Size(view->getSize().width, _rowPitch * static_cast<float>(rows)));
    }
    // Called before the view is checked, so the buttons and hints follow the list even when the
    // layout has no scroll view.
    showControls();
    if (view == nullptr) {
        return;
    }
    // y grows upwards, so the first row hangs from the top of the inner container at the distance
    // the layout gave it. With a view 400 high, a first cell at 340 and a container 600 high, top
    // is 600 - (400 - 340) = 540. The height is read back from the view instead of being taken
    // from the row count.
    const float top = view->getInnerContainerSize().height - (_friendViewHeight - _firstCell.y);
    for (size_t i = 0; i < _haoyou.size(); ++i) {
        auto* cell = dynamic_cast<CheckBox*>(ClonedRows::at(view, kCells[0], i, kScreen));
        if (cell == nullptr) {
            return;
        }
        const YouJianData& friendData = _haoyou[i];
        cell->setTouchEnabled(true);
        cell->addEventListener([this](engine::Ref* sender, CheckBox::EventType type) { haoyouCallBack(sender, type); });
        // Friend 7 stands in column 7 % 5 = 2 and row 7 / 5 = 1, one row pitch below the top.
        cell->setPosition(engine::Vec2(_firstCell.x + _columnPitch * static_cast<float>(i % kFriendsPerRow),
            top - _rowPitch * static_cast<float>(i / kFriendsPerRow)));
        setLabel(childOf(cell, "Label_wjmz"), friendData.name);
        setPicture(childOf(cell, "Image_hytx01"), engine::formatString("touxiang/touxiang_%d.png", friendData.touxiang));
        // The tick is an image of its own beside the check box's selected state, so both are
        // reset. _selected is not touched here; the caller has to keep it in step with the cleared
        // ticks.
        if (Widget* tick = childOf(cell, "Image_hyxz")) {
            tick->setVisible(false);
        }
        if (friendData.state == 0) {
            cell->setSelectedState(false);
        }
    }
}

void EmailLayer::showTick(size_t position, bool shown)
{
    auto* view = dynamic_cast<engine::ui::ScrollView*>(widget(kView));
    auto* cell = view != nullptr ? dynamic_cast<Widget*>(view->getChildByTag(static_cast<int>(position))) : nullptr;
    if (Widget* tick = childOf(cell, "Image_hyxz")) {
        tick->setVisible(shown);
    }
}

void EmailLayer::quanxuanCallBack(engine::Ref* /*sender*/, CheckBox::EventType type)
{
    if (type == CheckBox::EventType::SELECTED) {
        if (_allSelected) {
            return;
        }
        _allSelected = true;
        // The choice is rebuilt from nothing, so friends ticked one by one before are not asked
        // twice: with 8 waiting friends and 2 of them ticked, 8 are chosen, not 10.
        _selected.clear();
        for (size_t i = 0; i < _haoyou.size(); ++i) {
            if (_haoyou[i].state == 0) {
                _selected.push_back(_haoyou[i]);
                showTick(i, true);
            }
        }
        return;
    }
    _allSelected = false;
    _selected.clear();
    for (size_t i = 0; i < _haoyou.size(); ++i) {
        if (_haoyou[i].state == 0) {
            showTick(i, false);
        }
    }
}

void EmailLayer::haoyouCallBack(engine::Ref* sender, CheckBox::EventType type)
{
    auto* cell = dynamic_cast<Widget*>(sender);
    // A sender that is no widget gives -1 and is turned away together with tags past the end of
    // the list.
    const int position = cell != nullptr ? cell->getTag() : -1;
    if (position < 0 || static_cast<size_t>(position) >= _haoyou.size()) {
        engine::log("%s: no friend at cell %d", kScreen, position);
        return;
    }
    const YouJianData& friendData = _haoyou[static_cast<size_t>(position)];
    // Chosen entries are found by the server's number, because _selected has its own order and a
    // position in _haoyou says nothing about it.
    const auto same = [&friendData](const YouJianData& entry) { return entry.index == friendData.index; };
    const auto chosen = std::find_if(_selected.begin(), _selected.end(), same);
    if (type == CheckBox::EventType::SELECTED) {
        if (friendData.state == 0) {
            showTick(static_cast<size_t>(position), true);
            // Ticked after select-all, the friend is already chosen: one ask each.
            if (chosen == _selected.end()) {
                _selected.push_back(friendData);
            }
        }
        return;
    }
    // Unticking a single friend ends the "all" state; otherwise the next select-all would return
    // early and leave this friend out.
    _allSelected = false;
    if (friendData.state == 0) {
        showTick(static_cast<size_t>(position), false);
        if (chosen != _selected.end()) {
            _selected.erase(chosen);
        }
    }
}

void EmailLayer::askForStamina()
{
    // Three chosen friends mean three requests and three replies; with none chosen nothing is
    // sent. The loop relies on the replies coming after it has ended, since onFasongResponse()
    // changes _selected.
    for (const YouJianData& friendData : _selected) {
        post(kAskPath, engine::formatString("haoyouID=%d&index=%d", friendData.userID, friendData.index),
            &EmailLayer::onFasongResponse);
    }
}

void EmailLayer::onFasongResponse(NetState state, engine::__String* reply)
{
    const NetReply answer(kAskPath, reply);
    int status = 0;
    // A failed request or a reply without a status is told as a network problem. A status other
    // than 1 is the server's refusal: its message is shown if there is one, and the list and the
    // choice stay as they are.
    if (state != NetState::Success || !answer.status(status)) {
        NetProblem::tellNetwork();
        return;
    }
    if (status != 1) {
        std::string message;
        answer.first().getString("message", message);
        if (RootLayer* root = RootLayer::get(); root != nullptr && !message.empty()) {
            root->showPrompt(message.c_str(), nullptr, kPromptSeconds);
        }
        return;
    }
    int index = 0;
    if (answer.first().getInt("index", index)) {
        // The reply names the friend by the server's number, not by position, because earlier
        // replies may already have removed friends and moved the others up.
        const auto asked = std::find_if(
            _haoyou.begin(), _haoyou.end(), [index](const YouJianData& entry) { return entry.index == index; });
        if (asked != _haoyou.end()) {
            _haoyou.erase(asked);
        }
    }
    // Redrawn even when no friend matched. After a removal the positions have shifted, and the new
    // cells bring tags and list together again.
    refreshHaoyouList();
    _selected.clear();
}
