#include "engine/scene/__CCCallFuncND.h"

namespace engine {

__CCCallFuncND* __CCCallFuncND::create(Ref* selectorTarget, SEL_CallFuncND callback, void* data)
{
    auto* action = new __CCCallFuncND();
    action->initWithTarget(selectorTarget);
    action->_callback = callback;
    action->_data = data;
    action->autorelease();
    return action;
}

void __CCCallFuncND::execute()
{
    // A callback without an object to call it on is ignored rather than called on null.
    if (_callback == nullptr || _selectorTarget == nullptr) {
        return;
    }
    Ref* const object = _selectorTarget;
    const SEL_CallFuncND callback = _callback;
    (object->*callback)(_target, _data);
}

__CCCallFuncND* __CCCallFuncND::clone() const
{
    if (!_selectorTarget) {
        auto* empty = new __CCCallFuncND();
        empty->autorelease();
        return empty;
    }
    return create(_selectorTarget, _callback, _data);
}

__CCCallFuncND* __CCCallFuncND::reverse() const
{
    return clone();
}

} // namespace engine
