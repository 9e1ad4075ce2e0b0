/*
 * Keeps one list of observer, name and handler entries under a mutex and calls the matching
 * handlers in list order. Posting copies the handlers under the lock and runs them after releasing
 * it, so a handler may itself post.
 */
#include "hostkit/NotificationCenter.h"

#include <algorithm>

namespace hostkit {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, Handler handler)
{
    const std::lock_guard<std::mutex> lock(_mutex);
    _entries.push_back({observer, name, std::move(handler)});
}

void NotificationCenter::removeObserver(const void* observer)
{
    const std::lock_guard<std::mutex> lock(_mutex);
    // remove_if keeps the order of the remaining entries, which is the order of delivery. An
    // observer with no entry changes nothing.
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                       [observer](const Entry& entry) { return entry.observer == observer; }),
        _entries.end());
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name)
{
    const std::lock_guard<std::mutex> lock(_mutex);
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                       [observer, &name](
                           const Entry& entry) { return entry.observer == observer && entry.name == name; }),
        _entries.end());
}

void NotificationCenter::post(const std::string& name)
{
    // Handlers run unlocked, so they may add or remove observers (their changes apply
    // from the next post).
    std::vector<Handler> handlers;
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        for (const Entry& entry : _entries) {
            if (entry.name == name) {
                // The copied function keeps its own captures alive, but not objects it merely
                // points to; those must outlive a post already under way.
                handlers.push_back(entry.handler);
            }
        }
    }
    for (const Handler& handler : handlers) {
        handler();
    }
}

} // namespace hostkit
