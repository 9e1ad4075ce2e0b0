#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Pulls back below the start before moving.
// Its reverse is EaseBackOut around the reversed inner action.
class EaseBackIn : public ActionEase {
public:
    // Null for a null inner action.
    static EaseBackIn* create(ActionInterval* inner);

    EaseBackIn* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBackIn() = default;
};

} // namespace engine
