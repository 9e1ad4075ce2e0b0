#pragma once

#include <string>

namespace engine {

class Console;

// The commands that drive or report the Director and its GL view: "director", "fps",
// "projection" and "resolution". Everything that reads or changes the Director runs on
// the main thread; only fixed texts and argument errors are answered at once.
class ConsoleDirectorCommands {
public:
    static void addTo(Console& console);

    // "pause", "resume", "stop", "start", "end", or "help" / "-h" for the list.
    static void commandDirector(int socket, const std::string& arguments);
    // "on" / "off" switch the statistics display; anything else reports it.
    static void commandFps(int socket, const std::string& arguments);
    // "2d" / "3d" set the projection; nothing reports it.
    static void commandProjection(int socket, const std::string& arguments);
    // "width height policy" sets the design resolution; nothing reports the window.
    static void commandResolution(int socket, const std::string& arguments);

    // Main thread.
    static void sendWindowReport(int socket);
};

} // namespace engine
