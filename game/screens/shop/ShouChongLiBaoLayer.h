#pragma once

#include "engine/widgets/Widget.h"
#include "game/core/MenuLayer.h"

// One board with two looks: the first top-up gift and the diamond shortage notice. Both
// lead on to the VIP screen. The root layer keeps it under the name "libaoLayer" and
// closes it by that name.
class ShouChongLiBaoLayer : public MenuLayer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_libao2.ExportJson";
    static constexpr int kLayoutTag = 1;
    static constexpr int kDiamonds = 2;
    static constexpr int kCoins = 1;

    static ShouChongLiBaoLayer* create();

    bool init() override;
    virtual int getType() const { return _type; }
    virtual void setType(int type) { _type = type; }

    // Kind 2 shows the gift when gift is set, else the shortage notice; other kinds leave
    // the layout's look.
    void setLayer(int kind, bool gift);
    // Kind 2 prompts that diamonds are short, kind 1 that coins are.
    void showTiShi(int kind);
    void menuCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    engine::ui::Widget* getLayoutRoot() const { return _root; }

private:
    int _type = 1;
    engine::ui::Widget* _root = nullptr; // a child
};
