#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Quartic start.
// Its reverse is the same ease around the reversed inner action.
class EaseQuarticActionIn : public ActionEase {
public:
    // Null for a null inner action.
    static EaseQuarticActionIn* create(ActionInterval* inner);

    EaseQuarticActionIn* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuarticActionIn() = default;
};

} // namespace engine
