#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Exponential at both ends.
// Its reverse is the same ease around the reversed inner action.
class EaseExponentialInOut : public ActionEase {
public:
    // Null for a null inner action.
    static EaseExponentialInOut* create(ActionInterval* inner);

    EaseExponentialInOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseExponentialInOut() = default;
};

} // namespace engine
