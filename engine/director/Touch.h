#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"

namespace engine {

// One touch point as the GL view tracks it. Points are in view coordinates, design
// units (origin top-left, y down).
class Touch : public Ref {
public:
    Touch();
    ~Touch() override;

    // The current point becomes the previous one; the first point ever set is kept as
    // the start point.
    void setTouchPoint(int id, float x, float y);

    // The GL view's slot index (0 to 4), not the platform's touch identity.
    int getID() const { return _id; }
    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }
    bool isStartPointCaptured() const { return _startPointCaptured; }
    // The move since the previous point, in view coordinates.
    Vec2 getDeltaInView() const { return _point - _prevPoint; }

    // The points in GL coordinates (origin bottom-left, y up), through the Director.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    Vec2 getDelta() const { return getLocation() - getPreviousLocation(); }

private:
    int _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

} // namespace engine
