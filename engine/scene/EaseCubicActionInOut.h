#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Cubic at both ends.
// Its reverse is the same ease around the reversed inner action.
class EaseCubicActionInOut : public ActionEase {
public:
    // Null for a null inner action.
    static EaseCubicActionInOut* create(ActionInterval* inner);

    EaseCubicActionInOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCubicActionInOut() = default;
};

} // namespace engine
