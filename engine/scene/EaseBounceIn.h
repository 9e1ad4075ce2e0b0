#pragma once

#include "engine/scene/EaseBounce.h"

namespace engine {

// Bounces away from the start.
// Its reverse is EaseBounceOut around the reversed inner action.
class EaseBounceIn : public EaseBounce {
public:
    // Null for a null inner action.
    static EaseBounceIn* create(ActionInterval* inner);

    EaseBounceIn* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBounceIn() = default;
};

} // namespace engine
