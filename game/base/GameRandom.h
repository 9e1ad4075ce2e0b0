#pragma once

// The game's one source of chance: every draw of the game (guests, dishes, prizes,
// sweeps) goes through gameRand, which is the C library's rand() unless a test puts
// another function in its place. Engine effects never use it.

using GameRandomFunction = int (*)();

// A value from 0 to RAND_MAX.
int gameRand();
// A value in [from, to) through gameRand; 0, without a draw, when the two are equal.
// Bounds given the wrong way round are taken as [to, from) (logged).
int gameRandBetween(int from, int to);
// Null puts rand() back.
void setGameRandom(GameRandomFunction function);
// Seeds rand().
void seedGameRandom(unsigned int seed);
// The seed every level starts from: the time unless a run asked for a fixed seed, so a
// run with a fixed seed repeats level by level.
void setFixedGameSeed(bool fixed, unsigned int seed);
// The play layer's seeding when a level starts.
void seedGameRandomAtLevelStart();
