#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Circular end.
// Its reverse is the same ease around the reversed inner action.
class EaseCircleActionOut : public ActionEase {
public:
    // Null for a null inner action.
    static EaseCircleActionOut* create(ActionInterval* inner);

    EaseCircleActionOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCircleActionOut() = default;
};

} // namespace engine
