#pragma once

#include "engine/scene/EaseBounce.h"

namespace engine {

// Bounces into the end.
// Its reverse is EaseBounceIn around the reversed inner action.
class EaseBounceOut : public EaseBounce {
public:
    // Null for a null inner action.
    static EaseBounceOut* create(ActionInterval* inner);

    EaseBounceOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBounceOut() = default;
};

} // namespace engine
