#pragma once

#include "engine/scene/Node.h"

// Keeps a widget hidden while a pop-up above it is open. Attached as a child of the
// pop-up, it hides the widget at once and shows it again when the pop-up leaves the
// scene, whichever way it goes (its own buttons, another screen taking it away, its
// parent's end), or at the latest when it is destroyed. The widget is retained until
// then, so one that left first is never touched after its end. A widget that was hidden
// already is left as it is.
class HiddenWhileOpen : public engine::Node {
public:
    // Null (and nothing hidden) when either is null.
    static HiddenWhileOpen* attach(engine::Node* popUp, engine::Node* hidden);

    HiddenWhileOpen() = default;
    ~HiddenWhileOpen() override;

    void onExit() override;

private:
    void hide(engine::Node* hidden);
    void restore();

    engine::Node* _hidden = nullptr; // retained until restored
};
