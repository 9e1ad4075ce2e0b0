#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hostkit/PlatformTouch.h"

namespace hostkit {

class TouchHandler;

// Timed touches read from a text file, one line each:
//     <frame> <down|move|up|cancel> <x> <y>      window pixels, origin top left
//     <frame> tap <x> <y>                        design points, origin bottom left
//     <frame> tap @<name>                        the centre of the named node, found
//                                                in the running scene at that frame
//     <frame> drag <x1> <y1> <x2> <y2> [<n>]     design points, over n frames (10)
//     <frame> probe @<name>                      no touch: logs where the named node's
//                                                centre is, in design points
//     <frame> await @<name> [<s>]                holds the script until the named node
//                                                is in the scene and takes touches
//                                                should a gate hold them back for a
//                                                while (at most s seconds of the
//                                                machine's clock, 300); later frames
//                                                count from then
//     <frame> await net [<s>]                    the same, until no request to the
//                                                game server waits for its reply
//     <frame> type <text>                        committed keyboard text (the rest of
//                                                the line, without its leading blanks)
//     <frame> key enter                          the Return key, as the text "\n"
//     <frame> key backspace                      one deletion, as the text "\b"
//     <frame> layout                             no touch: logs every visible widget
//                                                of the running scene (its box, in
//                                                drawing order), for layout checks
//     <frame> shot <file>                        saves frame N as a PNG file (the rest
//                                                of the line is its path)
//     <frame> end                                ends the run after frame N is shown
// '#' starts a comment. An event at frame N reaches the window's touch handler before
// frame N is drawn; a tap is down at N and up at N + 1, a drag down at N, moves at
// N + 1 to N + n and up at N + n.
class TouchScript {
public:
    enum class Phase { DOWN, MOVE, UP, CANCEL, PROBE, AWAIT, TEXT, LAYOUT, SHOT, END };
    enum class Space { WINDOW, DESIGN, NODE };
    struct Event {
        int frame = 0;
        Phase phase = Phase::DOWN;
        float x = 0.0f;
        float y = 0.0f;
        Space space = Space::WINDOW;
        std::string node; // Space::NODE: the name looked up
        int limit = 0;    // Phase::AWAIT: most seconds waited, on the machine's clock
        bool network = false; // Phase::AWAIT: waits for the replies, not for a node
        std::string text; // Phase::TEXT: what is typed; Phase::SHOT: the file
    };
    // Where design points and named nodes are on the window, asked at delivery.
    struct Placement {
        // Window pixels (origin top left) of a design point (origin bottom left).
        std::function<bool(float x, float y, float& windowX, float& windowY)> designToWindow;
        // The design point at the centre of the node of that name; false and why otherwise.
        std::function<bool(const std::string& name, float& x, float& y, std::string& why)> nodeCentre;
        // Whether the node of that name takes touches now; false and why while a gate
        // holds them back. Awaits also wait for it when it is given.
        std::function<bool(const std::string& name, std::string& why)> nodeTakesTouches;
        // Whether no request waits for its reply; false and why otherwise. A script that
        // awaits the replies fails without it.
        std::function<bool(std::string& why)> repliesIn;
        // Where typed text goes (the window's keyboard; "\b" deletes backward); a script
        // that types fails without it.
        std::function<void(const std::string& text)> typeText;
        // Logs the running scene's visible widgets; a script that asks fails without it.
        std::function<void()> reportLayout;
        // Saves the frame about to be shown as a PNG file; a script that asks fails
        // without it.
        std::function<void(const std::string& path)> saveFrame;
        // Ends the run once the frame about to be shown is shown; a script that asks
        // fails without it.
        std::function<void()> endRun;
    };

    // Longest script file read, in bytes.
    static constexpr long long kMaxFileSize = 64LL * 1024 * 1024;
    // Most frames one drag may last.
    static constexpr int kMaxDragFrames = 6000;
    static constexpr int kDefaultDragFrames = 10;
    // An await is bounded by the machine's clock, not by frames: a headless frame that no
    // screenshot takes costs next to nothing, so on a busy machine thousands pass before
    // a server answers. Minutes, for a machine with every core busy.
    static constexpr int kDefaultAwaitSeconds = 300;
    static constexpr int kMaxAwaitSeconds = 24 * 3600;
    // Seconds on a clock that never goes back.
    using SecondsClock = std::function<double()>;

    TouchScript();
    // The clock the awaits' bounds are read on (tests step one of their own).
    void setClock(SecondsClock clock);

    // False, with the file, line and reason in error, for a file that cannot be used.
    bool load(const std::string& path, std::string& error);
    bool parse(const std::string& text, const std::string& name, std::string& error);

    // In delivery order: by frame, file order within a frame.
    const std::vector<Event>& events() const { return _events; }
    // Hands every event due by the frame to the handler, in order. False, with the
    // reason in error, when a touch could not be placed (a name not in the scene); the
    // events after it stay undelivered.
    bool deliverDue(int frame, TouchHandler& handler, const Placement& placement, std::string& error);
    bool finished() const { return _next >= _events.size(); }
    // The files of the shots not yet delivered.
    std::vector<std::string> pendingShots() const;
    // An await due by the frame that still waits ("await at frame N for @<name>", or for
    // "the server's replies"); empty when none waits.
    std::string awaitUnderWay(int frame) const;
    // How long the await under way has waited, on the script's clock; 0 for none.
    double secondsAwaiting() const;

private:
    bool place(const Event& event, const Placement& placement, float& x, float& y, std::string& error);
    // Whether the awaited node is there now; false with error once the wait ran out.
    bool awaitMet(const Event& event, int frame, const Placement& placement, bool& met, std::string& error);

    std::vector<Event> _events;
    size_t _next = 0;
    int _shift = 0;      // frames that awaits held the script back
    SecondsClock _clock;
    double _awaitSince = -1.0; // when the await under way began waiting; negative for none
    float _nodeX = 0.0f; // design point of the tap on a node under way
    float _nodeY = 0.0f;
};

} // namespace hostkit
