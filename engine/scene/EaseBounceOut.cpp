/*
 * Remaps time so that the inner action reaches its end early, falls back and returns in shrinking
 * hops.
 */
#include "engine/scene/EaseBounceOut.h"

#include "engine/scene/EaseBounceIn.h"
#include "engine/scene/EasingCurves.h"

namespace engine {

EaseBounceOut* EaseBounceOut::create(ActionInterval* inner)
{
    return adopt(new EaseBounceOut(), inner);
}

EaseBounceOut* EaseBounceOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseBounceOut::reverse() const
{
    // The hops at the end move to the start when reversed.
    return EaseBounceIn::create(_inner->reverse());
}

void EaseBounceOut::update(float time)
{
    _inner->update(EasingCurves::bounceEaseOut(time));
}

} // namespace engine
