#pragma once

#include "game/core/MenuLayer.h"

namespace engine {
namespace ui {
class Widget;
} // namespace ui
} // namespace engine

// The waiting overlay shown while a game-server request runs: its full-window layout
// with the looping loading animation at the centre. It takes every touch while shown,
// so nothing beneath can send a second request. Only the root layer creates it.
class DengDaiLayer : public MenuLayer {
public:
    static constexpr int kLayoutTag = 123;
    static constexpr int kAnimationZ = 10;
    static constexpr const char* kLayoutFile = "SavlenUI_dengdai.ExportJson";
    static constexpr const char* kAnimationName = "jiazai01";

    static DengDaiLayer* create();

    bool init() override;
    void onEnter() override;
    // Stops the animation and leaves the parent.
    void removeLayer();

private:
    engine::ui::Widget* _root = nullptr; // a child
};
