#pragma once

#include "engine/core/Vec2.h"
#include "engine/scene/ActionInterval.h"

namespace engine {

// Moves the target by an offset. Moves add up: whatever else moved the node since the
// last update shifts the rest of the move instead of being overwritten.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);

    bool initWithDuration(float duration, const Vec2& delta);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    MoveBy() = default;

    Vec2 _positionDelta;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

} // namespace engine
