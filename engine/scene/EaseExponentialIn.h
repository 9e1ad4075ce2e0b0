#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Exponential start; reaches 0.999 at the end, not 1.
// Its reverse is EaseExponentialOut around the reversed inner action.
class EaseExponentialIn : public ActionEase {
public:
    // Null for a null inner action.
    static EaseExponentialIn* create(ActionInterval* inner);

    EaseExponentialIn* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseExponentialIn() = default;
};

} // namespace engine
