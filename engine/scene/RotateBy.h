/*
 * Declares a relative rotation with two forms, a pair of skew angles or three axis angles, told
 * apart by a flag.
 */
#pragma once

#include "engine/core/Vec3.h"
#include "engine/scene/ActionInterval.h"

namespace engine {

// Turns the target by an angle (degrees, clockwise), or by three angles about the axes.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleX, float deltaAngleY);
    static RotateBy* create(float duration, const Vec3& deltaAngle3D);

    bool initWithDuration(float duration, float deltaAngleX, float deltaAngleY);
    bool initWithDuration(float duration, const Vec3& deltaAngle3D);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateBy() = default;

    // Turns over the whole duration; the skew fields are used only while _is3D is false.
    float _deltaAngleX = 0.0f;
    // Read from the target at each start, so a repeated action continues from where it stands.
    float _startAngleX = 0.0f;
    float _deltaAngleY = 0.0f;
    float _startAngleY = 0.0f;
    bool _is3D = false;
    // Used in place of the skew fields when _is3D is true.
    Vec3 _deltaAngle3D;
    Vec3 _startAngle3D;
};

} // namespace engine
