#pragma once

#include "engine/scene/EaseBounce.h"

namespace engine {

// Bounces at both ends.
// Its reverse is the same ease around the reversed inner action.
class EaseBounceInOut : public EaseBounce {
public:
    // Null for a null inner action.
    static EaseBounceInOut* create(ActionInterval* inner);

    EaseBounceInOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBounceInOut() = default;
};

} // namespace engine
