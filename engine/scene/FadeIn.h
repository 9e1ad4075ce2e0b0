#pragma once

#include "engine/scene/FadeTo.h"

namespace engine {

// Fades the target in
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

    ~FadeIn() override;

    // Retains the link, so the reverse can start after the original is gone.
    void setReverseAction(FadeTo* action);

    FadeIn* clone() const override;
    // A FadeOut linked to this action: it fades back to this action's starting opacity.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeIn() = default;

    FadeTo* _reverseAction = nullptr;
};

} // namespace engine
