#pragma once

#include "engine/scene/ActionInterval.h"

namespace engine {

// Plays an action a given number of times back to back. The repeat's own time drives
// the cycles, so a step that spans a cycle end carries its rest into the next cycle.
class Repeat : public ActionInterval {
public:
    // Null for a null inner action.
    static Repeat* create(FiniteTimeAction* inner, unsigned int times);

    ~Repeat() override;

    bool initWithAction(FiniteTimeAction* inner, unsigned int times);
    FiniteTimeAction* getInnerAction() const { return _innerAction; }

    Repeat* clone() const override;
    // Null when the inner action has no reverse.
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Repeat() = default;

    FiniteTimeAction* _innerAction = nullptr;
    unsigned int _times = 0;
    unsigned int _completed = 0;
    // An instant inner action acts once per cycle, when the cycle ends.
    bool _innerIsInstant = false;
};

} // namespace engine
