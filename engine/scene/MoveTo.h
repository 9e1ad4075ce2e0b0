#pragma once

#include "engine/scene/MoveBy.h"

namespace engine {

// Moves the target to a position; the offset is measured at every start.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);

    bool initWithDuration(float duration, const Vec2& position);

    MoveTo* clone() const override;
    // A MoveBy back by the offset of the last start ((0, 0) before any start).
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    MoveTo() = default;

    Vec2 _endPosition;
};

} // namespace engine
