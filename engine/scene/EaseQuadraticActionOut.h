#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Quadratic end.
// Its reverse is the same ease around the reversed inner action.
class EaseQuadraticActionOut : public ActionEase {
public:
    // Null for a null inner action.
    static EaseQuadraticActionOut* create(ActionInterval* inner);

    EaseQuadraticActionOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuadraticActionOut() = default;
};

} // namespace engine
