#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Circular at both ends.
// Its reverse is the same ease around the reversed inner action.
class EaseCircleActionInOut : public ActionEase {
public:
    // Null for a null inner action.
    static EaseCircleActionInOut* create(ActionInterval* inner);

    EaseCircleActionInOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCircleActionInOut() = default;
};

} // namespace engine
