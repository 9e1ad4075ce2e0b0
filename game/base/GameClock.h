#pragma once

// The device clock in whole seconds since the epoch. An application may have it follow
// the Director's clock (a headless run's virtual clock is then the device clock too);
// otherwise it reads the system's.
class GameClock {
public:
    GameClock() = delete;

    static int now();
    static void followDirector(bool follow);

private:
    static bool directorClock;
};
