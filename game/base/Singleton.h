#pragma once

#include "engine/core/Ref.h"

// One instance of each game manager, made on first use and kept for the whole run.
// The instance lives in the static member `t`; `afterCreate` is the second step of
// first use, where a manager loads what it needs.
template <class T>
class Singleton : public engine::Ref {
public:
    static T* getInstance()
    {
        if (t == nullptr) {
            t = new T();
            static_cast<Singleton<T>*>(t)->afterCreate();
        }
        return t;
    }

    // The instance when there is one; never creates it.
    static T* peekInstance() { return t; }

    // Tests start clean with this; the game itself never destroys a manager.
    static void destroyInstance()
    {
        T* old = t;
        t = nullptr;
        if (old != nullptr) {
            old->release();
        }
    }

protected:
    Singleton() = default;

    virtual void afterCreate() {}

    static T* t;
};

template <class T>
T* Singleton<T>::t = nullptr;
