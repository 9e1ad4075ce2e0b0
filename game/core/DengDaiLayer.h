#pragma once

#include "engine/widgets/Widget.h"
#include "game/core/MenuLayer.h"

// The waiting overlay shown while a game-server request runs: its full-window layout
// with the looping loading animation at the centre. It takes every touch while shown,
// so nothing beneath can send a second request. Only the root layer creates it.
//
// A wait that goes on shows a close button after kCloseAfterSeconds. Closing only takes
// the overlay away: the request goes on, and its reply reaches its handler as any other
// reply does, so what the server booked is still stored (and shown, where its screen is
// still open). Closing sends nothing and changes no value.
class DengDaiLayer : public MenuLayer {
public:
    static constexpr int kLayoutTag = 123;
    static constexpr int kAnimationZ = 10;
    static constexpr const char* kLayoutFile = "SavlenUI_dengdai.ExportJson";
    static constexpr const char* kAnimationName = "jiazai01";
    static constexpr const char* kCloseName = "Button_dengdai_guanbi";
    static constexpr float kCloseAfterSeconds = 10.0f;

    static DengDaiLayer* create();

    bool init() override;
    void onEnter() override;
    // Stops the animation and leaves the parent.
    void removeLayer();

private:
    void offerClose(float);
    void closeTapped(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    engine::ui::Widget* _root = nullptr;  // a child
    engine::ui::Widget* _close = nullptr; // a child of _root
};
