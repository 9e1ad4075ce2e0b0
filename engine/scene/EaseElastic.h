#pragma once

#include "engine/scene/ActionEase.h"
#include "engine/scene/EasingCurves.h"

namespace engine {

// An ease that overshoots and oscillates like a spring; the period sets the oscillation.
class EaseElastic : public ActionEase {
public:
    float getPeriod() const { return _period; }
    void setPeriod(float period) { _period = period; }

protected:
    EaseElastic() = default;

    float _period = EasingCurves::kDefaultElasticPeriod;
};

} // namespace engine
