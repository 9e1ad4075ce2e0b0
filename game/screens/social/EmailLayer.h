#pragma once

#include <string>
#include <vector>

#include "engine/core/Vec2.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/Widget.h"
#include "game/base/Liveness.h"
#include "game/core/MenuLayer.h"
#include "game/net/NetState.h"
#include "game/data/LibaoContent.h"
#include "game/net/ReplyObject.h"
#include "game/screens/social/YouJianData.h"

namespace engine {
class __String;
} // namespace engine

class LiBaoLayer;
class NetReply;

// The mail box: four tabs over one page view. Page 0 lists friend requests and page 1
// friends' asks for stamina (accept or ignore, one or all), page 2 the friends to ask
// for stamina (five a row, ticked one by one or all), page 3 the system mails with
// their rewards (claimed one by one; a gift pack opens its pop-up). Nothing is kept on
// the device: every opening asks the server for the four lists. Rows that were
// answered or claimed move to the bottom of their page, as they do on the server, so
// a row's position names the same mail on both sides.
class EmailLayer : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_youjian.ExportJson";
    static constexpr int kLayoutTag = 123;
    static constexpr int kTabs = 4;
    static constexpr int kFriendsPerRow = 5;
    static constexpr int kFriendLimit = 30;
    static constexpr int kClaimed = 4;

    static constexpr const char* kListPath = "user/email.lua";
    static constexpr const char* kAnswerPath = "user/email_caozuo.lua";
    static constexpr const char* kAskPath = "user/email_fasong.lua";
    static constexpr const char* kClaimPath = "user/email_lingqu.lua";

    static EmailLayer* create();

    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    // Selects the tab and shows its page at once, without sliding.
    void setPage(int tab);
    void selectTab(int tab);

    void refreshJiahaoyou();
    void refreshZengtili();
    void refreshHaoyouList();
    void refreshJiangli();

    // Touch and check-box handlers.
    void tabCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void buttonCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void jiahaoyouCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void zengtiliCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void jiangliCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void quanxuanCallBack(engine::Ref* sender, engine::ui::CheckBox::EventType type);
    void haoyouCallBack(engine::Ref* sender, engine::ui::CheckBox::EventType type);
    void pageViewCallBack(engine::Ref* sender, engine::ui::PageView::EventType type);

    // Server replies.
    void onEmailResponse(NetState state, engine::__String* reply);
    void onCaozuoResponse(NetState state, engine::__String* reply);
    void onFasongResponse(NetState state, engine::__String* reply);
    void onLingquResponse(NetState state, engine::__String* reply);

    // The gift-pack pop-up for pack id (made on first use), showing the cells it gave.
    void showLibao(int id, std::vector<LibaoCell> cells);

    int getTab() const { return _tab; }
    const std::vector<YouJianData>& getJiahaoyou() const { return _jiahaoyou; }
    const std::vector<YouJianData>& getZengtili() const { return _zengtili; }
    const std::vector<YouJianData>& getHaoyou() const { return _haoyou; }
    const std::vector<YouJianData>& getSelected() const { return _selected; }
    const std::vector<JiangliData>& getJiangli() const { return _jiangli; }
    bool isAllSelected() const { return _allSelected; }
    engine::ui::Widget* getLayoutRoot() const { return _root; }
    LiBaoLayer* getLibao() const { return _libao; }

private:
    // The two answer pages differ only in these.
    struct AnswerPage {
        std::vector<YouJianData>* list;
        const char* view;
        const char* rowModels[2];
        const char* tabButton;
        const char* type;
        int tab;
    };

    AnswerPage answerPage(int tab);
    void refreshAnswers(const AnswerPage& page);
    void answerOne(const AnswerPage& page, engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void answerAll(const char* answer);
    void askForStamina();
    void claimAll();
    void invite();
    void close();
    void measureRows();
    // The controls under the pages and the pages' empty-state hints follow the selected
    // tab and what the lists hold: the answers to all only while a row waits, the invite
    // where no one is, the ask for stamina with friends; none of them while the first
    // list could not load.
    void showControls();
    // The empty-state hint of the page of a tab; null when the layout has none.
    engine::ui::Widget* emptyHint(int tab) const;
    // Sends an answer or claim with the player's id; the reply goes to handler.
    void post(const char* path, const std::string& params, void (EmailLayer::*handler)(NetState, engine::__String*));

    // The pages of rows (0, 1, 3): prepareRows tags the two templates 0 and 1, hides
    // every tagged row and sizes the inner container (the scroll view, or null);
    // rowAt gives row i shown in place, a clone of the first template when new.
    engine::ui::Widget* prepareRows(const char* view, const char* const models[2], float pitch, size_t rows);
    engine::ui::Widget* rowAt(engine::ui::Widget* view, const char* model, size_t i, float pitch);
    static void setLabel(engine::ui::Widget* label, const std::string& text);
    static void setPicture(engine::ui::Widget* image, const std::string& file);

    void fillJiangliRow(engine::ui::Widget* row, const JiangliData& mail);
    // One line of a claim reply: stamina, a gift pack (its cells shown) or a reward id.
    // The words that tell the player what came ("" for none); it only shows.
    std::string describe(const rapidjson::Value& line);
    // A gift pack line's cells as the server drew them.
    static std::vector<LibaoCell> packCells(const rapidjson::Value& line);
    // Friends' cells: the tick, and the cell of a friend's position.
    void showTick(size_t position, bool shown);

    // The widget of a touch that ended on it (logged, with the click sound); null for
    // any other phase.
    static engine::ui::Widget* tapped(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // A reply that came, with status 1 in its first object; any other is told to the
    // player (the server's message or the network error).
    static bool succeeded(NetState state, const NetReply& answer);
    // The rows of a list member of the list reply, within its count; present tells
    // whether the member was there at all.
    static std::vector<ReplyObject> listRows(const NetReply& reply, const char* member, bool& present);
    // The list members of the list reply.
    // A list of people (requests, asks, friends); false when the reply lacks it.
    static bool readPeople(const NetReply& reply, const char* member, std::vector<YouJianData>& list);
    void readMails(const NetReply& reply);

    // Widgets of the layout.
    engine::ui::Widget* widget(const char* name) const;
    void show(const char* name, bool shown) const;
    void setBadge(const char* tabButton, bool shown) const;
    bool badgeShown(int tab) const;

    std::vector<YouJianData> _jiahaoyou;
    std::vector<YouJianData> _zengtili;
    std::vector<YouJianData> _haoyou;
    std::vector<YouJianData> _selected;
    std::vector<JiangliData> _jiangli;
    bool _allSelected = false;
    engine::ui::Widget* _root = nullptr; // a child
    engine::Vec2 _home;
    int _tab = 0;
    // Measured once on the layout's own places.
    float _requestPitch = 0.0f;
    float _giftPitch = 0.0f;
    float _mailPitch = 0.0f;
    engine::Vec2 _firstCell;
    float _columnPitch = 0.0f;
    float _rowPitch = 0.0f;
    float _friendViewHeight = 0.0f;
    LiBaoLayer* _libao = nullptr; // a child, made on first use
    bool _closing = false;
    // A list reply has come: from then on the new-mail flag follows the badges.
    bool _listed = false;
    // The first list request failed: the pages say so instead of looking empty.
    bool _loadFailed = false;
    Liveness _liveness;
};
