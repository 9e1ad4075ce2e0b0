/*
 * Smooths both ends of an inner action: time 0.25 arrives as about 0.15 and 0.75 as 0.85.
 */
#include "engine/scene/EaseSineInOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseSineInOut* EaseSineInOut::create(ActionInterval* inner)
{
    return adopt(new EaseSineInOut(), inner);
}

EaseSineInOut* EaseSineInOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseSineInOut::reverse() const
{
    // The curve is its own mirror image, so it stays.
    return EaseSineInOut::create(_inner->reverse());
}

void EaseSineInOut::update(float time)
{
    _inner->update(EasingCurves::sineEaseInOut(time));
}

} // namespace engine
