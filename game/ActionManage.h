#pragma once

#include "engine/core/Vec2.h"
#include "game/Singleton.h"

namespace engine {
class FiniteTimeAction;
class Sequence;
} // namespace engine

// The shared effects: pools of effect armatures built once and lent to the screens, and
// the flying coins.
class ActionManage : public Singleton<ActionManage> {
public:
    // How many coins one flight throws.
    static constexpr int kFlightCoins = 7;

    // One coin's path, drawn from the game's random function (six draws): a burst to a
    // point within 100 of from, a small drop, then the flight to `to` while it shrinks to
    // half size after 0.3 s; then arrived, when given.
    static engine::Sequence* coinFlight(const engine::Vec2& from, const engine::Vec2& to,
        engine::FiniteTimeAction* arrived);
};
