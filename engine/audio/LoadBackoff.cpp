/*
 * Counts down refused requests per name, with no clock: a wait passes only as mayTry is called.
 */
#include "engine/audio/LoadBackoff.h"

#include <algorithm>

namespace audio {

bool LoadBackoff::mayTry(const std::string& name)
{
    const auto wait = _waits.find(name);
    // At zero the entry stays, so the next failure's wait builds on the earlier ones.
    if (wait == _waits.end() || wait->second.left == 0) {
        return true;
    }
    --wait->second.left;
    return false;
}

bool LoadBackoff::failed(const std::string& name)
{
    Wait& wait = _waits[name];
    ++wait.failures;
    // 1, 2, 4, ... requests; the shift stops growing long before it could overflow.
    wait.left = std::min(1 << std::min(wait.failures - 1, 16), kMaxWait);
    return wait.failures == 1;
}

void LoadBackoff::forget(const std::string& name)
{
    _waits.erase(name);
}

} // namespace audio
