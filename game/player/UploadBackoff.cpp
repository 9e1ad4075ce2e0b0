/*
 * Counts a wait down by elapsed time; failures in a row set it to 2, 4, 8, 16, 32, then 60
 * seconds.
 */
#include "game/player/UploadBackoff.h"

#include <algorithm>

bool UploadBackoff::ready(float dt)
{
    _left = std::max(0.0f, _left - std::max(0.0f, dt));
    return _left <= 0.0f;
}

void UploadBackoff::failed()
{
    _delay = _delay <= 0.0f ? kFirstSeconds : std::min(_delay * 2.0f, kLongestSeconds);
    _left = _delay;
}

void UploadBackoff::succeeded()
{
    _delay = 0.0f;
    _left = 0.0f;
}
