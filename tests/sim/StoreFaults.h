#pragma once

#include <string>

namespace ledgersim {

// Faults of the devices' settings stores, made below SQLite: a VFS over the default one
// that watches the files of one folder. A commit is one sync of the folder's journal
// (the stores run WAL with synchronous FULL), so "the Nth write" is the Nth commit.
// - cut: after `commits` more commits every write of the folder fails, as if the process
//   had died there; the simulation then drops the device and opens its store again.
// - refuse: the next `commits` commit attempts fail (a full or busy disk), then writes go
//   through again.
class StoreFaults {
public:
    // Registers the VFS as the default (once per process).
    static void install();
    static void cutAfter(const std::string& folder, int commits);
    static void refuse(const std::string& folder, int commits);
    // True once a cut was reached in the folder (a write was refused for it).
    static bool cutReached(const std::string& folder);
    // Refused commits left, and whether a cut is armed.
    static bool armed(const std::string& folder);
    static void clear(const std::string& folder);
    // Writes pass and count nothing while paused (the player's own steps).
    static void pause(bool paused);
};

} // namespace ledgersim
