#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Quadratic at both ends.
// Its reverse is the same ease around the reversed inner action.
class EaseQuadraticActionInOut : public ActionEase {
public:
    // Null for a null inner action.
    static EaseQuadraticActionInOut* create(ActionInterval* inner);

    EaseQuadraticActionInOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuadraticActionInOut() = default;
};

} // namespace engine
