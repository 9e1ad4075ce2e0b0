#pragma once

#include <functional>
#include <vector>

#include "engine/core/EventListener.h"

namespace engine {

class Touch;

// Receives each touch on its own; may claim a touch in onTouchBegan and swallow it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static const ListenerID LISTENER_ID;

    using ccTouchBeganCallback = std::function<bool(Touch*, Event*)>;
    using ccTouchCallback = std::function<void(Touch*, Event*)>;

    static EventListenerTouchOneByOne* create();

    EventListenerTouchOneByOne();
    ~EventListenerTouchOneByOne() override;
    bool init();

    // Available once onTouchBegan is set.
    bool checkAvailable() override;
    // The copy has the callbacks and the swallow flag; it has claimed no touch.
    EventListenerTouchOneByOne* clone() override;

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    // Touches whose BEGAN this listener accepted and whose end it has not yet seen;
    // kept by the dispatcher. Not retained.
    std::vector<Touch*>& getClaimedTouches() { return _claimedTouches; }
    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }

    ccTouchBeganCallback onTouchBegan;
    ccTouchCallback onTouchMoved;
    ccTouchCallback onTouchEnded;
    ccTouchCallback onTouchCancelled;

private:
    std::vector<Touch*> _claimedTouches;
    bool _needSwallow = false;
};

} // namespace engine
