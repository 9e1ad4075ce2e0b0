#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Exponential slow-down at the end.
// Its reverse is EaseExponentialIn around the reversed inner action.
class EaseExponentialOut : public ActionEase {
public:
    // Null for a null inner action.
    static EaseExponentialOut* create(ActionInterval* inner);

    EaseExponentialOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseExponentialOut() = default;
};

} // namespace engine
