#pragma once

#include "engine/core/Vec2.h"
#include "engine/widgets/Widget.h"
#include "game/base/Liveness.h"
#include "game/core/MenuLayer.h"
#include "game/net/NetState.h"

namespace engine {
class __String;
} // namespace engine

// The seven-day login rewards of a new player: the VIP header with the progress to the
// next level, the event's count-down, and seven daily rows of "xml/qitiandenglu.xml" of
// which one a day is claimed in order, the next claim on top. The server counts the
// claims; a claim it confirms is granted.
class ReplyObject;

class MeiRiDengLu : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_fl.ExportJson";
    static constexpr const char* kPath = "user/qitiandenglu.lua";
    static constexpr int kLayoutTag = 1;
    static constexpr int kDays = 7;
    static constexpr int kTemplateTag = 10001;

    static MeiRiDengLu* create();

    bool init() override;
    void onEnter() override;
    // The count-down, every second.
    void update(float dt) override;
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void tipCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void initJindu();
    void refreshList();
    // Stores the rewards the server booked with the claim of day (1 to 7); false (told)
    // when the reply booked none or the store dropped them.
    static bool lingquJiangli(const ReplyObject& answer, int day);
    void HttpResponseChaxun(NetState state, engine::__String* text);
    void HttpResponseLingqu(NetState state, engine::__String* text);

    engine::ui::Widget* getLayoutRoot() const { return _root; }
    int getClaimedDays() const { return _claimed; }

private:
    // The VIP values of the header: the level, the next level, the diamonds shown and
    // the diamonds the next level needs.
    struct Progress {
        int level = 0;
        int next = 0;
        int shown = 0;
        int need = 0;
    };
    static Progress progress();
    void showProgress(const Progress& values);
    // The reply's counts; false when it is not a good one.
    bool readReply(NetState state, const engine::__String* text);
    void fillRow(engine::ui::Widget* row, int index);
    void close();

    engine::ui::Widget* _root = nullptr; // a child
    engine::Vec2 _home;
    int _claimed = 0;
    int _claimedToday = 0;
    int _claimDay = 0; // the day whose claim is out, 0 when none
    Liveness _liveness;
};
