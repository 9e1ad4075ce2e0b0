#pragma once

#include <string>
#include <vector>

#include "engine/core/Color4B.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "game/MenuLayer.h"
#include "game/StandInButton.h"

// The base of the screens that are not built yet. Each stand-in is a layer with the
// screen's class name, its node name and its place in the root layer, drawn as a plain
// panel with its title; it records (and logs) the calls the root layer makes on it, so
// every opener works and can be tested. The real screens replace them one by one.
class StandInScreen : public MenuLayer {
public:
    // A pop-up's panel, and the whole window.
    static const engine::Size kPopupPanel;
    static const engine::Size kFullPanel;
    static const engine::Color4B kPanelColour;

    // A centred panel of that size (the window's when empty), titled with the class name.
    bool initStandIn(const char* title, const engine::Size& panel, const engine::Color4B& colour);

    // The calls this screen received, in order ("setPage 3").
    const std::vector<std::string>& calls() const { return _calls; }
    const std::string& title() const { return _title; }

protected:
    void record(const std::string& call);
    // A button on the panel, at a point of the panel (origin bottom left).
    StandInButton* addButton(const char* name, const engine::Vec2& at, StandInButton::Action action);
    // Makes the screen a pop-up: it takes every touch while shown, and a close button in
    // the panel's top right corner removes it.
    void addCloseButton();
    // Every touch is taken while the screen is shown (an overlay).
    void blockTouches();

    engine::Node* panel() const { return _panel; }

private:
    std::string _title;
    std::vector<std::string> _calls;
    engine::Node* _panel = nullptr; // a child
};
