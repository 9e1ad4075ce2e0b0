#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace hostkit {

// The process's default notification centre: named notifications without payload,
// delivered at once on the posting thread to every observer of that name, in the
// order they were added. An observer removed while another thread's post is under way
// may still receive that post.
class NotificationCenter {
public:
    using Handler = std::function<void()>;

    static NotificationCenter& defaultCenter();

    // One observer may watch several names; the same pair twice is called twice.
    void addObserver(const void* observer, const std::string& name, Handler handler);
    // Every name of the observer.
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name);
    void post(const std::string& name);

private:
    struct Entry {
        const void* observer;
        std::string name;
        Handler handler;
    };

    std::mutex _mutex;
    std::vector<Entry> _entries;
};

} // namespace hostkit
