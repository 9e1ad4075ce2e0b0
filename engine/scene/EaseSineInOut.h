#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Sine-shaped at both ends.
// Its reverse is the same ease around the reversed inner action.
class EaseSineInOut : public ActionEase {
public:
    // Null for a null inner action.
    static EaseSineInOut* create(ActionInterval* inner);

    EaseSineInOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseSineInOut() = default;
};

} // namespace engine
