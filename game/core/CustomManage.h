#pragma once

#include "game/base/Singleton.h"

// Makes the game's own widget classes known to the layout reader; created once at start,
// before any layout file is read.
class CustomManage : public Singleton<CustomManage> {
public:
    // "CustomParticleWidget": made by its create function, filled by its reader.
    void registerReaders();

protected:
    void afterCreate() override { registerReaders(); }

private:
    friend class Singleton<CustomManage>;
    CustomManage() = default;
};
