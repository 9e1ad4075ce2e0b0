#pragma once

#include "engine/scene/FadeTo.h"

namespace engine {

// Fades the target out
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

    FadeOut* clone() const override;
    // A FadeIn linked to this action: it fades back to this action's starting opacity.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeOut() = default;
};

} // namespace engine
