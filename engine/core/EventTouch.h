#pragma once

#include <vector>

#include "engine/core/Event.h"

namespace engine {

class Touch;

// A phase of one or more touches. The touches are not retained.
class EventTouch : public Event {
public:
    static constexpr int MAX_TOUCHES = 5;

    enum class Phase {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    EventTouch();
    ~EventTouch() override;

    Phase getPhase() const { return _phase; }
    void setPhase(Phase phase) { _phase = phase; }

    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    Phase _phase = Phase::BEGAN;
    std::vector<Touch*> _touches;
};

} // namespace engine
