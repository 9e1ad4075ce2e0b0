#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Quintic end.
// Its reverse is the same ease around the reversed inner action.
class EaseQuinticActionOut : public ActionEase {
public:
    // Null for a null inner action.
    static EaseQuinticActionOut* create(ActionInterval* inner);

    EaseQuinticActionOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuinticActionOut() = default;
};

} // namespace engine
