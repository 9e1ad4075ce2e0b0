#pragma once

#include <array>
#include <map>
#include <string>

namespace ledgersim {

// What the plays of one account (or of a device that held none yet) add to the start,
// tallied by the simulation itself: counts add, levels and stars keep the larger, a map
// chest and an upgrade count once with what they paid or gave.
struct Tally {
    long long coins = 0;
    long long diamonds = 0;
    std::array<long long, 8> props{};
    std::array<long long, 13> ingredients{};
    std::map<int, int> stars; // level to stars
    int level = 1;
    // Chest n to its reward (group.member to amount), and utensil to its price.
    std::map<int, std::map<std::string, long long>> chests;
    std::map<int, long long> upgrades;

    // Adds a count named as the server names it ("gamedata.jinbi", "daoju.3", ...);
    // false for a member this tally does not keep.
    bool add(const std::string& member, long long amount);
    // A chest claimed: its reward counts unless this tally holds the chest claimed.
    void claim(int chest, const std::map<std::string, long long>& reward);
    // An upgrade started: its price counts unless this tally holds it running.
    void upgrade(int utensil, long long price);
    void win(int level, int stars, long long coins);

    // Every value this tally predicts over start, as "group.member" to value.
    std::map<std::string, long long> over(const std::map<std::string, long long>& start) const;
};

} // namespace ledgersim
