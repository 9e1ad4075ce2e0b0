#pragma once

#include "engine/scene/EaseRateAction.h"

namespace engine {

// Ends slowly: time to the power of one over the rate.
// Its reverse is the same ease, with the reciprocal rate, around the reversed inner action.
class EaseOut : public EaseRateAction {
public:
    // Null for a null inner action.
    static EaseOut* create(ActionInterval* inner, float rate);

    EaseOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseOut() = default;
};

} // namespace engine
