#pragma once

#include "engine/scene/FiniteTimeAction.h"

namespace engine {

// An action that lasts a given time: turns frame steps into a normalised time from 0 to 1.
// The first step after a start only delivers update(0); its dt is not counted.
class ActionInterval : public FiniteTimeAction {
public:
    float getElapsed() const { return _elapsed; }
    bool isFirstTick() const { return _firstTick; }

    // A zero (or negative) duration becomes FLT_EPSILON, so the action takes one step to
    // reach its end and never divides by zero.
    bool initWithDuration(float duration);

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    ActionInterval() = default;

    float _elapsed = 0.0f;
    bool _firstTick = true;
};

} // namespace engine
