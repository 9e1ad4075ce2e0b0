#pragma once

#include <string>
#include <vector>

namespace engine {

class Console;

// "touch": simulated taps and swipes fed to the GL view's touch entry on the main
// thread, in the view's frame coordinates.
class ConsoleTouchCommand {
public:
    // Coordinates are refused beyond this distance from the origin, so a swipe posts
    // a bounded number of moves.
    static constexpr float kMaxCoordinate = 16384.0f;

    static void addTo(Console& console);

    // "tap x y", "swipe x1 y1 x2 y2", or "help" / "-h" for the list.
    static void commandTouch(Console& console, int socket, const std::string& arguments);

    // The words between single spaces; two spaces in a row give an empty word.
    static std::vector<std::string> splitArguments(const std::string& text);
    // The whole text is one finite number: no leading blanks, nothing left over.
    static bool isFloatText(const std::string& text);
};

} // namespace engine
