#pragma once

#include "game/Singleton.h"

// The player's state.
class UserData : public Singleton<UserData> {
public:
    // Percent chance that the special guest comes instead of a pool guest.
    virtual int getDaweiwangGailv() const { return daweiwangGailv; }
    virtual void setDaweiwangGailv(int percent) { daweiwangGailv = percent; }
    // The restaurant's level: always 1.
    int getDianpuDengji() const { return 1; }

private:
    int daweiwangGailv = 0;
};
