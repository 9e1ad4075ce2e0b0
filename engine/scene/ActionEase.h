#pragma once

#include "engine/scene/ActionInterval.h"

namespace engine {

// Wraps an interval action and reshapes its progress with an easing curve. The ease's own
// steps drive the time; the inner action is only updated, never stepped.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;

    // Takes the inner action's duration and retains it; false for a null inner action.
    bool initWithAction(ActionInterval* inner);
    virtual ActionInterval* getInnerAction() const { return _inner; }

    ActionEase* clone() const override = 0;
    // Null when the inner action has no reverse.
    ActionEase* reverse() const override = 0;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    ActionEase() = default;

    ActionInterval* _inner = nullptr;
};

} // namespace engine
