/*
 * Sends the inner action back and forth near its start and near its end by remapping time.
 */
#include "engine/scene/EaseBounceInOut.h"

#include "engine/scene/EasingCurves.h"

namespace engine {

EaseBounceInOut* EaseBounceInOut::create(ActionInterval* inner)
{
    return adopt(new EaseBounceInOut(), inner);
}

EaseBounceInOut* EaseBounceInOut::clone() const
{
    // The inner action is cloned as well, so the two eases do not share one.
    return create(_inner->clone());
}

ActionEase* EaseBounceInOut::reverse() const
{
    return EaseBounceInOut::create(_inner->reverse());
}

void EaseBounceInOut::update(float time)
{
    _inner->update(EasingCurves::bounceEaseInOut(time));
}

} // namespace engine
