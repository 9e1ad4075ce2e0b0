#pragma once

#include "engine/scene/FiniteTimeAction.h"

namespace engine {

// Does nothing; pairs up a lone action in a Sequence or Spawn.
class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void step(float dt) override;
    void update(float time) override;

protected:
    ExtraAction() = default;
};

} // namespace engine
