/*
 * Sends the game's random draws through a replaceable function, with std::rand as the fallback.
 * Seeding goes to std::srand, so a replacement that does not draw from std::rand is not affected
 * by it.
 */
#include "game/core/GameRandom.h"

#include <cstdlib>
#include <ctime>

namespace {

GameRandomFunction currentRandom = nullptr;
bool seedFixed = false;
unsigned int fixedSeed = 0;

} // namespace

int gameRand()
{
    return currentRandom != nullptr ? currentRandom() : std::rand();
}

// Null brings std::rand back.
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
