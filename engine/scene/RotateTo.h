#pragma once

#include "engine/scene/ActionInterval.h"

namespace engine {

// Turns the target to an angle (degrees, clockwise) the short way round: the turn is
// folded once into -180..180 degrees from the start.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    // Separate destinations for the x and y rotation skews.
    static RotateTo* create(float duration, float angleX, float angleY);

    bool initWithDuration(float duration, float angleX, float angleY);

    RotateTo* clone() const override;
    // An absolute angle has no way back.
    RotateTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateTo() = default;

    float _dstAngleX = 0.0f;
    float _startAngleX = 0.0f;
    float _diffAngleX = 0.0f;
    float _dstAngleY = 0.0f;
    float _startAngleY = 0.0f;
    float _diffAngleY = 0.0f;
};

} // namespace engine
