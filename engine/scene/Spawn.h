#pragma once

#include <initializer_list>

#include "engine/core/Vector.h"
#include "engine/scene/ActionInterval.h"

namespace engine {

// Runs two actions at the same time; the shorter one is padded with a DelayTime so both
// children last as long as the spawn.
class Spawn : public ActionInterval {
public:
    // The list ends at the first null (the usual trailing nullptr); null when the first
    // action is null. A single action is paired with an ExtraAction.
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest)
    {
        return createFromList({first, rest...});
    }
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);
    // Null when either action is null.
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    ~Spawn() override;

    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    Spawn* clone() const override;
    // Null when either child has no reverse.
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Spawn() = default;

    static Spawn* createFromList(std::initializer_list<FiniteTimeAction*> actions);

    FiniteTimeAction* _one = nullptr;
    FiniteTimeAction* _two = nullptr;
};

} // namespace engine
