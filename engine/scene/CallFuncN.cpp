/*
 * Stores a function that takes a node and hands it _target in the execute override, which the
 * inherited update reaches. The function is kept apart from the base's _function, which create
 * leaves empty.
 */
#include "engine/scene/CallFuncN.h"

namespace engine {

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function)
{
    auto* action = new CallFuncN();
    action->initWithNodeFunction(function);
    action->autorelease();
    return action;
}

bool CallFuncN::initWithNodeFunction(const std::function<void(Node*)>& function)
{
    _functionN = function;
    return true;
}

void CallFuncN::execute()
{
    if (_functionN) {
        _functionN(_target);
    }
}

CallFuncN* CallFuncN::clone() const
{
    return create(_functionN);
}

CallFuncN* CallFuncN::reverse() const
{
    return clone();
}

} // namespace engine
