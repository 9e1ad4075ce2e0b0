#pragma once

#include "engine/scene/ActionInstant.h"

namespace engine {

// Removes the target from its parent, with or without cleanup. With cleanup the node's
// actions (this one's container included) are removed during the step; the ActionManager
// keeps them and the node alive until the step returns.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);

    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    void update(float time) override;

protected:
    RemoveSelf() = default;

    bool _cleanup = true;
};

} // namespace engine
