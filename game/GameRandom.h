#pragma once

// The game's one source of chance: every draw of the game (guests, dishes, prizes,
// sweeps) goes through gameRand, which is the C library's rand() unless a test puts
// another function in its place. Engine effects never use it.

using GameRandomFunction = int (*)();

// A value from 0 to RAND_MAX.
int gameRand();
// Null puts rand() back.
void setGameRandom(GameRandomFunction function);
// Seeds rand(); the play layer does this with the time when a level starts.
void seedGameRandom(unsigned int seed);
