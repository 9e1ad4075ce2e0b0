#pragma once

#include "engine/scene/EaseElastic.h"

namespace engine {

// Overshoots the end and settles like a spring.
// Its reverse is EaseElasticIn around the reversed inner action.
class EaseElasticOut : public EaseElastic {
public:
    // Null for a null inner action.
    static EaseElasticOut* create(ActionInterval* inner, float period = EasingCurves::kDefaultElasticPeriod);

    EaseElasticOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseElasticOut() = default;
};

} // namespace engine
