#pragma once

#include "engine/scene/EaseRateAction.h"

namespace engine {

// Starts slowly: time to the power of the rate.
// Its reverse is the same ease, with the reciprocal rate, around the reversed inner action.
class EaseIn : public EaseRateAction {
public:
    // Null for a null inner action.
    static EaseIn* create(ActionInterval* inner, float rate);

    EaseIn* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseIn() = default;
};

} // namespace engine
