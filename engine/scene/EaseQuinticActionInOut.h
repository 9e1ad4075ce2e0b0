#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Quintic at both ends.
// Its reverse is the same ease around the reversed inner action.
class EaseQuinticActionInOut : public ActionEase {
public:
    // Null for a null inner action.
    static EaseQuinticActionInOut* create(ActionInterval* inner);

    EaseQuinticActionInOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuinticActionInOut() = default;
};

} // namespace engine
