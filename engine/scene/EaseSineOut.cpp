/*
 * Passes an inner action a progress that leads early: time 0.5 arrives as about 0.71.
 */
#include "engine/scene/EaseSineOut.h"

#include "engine/scene/EaseSineIn.h"
#include "engine/scene/EasingCurves.h"

namespace engine {

EaseSineOut* EaseSineOut::create(ActionInterval* inner)
{
    return adopt(new EaseSineOut(), inner);
}

EaseSineOut* EaseSineOut::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseSineOut::reverse() const
{
    // 1 - sineEaseOut(1 - time) equals sineEaseIn(time), hence the other class.
    return EaseSineIn::create(_inner->reverse());
}

void EaseSineOut::update(float time)
{
    _inner->update(EasingCurves::sineEaseOut(time));
}

} // namespace engine
