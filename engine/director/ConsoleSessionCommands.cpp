/*
 * Adds the commands that deal with the console itself and answers them without posting to the main
 * thread. Three callbacks hold a reference to the console whose table stores them, so a copied
 * entry must not be called after that console is gone.
 */
#include "engine/director/ConsoleSessionCommands.h"

#include "engine/core/Application.h"
#include "engine/director/Console.h"

namespace engine {

namespace {

// Sent with its zero byte, as the clients expect.
constexpr char kHelpHeading[] = "\nAvailable commands:\n";
// Help texts start in the fourth tab column, or one tab after a long name.
constexpr int kHelpColumn = 3;
constexpr int kTabWidth = 8;

} // namespace

void ConsoleSessionCommands::addTo(Console& console)
{
    console.addCommand({"debugmsg", "Whether or not to forward the debug messages on the console. Args: [on | off]",
        [&console](int socket, const std::string& arguments) { commandDebugMessages(console, socket, arguments); }});
    console.addCommand({"exit", "Close connection to the console",
        [&console](int socket, const std::string&) { commandExit(console, socket); }});
    console.addCommand(
        {"help", "Print this message", [&console](int socket, const std::string&) { commandHelp(console, socket); }});
    console.addCommand(
        {"version", "print version string ", [](int socket, const std::string&) { commandVersion(socket); }});
}

void ConsoleSessionCommands::commandHelp(const Console& console, int socket)
{
    std::string listing;
    for (const auto& named : console.getCommands()) {
        const Console::CommandEntry& entry = named.second;
        listing += '\t';
        listing += entry.name;
        // The leading tab puts names at column 8. "fps" has 3 / 8 = 0 full tabs and gets 3,
        // "projection" has 10 / 8 = 1 and gets 2; both help texts start at column 32.
        const int tabs = kHelpColumn - static_cast<int>(entry.name.size()) / kTabWidth;
        if (tabs > 0) {
            listing.append(static_cast<size_t>(tabs), '\t');
        }
        listing += entry.help;
        listing += '\n';
    }
    Console::sendBytes(socket, kHelpHeading, sizeof(kHelpHeading));
    // Sent as raw bytes because sendFormatted would cut a long listing at kMaxSendLength.
    Console::sendBytes(socket, listing.data(), listing.size());
}

void ConsoleSessionCommands::commandExit(Console& console, int socket)
{
    // This closes the socket, so the caller must not read from or write to it once the command
    // returns.
    console.removeClient(socket);
}

void ConsoleSessionCommands::commandDebugMessages(Console& console, int socket, const std::string& arguments)
{
    if (arguments == "on" || arguments == "off") {
        console.setForwardDebugMessages(arguments == "on");
        return;
    }
    Console::sendFormatted(socket, "Debug message is: %s\n", console.isForwardDebugMessages() ? "on" : "off");
}

void ConsoleSessionCommands::commandVersion(int socket)
{
    Console::sendFormatted(socket, "%s\n", engineVersion());
}

} // namespace engine
