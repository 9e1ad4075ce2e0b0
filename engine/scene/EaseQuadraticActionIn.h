#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Quadratic start.
// Its reverse is the same ease around the reversed inner action.
class EaseQuadraticActionIn : public ActionEase {
public:
    // Null for a null inner action.
    static EaseQuadraticActionIn* create(ActionInterval* inner);

    EaseQuadraticActionIn* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuadraticActionIn() = default;
};

} // namespace engine
