#pragma once

#include "engine/core/Vec2.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/BezierConfig.h"

namespace engine {

// Moves the target along a cubic Bezier path given relative to its start. Like MoveBy,
// it adds to other moves made while it runs.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);

    bool initWithDuration(float duration, const BezierConfig& config);

    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    BezierBy() = default;

    BezierConfig _config;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

} // namespace engine
