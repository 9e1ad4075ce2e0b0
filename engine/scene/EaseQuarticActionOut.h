#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Quartic end.
// Its reverse is the same ease around the reversed inner action.
class EaseQuarticActionOut : public ActionEase {
public:
    // Null for a null inner action.
    static EaseQuarticActionOut* create(ActionInterval* inner);

    EaseQuarticActionOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuarticActionOut() = default;
};

} // namespace engine
