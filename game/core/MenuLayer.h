#pragma once

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Layer.h"

// The base of the game's screens and pop-ups: a layer named "gamemenu" whose opacity
// reaches its whole widget tree, with a home position that the root layer sets and the
// window's visible size taken at init.
//
// Pop-ups pop in and out with GameTools::popAction; the hooks here are the older,
// simpler forms some screens still use.
class MenuLayer : public engine::Layer {
public:
    static MenuLayer* create();

    MenuLayer() = default;

    // Every screen's own init calls this first and fails when it fails.
    bool init() override;

    // Called when the root layer shows the screen; nothing in the base.
    virtual void onShow() {}
    // Slides to (0, 0) in 0.1 s.
    virtual void moveIn();
    // Jumps to scale 0.1, then grows to 1.0 in 0.1 s.
    virtual void popIn();
    virtual const engine::Vec2& getSavedPosition() const { return savedPosition; }

    // Stores the home position and moves the screen there.
    void setSavedPosition(const engine::Vec2& position);
    const engine::Size& getVisibleSize() const { return visibleSize; }

protected:
    engine::Vec2 savedPosition;
    engine::Size visibleSize;
};
