#pragma once

#include "engine/scene/FiniteTimeAction.h"

namespace engine {

// An action that does its whole work in one update and is done at once (duration 0).
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;
    bool isDone() const override;
    // Performs the effect: update(1); dt is ignored.
    void step(float dt) override;

protected:
    ActionInstant() = default;
};

} // namespace engine
