#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Circular start.
// Its reverse is the same ease around the reversed inner action.
class EaseCircleActionIn : public ActionEase {
public:
    // Null for a null inner action.
    static EaseCircleActionIn* create(ActionInterval* inner);

    EaseCircleActionIn* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCircleActionIn() = default;
};

} // namespace engine
