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

    // The factories' shared tail: initialises a new ease around the inner action and
    // autoreleases it; deletes it and gives null when there is no inner action.
    template <class Ease>
    static Ease* adopt(Ease* action, ActionInterval* inner)
    {
        if (!action->initWithAction(inner)) {
            delete action;
            return nullptr;
        }
        action->autorelease();
        return action;
    }

    ActionInterval* _inner = nullptr;
};

} // namespace engine
