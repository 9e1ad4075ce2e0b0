#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Overshoots the end, then comes back.
// Its reverse is EaseBackIn around the reversed inner action.
class EaseBackOut : public ActionEase {
public:
    // Null for a null inner action.
    static EaseBackOut* create(ActionInterval* inner);

    EaseBackOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBackOut() = default;
};

} // namespace engine
