/*
 * Wraps a function in an action: update ignores the progress value and calls execute, which calls
 * the stored function. Since execute is virtual, a subclass can change what is called and keep
 * update.
 */
#include "engine/scene/CallFunc.h"

namespace engine {

CallFunc* CallFunc::create(const std::function<void()>& function)
{
    auto* action = new CallFunc();
    action->initWithFunction(function);
    action->autorelease();
    return action;
}

CallFunc::~CallFunc()
{
    if (_selectorTarget) {
        _selectorTarget->release();
    }
}

bool CallFunc::initWithTarget(Ref* target)
{
    assignRetained(_selectorTarget, target);
    return true;
}

bool CallFunc::initWithFunction(const std::function<void()>& function)
{
    _function = function;
    return true;
}

void CallFunc::execute()
{
    // Calling an empty std::function would throw, so an unset one is skipped.
    if (_function) {
        _function();
    }
}

CallFunc* CallFunc::clone() const
{
    return create(_function);
}

CallFunc* CallFunc::reverse() const
{
    return clone();
}

void CallFunc::update(float /*time*/)
{
    execute();
}

} // namespace engine
