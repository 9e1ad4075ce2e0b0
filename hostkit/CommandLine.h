#pragma once

#include <string>
#include <vector>

namespace hostkit {

// The options of the savlen executable.
struct CommandLine {
    std::string resources; // empty: installed or source-tree resources
    std::string dataDir;   // empty: the XDG data folder
    std::string server;    // game server base URL
    std::string channel = "ios";
    std::string inputScript;
    bool offline = false;
    bool headless = false;
    int frames = -1; // -1: run until the window closes
    struct Screenshot {
        int frame = -1;
        std::string path;
    };
    std::vector<Screenshot> screenshots; // in the order given; --screenshot may repeat
    bool hasSeed = false; // --seed given: the game's draws repeat from run to run
    unsigned int seed = 0;
    bool showTouches = false;
    bool help = false;

    // False (and the reason in error) for an unknown option or a bad value.
    bool parse(const std::vector<std::string>& arguments, std::string& error);
    static const char* usage();
};

} // namespace hostkit
