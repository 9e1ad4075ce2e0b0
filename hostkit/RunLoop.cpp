/*
 * Keeps the scheduled display links and, on each runOnce, waits for the one due first, runs the
 * event pump and fires one link. Links and outside clocks are plain pointers that the loop does
 * not own, so they must stay alive while it holds them.
 */
#include "hostkit/RunLoop.h"

#include <algorithm>

#include "hostkit/DisplayLink.h"
#include "hostkit/HostLog.h"

namespace hostkit {

RunLoop::RunLoop()
    : _clock(&_steady)
{
}

RunLoop::RunLoop(Clock* clock)
    : _clock(clock != nullptr ? clock : &_steady)
{
}

RunLoop& RunLoop::main()
{
    static RunLoop loop;
    return loop;
}

void RunLoop::setClock(Clock* clock)
{
    if (!_links.empty()) {
        hostkit::log("hostkit: run loop clock not changed while display links are scheduled");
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

void RunLoop::setEventPump(const void* owner, std::function<bool()> pump)
{
    _pumpOwner = owner;
    _pump = std::move(pump);
    // Without this reset, a quit asked of an earlier pump would keep runOnce returning false.
    _quitRequested = false;
}

void RunLoop::clearEventPump(const void* owner)
{
    if (_pumpOwner == owner) {
        _pumpOwner = nullptr;
        _pump = nullptr;
    }
}

bool RunLoop::runOnce()
{
    if (_links.empty() || _quitRequested) {
        return false;
    }
    const auto earliest = [](const DisplayLink* a, const DisplayLink* b) {
        return a->nextFireMicros() < b->nextFireMicros();
    };
    _clock->waitUntil((*std::min_element(_links.begin(), _links.end(), earliest))->nextFireMicros());
    if (_pump) {
        std::function<bool()> pump = _pump; // the pump may clear itself
        if (!pump()) {
            _quitRequested = true;
            return false;
        }
        // The pump may have removed the last link, and min_element on an empty list gives an end
        // iterator that must not be dereferenced.
        if (_links.empty()) {
            return false;
        }
    }
    // Events may have changed the links: pick again.
    DisplayLink* next = *std::min_element(_links.begin(), _links.end(), earliest);
    // If the link due at 100 was removed by the pump and the next is due at 160, this waits on to
    // 160.
    _clock->waitUntil(next->nextFireMicros());
    next->fire(_clock->nowMicros());
    return true;
}

} // namespace hostkit
