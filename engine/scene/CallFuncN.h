#pragma once

#include <functional>

#include "engine/scene/CallFunc.h"

namespace engine {

// Calls a function with the action's target node when it runs.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& function);

    bool initWithNodeFunction(const std::function<void(Node*)>& function);

    void execute() override;
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;

protected:
    CallFuncN() = default;

    std::function<void(Node*)> _functionN;
};

} // namespace engine
