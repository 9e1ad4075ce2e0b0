#pragma once

#include "engine/scene/EaseElastic.h"

namespace engine {

// Springy at both ends.
// Its reverse is the same ease around the reversed inner action.
class EaseElasticInOut : public EaseElastic {
public:
    // Null for a null inner action.
    static EaseElasticInOut* create(ActionInterval* inner, float period = EasingCurves::kDefaultElasticPeriod);

    EaseElasticInOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseElasticInOut() = default;
};

} // namespace engine
