#pragma once

#include <string>

namespace engine {

class Console;

// The console's own commands: "help", "exit", "debugmsg" and "version". They read or
// change only the console, so they act at once on the caller's thread.
class ConsoleSessionCommands {
public:
    static void addTo(Console& console);

    // The command table in name order, one line per command with its help text.
    static void commandHelp(const Console& console, int socket);
    static void commandExit(Console& console, int socket);
    // "on" / "off" switch the forwarding of log lines; anything else reports it.
    static void commandDebugMessages(Console& console, int socket, const std::string& arguments);
    static void commandVersion(int socket);
};

} // namespace engine
