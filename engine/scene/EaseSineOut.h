#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// Sine-shaped end.
// Its reverse is EaseSineIn around the reversed inner action.
class EaseSineOut : public ActionEase {
public:
    // Null for a null inner action.
    static EaseSineOut* create(ActionInterval* inner);

    EaseSineOut* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseSineOut() = default;
};

} // namespace engine
