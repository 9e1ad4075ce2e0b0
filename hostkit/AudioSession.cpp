/*
 * Records the category and the active flag under a mutex and lets a test make activations fail.
 * Nothing here opens, closes or silences the audio device; only currentRoute asks AudioDevice for
 * something.
 */
#include "hostkit/AudioSession.h"

#include "hostkit/AudioDevice.h"
#include "hostkit/HostLog.h"

namespace hostkit {

AudioSession& AudioSession::sharedInstance()
{
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(const std::string& category)
{
    // An unknown name leaves the category set before in place.
    if (category != kCategoryAmbient && category != kCategorySoloAmbient && category != kCategoryPlayback
        && category != kCategoryPlayAndRecord) {
        hostkit::log("hostkit: refused unknown audio session category %s", category.c_str());
        return false;
    }
    const std::lock_guard<std::mutex> lock(_mutex);
    _category = category;
    return true;
}

std::string AudioSession::category() const
{
    const std::lock_guard<std::mutex> lock(_mutex);
    return _category;
}

bool AudioSession::setActive(bool active)
{
    const std::lock_guard<std::mutex> lock(_mutex);
    // Only activations use up refusals. After refuseActivations(2), two calls of setActive(true)
    // fail and leave the flag as it was, and the third succeeds; setActive(false) goes through at
    // once.
    if (active && _refusals > 0) {
        --_refusals;
        return false;
    }
    _active = active;
    return true;
}

bool AudioSession::isActive() const
{
    const std::lock_guard<std::mutex> lock(_mutex);
    return _active;
}

std::string AudioSession::currentRoute() const
{
    return AudioDevice::outputName();
}

void AudioSession::refuseActivations(int count)
{
    const std::lock_guard<std::mutex> lock(_mutex);
    // Replaces the pending count rather than adding to it, so 0 ends the refusals.
    _refusals = count;
}

} // namespace hostkit
