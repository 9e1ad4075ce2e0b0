#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Sine-shaped start.
// Its reverse is EaseSineOut around the reversed inner action.
class EaseSineIn : public ActionEase {
public:
    // Null for a null inner action.
    static EaseSineIn* create(ActionInterval* inner);

    EaseSineIn* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseSineIn() = default;
};

} // namespace engine
