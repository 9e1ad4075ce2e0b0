#pragma once

#include "engine/scene/ScaleTo.h"

namespace engine {

// Multiplies the target's scale by the given factors over the duration.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    // The z factor becomes 1 (z unchanged).
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    static ScaleBy* create(float duration, float scaleX, float scaleY, float scaleZ);

    ScaleBy* clone() const override;
    // The reciprocal factors; null when a factor is 0 (nothing scales back from 0).
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;
};

} // namespace engine
