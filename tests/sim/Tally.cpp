/*
 * Predicts what an account should hold after a series of plays. The plays change running totals
 * through add, claim, upgrade and win, and over then lays those totals on a copy of the starting
 * values. Chests and upgrades are remembered by number, so a repeat has no effect.
 */
#include "tests/sim/Tally.h"

#include <algorithm>
#include <cstdlib>

namespace ledgersim {

// The number after the prefix picks the slot: "daoju.3" adds to props[3]. Ids run from 1 to 7 for
// props and 1 to 12 for ingredients; atoi turns text without a number into 0, which is refused.
bool Tally::add(const std::string& member, long long amount)
{
    if (member == "gamedata.jinbi") {
        coins += amount;
    } else if (member == "gamedata.zuanshi") {
        diamonds += amount;
    } else if (member.rfind("daoju.", 0) == 0) {
        const int id = std::atoi(member.c_str() + 6);
        if (id < 1 || id >= static_cast<int>(props.size())) {
            return false;
        }
        props[static_cast<size_t>(id)] += amount;
    } else if (member.rfind("cailiao.", 0) == 0) {
        const int id = std::atoi(member.c_str() + 8);
        if (id < 1 || id >= static_cast<int>(ingredients.size())) {
            return false;
        }
        ingredients[static_cast<size_t>(id)] += amount;
    } else {
        return false;
    }
    return true;
}

void Tally::claim(int chest, const std::map<std::string, long long>& reward)
{
    if (chests.count(chest) > 0) {
        return;
    }
    chests[chest] = reward;
    for (const auto& [member, amount] : reward) {
        add(member, amount);
    }
}

void Tally::upgrade(int utensil, long long price)
{
    if (upgrades.count(utensil) > 0) {
        return;
    }
    upgrades[utensil] = price;
    // coins is a net change, so it may go below zero.
    coins -= price;
}

void Tally::win(int won, int count, long long earned)
{
    stars[won] = std::max(stars[won], count);
    // Winning level 7 opens 8, while winning 100 stays at 100.
    level = std::max(level, std::min(won + 1, 100));
    coins += earned;
}

// Members absent from start begin at 0. A start of 100 coins with a net -30 gives 70, while 2
// stars held against 3 won give 3.
std::map<std::string, long long> Tally::over(const std::map<std::string, long long>& start) const
{
    std::map<std::string, long long> expected = start;
    expected["gamedata.jinbi"] += coins;
    expected["gamedata.zuanshi"] += diamonds;
    for (size_t i = 1; i < props.size(); ++i) {
        expected["daoju." + std::to_string(i)] += props[i];
    }
    for (size_t i = 1; i < ingredients.size(); ++i) {
        expected["cailiao." + std::to_string(i)] += ingredients[i];
    }
    for (const auto& [won, count] : stars) {
        long long& held = expected["guanka_xing." + std::to_string(won)];
        held = std::max<long long>(held, count);
    }
    long long& top = expected["gamedata.level"];
    top = std::max<long long>(top, level);
    for (const auto& entry : chests) {
        expected["gamedata.baoxiang" + std::to_string(entry.first)] = 1;
    }
    for (const auto& entry : upgrades) {
        expected["shengji.index_" + std::to_string(entry.first)] = 1;
    }
    return expected;
}

} // namespace ledgersim
