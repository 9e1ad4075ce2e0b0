/*
 * Passes an inner action a gently delayed progress: time 0.5 arrives as about 0.29.
 */
#include "engine/scene/EaseSineIn.h"

#include "engine/scene/EaseSineOut.h"
#include "engine/scene/EasingCurves.h"

namespace engine {

EaseSineIn* EaseSineIn::create(ActionInterval* inner)
{
    return adopt(new EaseSineIn(), inner);
}

EaseSineIn* EaseSineIn::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseSineIn::reverse() const
{
    // 1 - sineEaseIn(1 - time) equals sineEaseOut(time), hence the other class.
    return EaseSineOut::create(_inner->reverse());
}

void EaseSineIn::update(float time)
{
    _inner->update(EasingCurves::sineEaseIn(time));
}

} // namespace engine
