/*
 * An instant action that switches its target's visibility off in update and has Show as its
 * reverse.
 */
#pragma once

#include "engine/scene/ActionInstant.h"

namespace engine {

// Makes the target invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();

    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float time) override;

protected:
    Hide() = default;
};

} // namespace engine
