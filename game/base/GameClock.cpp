/*
 * Reads the time from one of two sources, chosen by a process-wide flag.
 */
#include "game/base/GameClock.h"

#include <sys/time.h>

#include "engine/director/Director.h"

bool GameClock::directorClock = false;

void GameClock::followDirector(bool follow)
{
    directorClock = follow;
}

int GameClock::now()
{
    engine::TimeValue clock;
    // The Director is asked only when the flag is set; if its read fails, the system clock
    // answers.
    if (directorClock && engine::Director::getInstance()->readClock(clock)) {
        return static_cast<int>(clock.seconds);
    }
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<int>(now.tv_sec);
}
