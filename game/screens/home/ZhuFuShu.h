#pragma once

#include <string>

#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Widget.h"
#include "game/base/Liveness.h"
#include "game/core/MenuLayer.h"
#include "game/net/NetState.h"

namespace engine {
class Ref;
class __String;
} // namespace engine
class ReplyObject;

// The blessing tree pop-up: ten seeds (prop 7) plant it on the server, which takes them
// and decides when it ripens; a ripe tree is harvested for one reward the server draws
// from "xml/zhufujiangli.xml" and books, shown in the reward pop-up "SavlenUI_crbb". The
// device stores what each reply booked. The state comes from the player's ripening time
// every frame: nothing planted (a sprout), growing (the tree and its countdown), ripe (the
// tree laden with gifts).
class ZhuFuShu : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_smzz.ExportJson";
    static constexpr const char* kRewardFile = "SavlenUI_crbb.ExportJson";
    static constexpr const char* kPath = "caipu/zhufushu.lua";
    static constexpr const char* kRewardTable = "xml/zhufujiangli.xml";
    static constexpr int kSeedProp = 7;
    static constexpr int kSeedsToPlant = 10;
    // The check box's tag: the tree's state.
    enum Zhuangtai {
        kGrowing = 0,
        kEmpty = 1,
        kRipe = 2,
    };

    static ZhuFuShu* create();

    ZhuFuShu();
    ~ZhuFuShu() override;

    bool init() override;
    void initCheckBox();
    // The seeds, the tree's state and countdown (every frame).
    void updateZhuFu(float dt);
    // Plants or harvests by the check box's tag, whatever the event.
    void zhongzhiCallBack(engine::Ref* sender, engine::ui::CheckBox::EventType type);
    void HttpResponseZhuFu(NetState state, engine::__String* text);
    // Shows the harvest's reward the server drew ("prizeid", "num"): its name and icon
    // are those of the table's row with that prize.
    void showJiangli(const ReplyObject& answer);
    // "Button_guanbi" closes the screen, "Button_crbb" the reward pop-up; ENDED only.
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    engine::ui::Widget* getLayoutRoot() const { return layoutRoot; }
    engine::ui::Widget* getRewardRoot() const { return rewardRoot; }

private:
    void send(int caozuo);
    void greyCheckBox();
    void closeReward();
    engine::ui::Widget* seek(const std::string& name) const;
    static void setLabel(engine::ui::Widget* widget, const std::string& text);
    static void prompt(const std::string& text);

    engine::ui::Widget* layoutRoot = nullptr;  // a child of the layer
    engine::ui::Widget* rewardRoot = nullptr;  // a child of the layer while a reward shows
    Liveness _liveness;                        // replies after the screen closed are dropped
};
