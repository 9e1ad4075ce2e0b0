#pragma once

#include "engine/scene/Node.h"

// A screen the root layer remembers while it is open. The screen is retained, so the
// pointer never dangles; it counts as open only while it is a child of its owner, and
// is let go as soon as it is found elsewhere (the screen closed itself).
template <class T>
class ChildScreen {
public:
    ChildScreen() = default;
    ~ChildScreen() { reset(); }

    ChildScreen(const ChildScreen&) = delete;
    ChildScreen& operator=(const ChildScreen&) = delete;

    // The screen while it is a child of owner, else null.
    T* get(const engine::Node* owner)
    {
        if (_screen != nullptr && _screen->getParent() != owner) {
            reset();
        }
        return _screen;
    }

    void set(T* screen)
    {
        if (screen == _screen) {
            return;
        }
        if (screen != nullptr) {
            screen->retain();
        }
        reset();
        _screen = screen;
    }

    void reset()
    {
        T* old = _screen;
        _screen = nullptr;
        if (old != nullptr) {
            old->release();
        }
    }

private:
    T* _screen = nullptr;
};
