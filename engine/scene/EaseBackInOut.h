#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Pulls back at the start and overshoots the end.
// Its reverse is the same ease around the reversed inner action.
class EaseBackInOut : public ActionEase {
public:
    // Null for a null inner action.
    static EaseBackInOut* create(ActionInterval* inner);

    EaseBackInOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBackInOut() = default;
};

} // namespace engine
