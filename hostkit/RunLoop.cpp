#include "hostkit/RunLoop.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "hostkit/DisplayLink.h"

namespace hostkit {

RunLoop::RunLoop() : _clock(&_steady) {}

RunLoop::RunLoop(Clock* clock) : _clock(clock != nullptr ? clock : &_steady) {}

RunLoop& RunLoop::main()
{
    static RunLoop loop;
    return loop;
}

void RunLoop::setClock(Clock* clock)
{
    if (!_links.empty()) {
        engine::log("hostkit: run loop clock not changed while display links are scheduled");
        return;
    }
    _clock = clock != nullptr ? clock : &_steady;
}

void RunLoop::add(DisplayLink* link)
{
    if (std::find(_links.begin(), _links.end(), link) == _links.end()) {
        _links.push_back(link);
    }
}

void RunLoop::remove(DisplayLink* link)
{
    _links.erase(std::remove(_links.begin(), _links.end(), link), _links.end());
}

bool RunLoop::runOnce()
{
    if (_links.empty()) {
        return false;
    }
    DisplayLink* next = *std::min_element(_links.begin(), _links.end(),
        [](const DisplayLink* a, const DisplayLink* b) { return a->nextFireMicros() < b->nextFireMicros(); });
    _clock->waitUntil(next->nextFireMicros());
    next->fire(_clock->nowMicros());
    return true;
}

} // namespace hostkit
