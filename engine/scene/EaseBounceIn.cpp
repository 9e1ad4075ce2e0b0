/*
 * Remaps time so that the inner action runs forward and back in growing hops before it finally
 * climbs to the end.
 */
#include "engine/scene/EaseBounceIn.h"

#include "engine/scene/EaseBounceOut.h"
#include "engine/scene/EasingCurves.h"

namespace engine {

EaseBounceIn* EaseBounceIn::create(ActionInterval* inner)
{
    return adopt(new EaseBounceIn(), inner);
}

EaseBounceIn* EaseBounceIn::clone() const
{
    return create(_inner->clone());
}

ActionEase* EaseBounceIn::reverse() const
{
    // Hops at the start become hops at the end when played backwards.
    return EaseBounceOut::create(_inner->reverse());
}

void EaseBounceIn::update(float time)
{
    _inner->update(EasingCurves::bounceEaseIn(time));
}

} // namespace engine
