/*
 * Routes the game's draws through one replaceable function and controls the seed of rand().
 * Seeding does not reach a function installed with setGameRandom.
 */
#include "game/base/GameRandom.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "engine/core/Log.h"

namespace {

GameRandomFunction currentRandom = nullptr;
bool seedFixed = false;
unsigned int fixedSeed = 0;

} // namespace

int gameRand()
{
    return currentRandom != nullptr ? currentRandom() : std::rand();
}

int gameRandBetween(int from, int to)
{
    if (from == to) {
        return 0;
    }
    if (from > to) {
        engine::log("random range %d to %d is reversed; drawing from %d to %d", from, to, to, from);
        std::swap(from, to);
    }
    // Computed in 64 bits because the distance between two ints can exceed an int.
    const int64_t width = static_cast<int64_t>(to) - from;
    // For 5 to 8 the width is 3, so a draw of 10 gives 5 + 1 = 6; 8 never comes up.
    return static_cast<int>(from + gameRand() % width);
}

void setGameRandom(GameRandomFunction function)
{
    currentRandom = function;
}

void seedGameRandom(unsigned int seed)
{
    std::srand(seed);
}

void setFixedGameSeed(bool fixed, unsigned int seed)
{
    seedFixed = fixed;
    fixedSeed = seed;
}

void seedGameRandomAtLevelStart()
{
    seedGameRandom(seedFixed ? fixedSeed : static_cast<unsigned int>(std::time(nullptr)));
}
