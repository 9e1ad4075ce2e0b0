#pragma once

#include "engine/widgets/Widget.h"
#include "game/base/Liveness.h"
#include "game/core/MenuLayer.h"
#include "game/net/NetState.h"

namespace engine {
class __String;
} // namespace engine

// The server's announcement over the start screen: a notice board that drops in from
// the top, asks the server for the channel's text without the waiting overlay and can
// be closed before the text arrives. Closing only hides it; a reply that finds it
// hidden takes it out of the scene.
class GongGaoLayer : public MenuLayer {
public:
    static constexpr int kLayoutTag = 123;
    static constexpr const char* kLayoutFile = "SavlenUI_gonggao.ExportJson";
    static constexpr const char* kPath = "user/gonggao.lua";
    static constexpr float kDropSeconds = 0.4f;

    static GongGaoLayer* create();

    bool init() override;
    void onEnter() override;
    void buttonCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void gonggaoCallBack(NetState state, engine::__String* reply);

    engine::ui::Widget* getLayoutRoot() const { return _root; }

private:
    engine::ui::Widget* widget(const char* name) const;
    void showText(NetState state, const engine::__String* reply);

    engine::ui::Widget* _root = nullptr; // a child
    Liveness _liveness;
};
