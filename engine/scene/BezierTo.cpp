/*
 * Keeps the absolute path in _toConfig and turns it into the relative _config when the action
 * starts; the inherited update then follows it.
 */
#include "engine/scene/BezierTo.h"

#include "engine/scene/Node.h"

namespace engine {

BezierTo* BezierTo::create(float duration, const BezierConfig& config)
{
    auto* action = new BezierTo();
    action->initWithDuration(duration, config);
    action->autorelease();
    return action;
}

bool BezierTo::initWithDuration(float duration, const BezierConfig& config)
{
    ActionInterval::initWithDuration(duration);
    _toConfig = config;
    return true;
}

BezierTo* BezierTo::clone() const
{
    // Copies the absolute path, because _config holds values only after a start.
    return create(_duration, _toConfig);
}

BezierBy* BezierTo::reverse() const
{
    return nullptr;
}

void BezierTo::startWithTarget(Node* target)
{
    // The base call must come first: it records _startPosition, which is subtracted below. From
    // (5,5), an absolute end of (15,5) becomes (10,0).
    BezierBy::startWithTarget(target);
    _config.controlPoint_1 = _toConfig.controlPoint_1 - _startPosition;
    _config.controlPoint_2 = _toConfig.controlPoint_2 - _startPosition;
    _config.endPosition = _toConfig.endPosition - _startPosition;
}

} // namespace engine
