#pragma once

#include "engine/scene/EaseElastic.h"

namespace engine {

// Springs away from the start.
// Its reverse is EaseElasticOut around the reversed inner action.
class EaseElasticIn : public EaseElastic {
public:
    // Null for a null inner action.
    static EaseElasticIn* create(ActionInterval* inner, float period = EasingCurves::kDefaultElasticPeriod);

    EaseElasticIn* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseElasticIn() = default;
};

} // namespace engine
