#pragma once

#include "engine/scene/ActionEase.h"

namespace engine {

// An ease along a cubic Bezier curve given by four control values: p0 at the start,
// p3 at the end. Until set, the control values make a straight line.
class EaseBezierAction : public ActionEase {
public:
    static EaseBezierAction* create(ActionInterval* inner);

    virtual void setBezierParameters(float p0, float p1, float p2, float p3);

    EaseBezierAction* clone() const override;
    // The same curve played backwards: the control values in reverse order.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBezierAction() = default;

    float _p0 = 0.0f;
    float _p1 = 1.0f / 3.0f;
    float _p2 = 2.0f / 3.0f;
    float _p3 = 1.0f;
};

} // namespace engine
