#pragma once

#include "engine/scene/BezierBy.h"

namespace engine {

// Moves the target along a cubic Bezier path given in absolute positions; the relative
// path is measured at every start.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);

    bool initWithDuration(float duration, const BezierConfig& config);

    BezierTo* clone() const override;
    // An absolute path has no way back.
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    BezierTo() = default;

    BezierConfig _toConfig;
};

} // namespace engine
