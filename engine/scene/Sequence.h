#pragma once

#include <initializer_list>

#include "engine/core/Vector.h"
#include "engine/scene/ActionInterval.h"

namespace engine {

// Runs two actions one after the other; longer timelines are left-leaning chains of pairs.
// The children are never stepped, only updated with times derived from the sequence's own.
class Sequence : public ActionInterval {
public:
    // The list ends at the first null (the usual trailing nullptr); null when the first
    // action is null. A single action is paired with an ExtraAction.
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest)
    {
        return createFromList({first, rest...});
    }
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);
    // Null when either action is null.
    static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    ~Sequence() override;

    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    Sequence* clone() const override;
    // Null when either child has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Sequence() = default;

    static Sequence* createFromList(std::initializer_list<FiniteTimeAction*> actions);

    FiniteTimeAction* _actions[2] = {nullptr, nullptr};
    float _split = 0.0f;
    int _last = -1;
};

} // namespace engine
