#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// An ease shaped by a rate (the exponent of a power curve).
class EaseRateAction : public ActionEase {
public:
    float getRate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }

protected:
    EaseRateAction() = default;

    float _rate = 0.0f;
};

} // namespace engine
