#pragma once

#include <functional>

#include "game/base/Singleton.h"

// The one waiting overlay shown while a game-server request runs. There is no
// counting: a second show while one is shown does nothing, and the first hide removes
// it whoever asked for it. The root layer hands in how the overlay is added and
// removed; until it does, only the shown state is kept.
class WaitOverlay : public Singleton<WaitOverlay> {
public:
    using Action = std::function<void()>;

    // add is called by show when nothing is shown, remove by hide when something is.
    void setPresenter(Action add, Action remove);

    void show();
    void hide();
    bool isShown() const { return _shown; }

private:
    Action _add;
    Action _remove;
    bool _shown = false;
};
