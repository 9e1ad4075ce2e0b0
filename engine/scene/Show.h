/*
 * Declares an instant action whose reverse returns the shared base type, because the opposite
 * action is another class.
 */
#pragma once

#include "engine/scene/ActionInstant.h"

namespace engine {

// Makes the target visible.
class Show : public ActionInstant {
public:
    static Show* create();

    Show* clone() const override;
    ActionInstant* reverse() const override;
    void update(float time) override;

protected:
    Show() = default;
};

} // namespace engine
