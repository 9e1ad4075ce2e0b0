#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Cubic start.
// Its reverse is the same ease around the reversed inner action.
class EaseCubicActionIn : public ActionEase {
public:
    // Null for a null inner action.
    static EaseCubicActionIn* create(ActionInterval* inner);

    EaseCubicActionIn* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCubicActionIn() = default;
};

} // namespace engine
