/*
 * Checks that a fixed seed makes the game's draws repeat: each level start rewinds to the same
 * four values, which a direct seeding with 42 also gives.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/base/GameRandom.h"

namespace {

std::vector<int> draws()
{
    std::vector<int> values;
    for (int i = 0; i < 4; ++i) {
        values.push_back(gameRand());
    }
    return values;
}

TEST(GameRandomTest, AFixedSeedStartsEveryLevelOnTheSameDraws)
{
    setFixedGameSeed(true, 42);
    seedGameRandomAtLevelStart();
    const std::vector<int> first = draws();
    seedGameRandomAtLevelStart();
    EXPECT_EQ(draws(), first);
    seedGameRandom(42);
    EXPECT_EQ(draws(), first) << "the fixed seed is the one the run was given";

    setFixedGameSeed(true, 7);
    seedGameRandomAtLevelStart();
    EXPECT_NE(draws(), first);
    // The setting outlives the test, so it is switched off.
    setFixedGameSeed(false, 0);
}

} // namespace
