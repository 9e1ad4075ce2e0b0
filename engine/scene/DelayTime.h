/*
 * An interval action with no state of its own: the inherited duration is all that it carries into
 * its copies.
 */
#pragma once

#include "engine/scene/ActionInterval.h"

namespace engine {

// Waits; changes nothing.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float seconds);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float time) override;

protected:
    DelayTime() = default;
};

} // namespace engine
