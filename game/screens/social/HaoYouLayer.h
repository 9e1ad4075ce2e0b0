#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Vec2.h"
#include "engine/widgets/TextField.h"
#include "engine/widgets/Widget.h"
#include "game/screens/social/HaoYouData.h"
#include "game/base/Liveness.h"
#include "game/core/MenuLayer.h"
#include "game/net/NetState.h"

namespace engine {
class __String;
namespace network {
class HttpClient;
class HttpResponse;
} // namespace network
} // namespace engine

class NetReply;
class ReplyObject;

// The friends pop-up. The friends panel lists the player's friends from the server
// (sorted by level, then stars) two to a row, with a delete mode that ticks rows and
// removes them by their shown places; the add-friends panel finds a player by game id
// or among nearby players and sends a friend request, which waits in the other
// player's mail box. Nothing of it is stored on the device: every opening asks the
// server again. Replies that come after the pop-up closed are dropped.
class HaoYouLayer : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_haoyou.ExportJson";
    static constexpr int kLayoutTag = 123;
    static constexpr int kBaseLimit = 30;
    static constexpr int kRowTagBase = 1000;
    static constexpr float kRowHeight = 70.0f;
    static constexpr int kNearbySlots = 7;
    // Game ids are ints: ten digits at most.
    static constexpr int kIdDigits = 10;
    // Names longer than this (in UTF-16 units) are cut to fit a card.
    static constexpr size_t kNameUnits = 8;
    static constexpr const char* kListPath = "user/contact_list.lua";
    static constexpr const char* kRemovePath = "user/contact_remove.lua";
    static constexpr const char* kSearchPath = "user/chazhaohaoyou.lua";
    static constexpr const char* kAddPath = "user/contact_new.lua";
    static constexpr const char* kNearbyPath = "user/fujinhaoyou.lua";

    static HaoYouLayer* create();

    bool init() override;
    void onEnter() override;

    // Shows the add-friends panel over the list; direct (from the mail box) makes its
    // close button close the whole pop-up.
    void showAddPanel(bool direct);

    void buttonCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void rowCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void tabCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void nearbyCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void textFieldEvent(engine::Ref* sender, engine::ui::TextField::EventType type);
    void updateCount(float dt);

    void onContactList(NetState state, engine::__String* text);
    void onRemoveResponse(engine::network::HttpClient* client, engine::network::HttpResponse* response);
    void onSearchResponse(engine::network::HttpClient* client, engine::network::HttpResponse* response);
    void onAddResponse(engine::network::HttpClient* client, engine::network::HttpResponse* response);
    void onNearbyResponse(NetState state, engine::__String* text);

    void refreshList();
    void refreshNearby();
    void resetTabs();

    // The friends list order: level, then stars, both higher first; ties keep their order.
    static void sortFriends(std::vector<HaoYouData>& friends);
    // "zaixian" up to 5 hours, "ganggang" 6 to 23, "gangganglikai" with the days from 24
    // to 167, "yizhouyishang" from a week.
    static std::string activityText(double logintime);

    int getLimit() const { return _limit; }
    bool getDeleteMode() const { return _deleteMode; }
    bool getDirect() const { return _direct; }
    const std::vector<HaoYouData>& getFriends() const { return _friends; }
    const std::vector<int>& getSelection() const { return _selection; }
    const std::vector<HaoYouData>& getNearby() const { return _nearby; }
    int getSearchedID() const { return _searchedID; }
    engine::ui::Widget* getLayoutRoot() const { return _root; }

private:
    static constexpr const char* kScreen = "HaoYouLayer";
    static constexpr const char* kFriendsPanel = "Image_wdhy01";
    static constexpr const char* kAddPanel = "Image_tzhy01";
    static constexpr const char* kField = "TextField_shuruID";

    void bindWidgets();
    void sendList();
    void setDeleteMode(bool on);
    void removeSelected();
    void close();
    // The pop-up leaves through panel, then goes once the frame is over.
    void popOut(engine::ui::Widget* panel);
    void closeAddPanel();
    void showSearchTab();
    void showNearbyTab(engine::ui::Widget* tab);
    void search();
    void sendNearby();
    // A request to userID from card (the result card or a nearby slot); false, with the
    // "haoyoushangxian" prompt, when the list is full.
    bool requestFriend(engine::ui::Widget* card, int userID);
    void readFriends(const NetReply& reply, const char* idMember);
    void fillRow(engine::ui::Widget* row, int index, const HaoYouData& player);
    // The player card parts shared by rows, the result card and the nearby slots.
    void fillCard(engine::ui::Widget* card, const HaoYouData& player) const;
    static void markSent(engine::ui::Widget* card, bool sent);
    void closeKeyboard();
    // A words text at the window's centre: over the pop-up, or over the root layer.
    void promptWord(const char* key, bool onLayer);
    void promptText(const std::string& text);

    engine::ui::Widget* widget(const char* name) const;
    void show(const char* name, bool shown) const;

    engine::ui::Widget* _root = nullptr; // a child
    int _limit = kBaseLimit;
    engine::Vec2 _home;
    float _homeScale = 1.0f;
    std::vector<HaoYouData> _friends;
    engine::Vec2 _starPlaces[2];
    bool _deleteMode = false;
    std::vector<int> _selection;
    bool _direct = false;
    bool _closing = false;
    int _searchedID = 0;
    std::vector<HaoYouData> _nearby;
    engine::Vec2 _tabPlaces[2];
    Liveness _liveness;
};
