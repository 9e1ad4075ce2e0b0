#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Quintic start.
// Its reverse is the same ease around the reversed inner action.
class EaseQuinticActionIn : public ActionEase {
public:
    // Null for a null inner action.
    static EaseQuinticActionIn* create(ActionInterval* inner);

    EaseQuinticActionIn* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuinticActionIn() = default;
};

} // namespace engine
