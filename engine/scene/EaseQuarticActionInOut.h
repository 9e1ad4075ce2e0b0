#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Quartic at both ends.
// Its reverse is the same ease around the reversed inner action.
class EaseQuarticActionInOut : public ActionEase {
public:
    // Null for a null inner action.
    static EaseQuarticActionInOut* create(ActionInterval* inner);

    EaseQuarticActionInOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseQuarticActionInOut() = default;
};

} // namespace engine
