#pragma once

#include <string>

// One player as the friends server sends it: a friend of the list, a nearby player
// (only userID, name, touxiang and level are filled then) or a search result.
struct HaoYouData {
    int userID = 0;
    std::string name;
    // Seconds since the player was last active, as the server counts them.
    double logintime = 0.0;
    // Avatar number: "touxiang/touxiang_%d.png".
    int touxiang = 1;
    int level = 0;
    int allstars = 0;
    // 0 for none.
    int vip_level = 0;
};
