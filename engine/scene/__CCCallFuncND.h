#pragma once

#include "engine/scene/CallFunc.h"

namespace engine {

// Old-style member callback taking the action's target node and an untyped datum.
using SEL_CallFuncND = void (Ref::*)(Node*, void*);

// Calls a member function of a retained selector target with (target node, data).
// The data is not owned.
class __CCCallFuncND : public CallFunc {
public:
    static __CCCallFuncND* create(Ref* selectorTarget, SEL_CallFuncND callback, void* data);

    void execute() override;
    __CCCallFuncND* clone() const override;
    __CCCallFuncND* reverse() const override;

protected:
    __CCCallFuncND() = default;

    SEL_CallFuncND _callback = nullptr;
    void* _data = nullptr;
};

} // namespace engine
