/*
 * Drives an inner action by the value of a cubic curve at the current time; with the default
 * control values, time 0.5 is passed on as 0.5.
 */
#include "engine/scene/EaseBezierAction.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseBezierAction* EaseBezierAction::create(ActionInterval* inner)
{
    return adopt(new EaseBezierAction(), inner);
}

void EaseBezierAction::setBezierParameters(float p0, float p1, float p2, float p3)
{
    _p0 = p0;
    _p1 = p1;
    _p2 = p2;
    _p3 = p3;
}

EaseBezierAction* EaseBezierAction::clone() const
{
    EaseBezierAction* copy = create(_inner->clone());
    // create starts from the straight-line defaults, so the copy needs this object's control
    // values set explicitly.
    copy->setBezierParameters(_p0, _p1, _p2, _p3);
    return copy;
}

ActionEase* EaseBezierAction::reverse() const
{
    EaseBezierAction* reversed = create(_inner->reverse());
    if (reversed) {
        reversed->setBezierParameters(_p3, _p2, _p1, _p0);
    }
    return reversed;
}

void EaseBezierAction::update(float time)
{
    _inner->update(EasingCurves::bezierValue(_p0, _p1, _p2, _p3, time));
}

} // namespace engine
