#pragma once

#include <memory>
#include <utility>

// Lets a reply outlive its receiver safely: a callback wrapped by guard runs only while
// the Liveness that made it still exists, and does nothing after it was destroyed.
// Main thread only, like the replies themselves.
class Liveness {
public:
    Liveness() = default;
    Liveness(const Liveness&) = delete;
    Liveness& operator=(const Liveness&) = delete;

    template <class Callback>
    auto guard(Callback callback) const
    {
        return [alive = std::weak_ptr<const char>(_token), callback = std::move(callback)](auto&&... arguments) {
            if (!alive.expired()) {
                callback(std::forward<decltype(arguments)>(arguments)...);
            }
        };
    }

private:
    std::shared_ptr<const char> _token = std::make_shared<const char>('\0');
};
