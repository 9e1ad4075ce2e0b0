#pragma once

#include "engine/scene/FadeTo.h"

namespace engine {

// Fades the target in
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

    FadeIn* clone() const override;
    // A FadeOut linked to this action: it fades back to this action's starting opacity.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeIn() = default;
};

} // namespace engine
