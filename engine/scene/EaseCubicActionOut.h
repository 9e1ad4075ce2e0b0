#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Cubic end.
// Its reverse is the same ease around the reversed inner action.
class EaseCubicActionOut : public ActionEase {
public:
    // Null for a null inner action.
    static EaseCubicActionOut* create(ActionInterval* inner);

    EaseCubicActionOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseCubicActionOut() = default;
};

} // namespace engine
