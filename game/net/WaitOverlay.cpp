/*
 * Turns show and hide calls into one add or remove per change of a single flag.
 */
#include "game/net/WaitOverlay.h"

#include <utility>

void WaitOverlay::setPresenter(Action add, Action remove)
{
    _add = std::move(add);
    _remove = std::move(remove);
}

void WaitOverlay::show()
{
    if (_shown) {
        return;
    }
    // Set before the action runs, so a show made from inside _add returns at once.
    _shown = true;
    if (_add) {
        _add();
    }
}

void WaitOverlay::hide()
{
    if (!_shown) {
        return;
    }
    _shown = false;
    if (_remove) {
        _remove();
    }
}
