/*
 * Sends each draw through a replaceable function pointer; seeding acts on rand() and leaves an
 * installed replacement in place.
 */
#include "game/GameRandom.h"

#include <cstdlib>

namespace {

GameRandomFunction currentRandom = nullptr;

} // namespace

int gameRand()
{
    return currentRandom != nullptr ? currentRandom() : std::rand();
}

void setGameRandom(GameRandomFunction function)
{
    currentRandom = function;
}

void seedGameRandom(unsigned int seed)
{
    std::srand(seed);
}
