/*
 * Lets an inner action cover most of its progress early: time 0.5 already arrives as 0.9375.
 */
#include "engine/scene/EaseQuarticActionOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseQuarticActionOut* EaseQuarticActionOut::create(ActionInterval* inner)
{
    return adopt(new EaseQuarticActionOut(), inner);
}

EaseQuarticActionOut* EaseQuarticActionOut::clone() const
{
    // The copy gets its own clone of the inner action.
    return create(_inner->clone());
}

ActionEase* EaseQuarticActionOut::reverse() const
{
    return EaseQuarticActionOut::create(_inner->reverse());
}

void EaseQuarticActionOut::update(float time)
{
    _inner->update(EasingCurves::quartEaseOut(time));
}

} // namespace engine
