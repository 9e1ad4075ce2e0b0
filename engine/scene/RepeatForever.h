#pragma once

#include "engine/scene/ActionInterval.h"

namespace engine {

// Repeats an interval action until removed; never done. The time left over when a cycle
// ends carries into the next one.
class RepeatForever : public ActionInterval {
public:
    // Null for a null inner action.
    static RepeatForever* create(ActionInterval* inner);

    ~RepeatForever() override;

    bool initWithAction(ActionInterval* inner);
    ActionInterval* getInnerAction() const { return _innerAction; }

    RepeatForever* clone() const override;
    // Null when the inner action has no reverse.
    RepeatForever* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float time) override;

protected:
    RepeatForever() = default;

    ActionInterval* _innerAction = nullptr;
};

} // namespace engine
