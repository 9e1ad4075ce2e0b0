#pragma once

#include <string>
#include <vector>

#include "hostkit/PlatformTouch.h"

namespace hostkit {

class TouchHandler;

// Timed touches read from a text file, one per line:
//     <frame> <down|move|up|cancel> <x> <y>
// x and y are window pixels with the origin at the top left; '#' starts a comment.
// An event at frame N reaches the window's touch handler before frame N is drawn.
class TouchScript {
public:
    enum class Phase { DOWN, MOVE, UP, CANCEL };
    struct Event {
        int frame = 0;
        Phase phase = Phase::DOWN;
        float x = 0.0f;
        float y = 0.0f;
    };

    // Longest script file read, in bytes.
    static constexpr long long kMaxFileSize = 64LL * 1024 * 1024;

    // False, with the file, line and reason in error, for a file that cannot be used.
    bool load(const std::string& path, std::string& error);
    bool parse(const std::string& text, const std::string& name, std::string& error);

    const std::vector<Event>& events() const { return _events; }
    // Hands every event due by the frame to the handler, in file order.
    void deliverDue(int frame, TouchHandler& handler);
    bool finished() const { return _next >= _events.size(); }

private:
    std::vector<Event> _events;
    size_t _next = 0;
};

} // namespace hostkit
