#pragma once

#include <functional>

#include "engine/scene/ActionInstant.h"

namespace engine {

// Calls a function when it runs. The old-style form keeps a retained selector target
// (used by __CCCallFuncND).
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& function);

    ~CallFunc() override;

    // Retains the new target before releasing the old one, so passing the current one is safe.
    bool initWithTarget(Ref* target);
    bool initWithFunction(const std::function<void()>& function);

    Ref* getTargetCallback() const { return _selectorTarget; }

    // Calls the callback when one is set.
    virtual void execute();

    CallFunc* clone() const override;
    // The same callback again: a callback has no backwards.
    CallFunc* reverse() const override;
    void update(float time) override;

protected:
    CallFunc() = default;

    Ref* _selectorTarget = nullptr;
    std::function<void()> _function;
};

} // namespace engine
