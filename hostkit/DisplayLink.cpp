#include "hostkit/DisplayLink.h"

#include "hostkit/RunLoop.h"

namespace hostkit {

DisplayLink::DisplayLink(std::function<void()> target)
    : _target(std::move(target))
{
}

DisplayLink::~DisplayLink()
{
    invalidate();
}

void DisplayLink::setFrameInterval(int refreshes)
{
    const int interval = refreshes < 1 ? 1 : refreshes;
    if (interval == _frameInterval) {
        return;
    }
    _frameInterval = interval;
    if (_loop != nullptr) {
        reanchor(_loop->clock().nowMicros());
    }
}

void DisplayLink::addToRunLoop(RunLoop& loop)
{
    if (_loop == &loop) {
        return;
    }
    invalidate();
    _loop = &loop;
    loop.add(this);
    reanchor(loop.clock().nowMicros());
}

void DisplayLink::invalidate()
{
    if (_loop != nullptr) {
        RunLoop* loop = _loop;
        _loop = nullptr;
        loop->remove(this);
    }
}

int64_t DisplayLink::nextFireMicros() const
{
    // Exact multiples of the refresh period from the anchor: no drift from rounding.
    return _anchorMicros + _refreshes * 1000000 / kRefreshesPerSecond;
}

void DisplayLink::reanchor(int64_t nowMicros)
{
    _anchorMicros = nowMicros;
    _refreshes = _frameInterval;
}

void DisplayLink::fire(int64_t nowMicros)
{
    _refreshes += _frameInterval;
    if (nextFireMicros() <= nowMicros) {
        // Fell behind (a slow frame): skip the missed refreshes, as a display does.
        reanchor(nowMicros);
    }
    // The target may invalidate or even delete this link: nothing of it is used after.
    std::function<void()> target = _target;
    if (target) {
        target();
    }
}

} // namespace hostkit
