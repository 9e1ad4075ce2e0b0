/*
 * Checks ProgressSync::decide, which chooses between the device's player values and the server's.
 * A table of facts runs through one loop, and the case name goes into the trace so a failing row
 * can be told apart.
 */
#include <gtest/gtest.h>

#include "game/player/ProgressSync.h"

namespace {

using Outcome = ProgressSync::Outcome;

TEST(ProgressSyncTest, UnsentValuesAreKeptOnlyWhileNoOtherDeviceUploaded)
{
    struct Case {
        const char* name;
        // In order: whether the same player is still on the device, the device's upload serial,
        // the server's, and whether unsent values exist. -1 is an unknown serial, so two equal -1s
        // prove nothing and the server wins, while 0 and 0 is a real match.
        ProgressSync::Facts facts;
        Outcome outcome;
    };
    const Case cases[] = {
        {"unsent values, the server's serial is the device's", {true, 4, 4, true}, Outcome::KeepDevice},
        {"serial 0 of a server without uploads yet", {true, 0, 0, true}, Outcome::KeepDevice},
        {"unsent values, another device uploaded since", {true, 4, 5, true}, Outcome::TakeServerAndTell},
        {"unsent values, the server's serial is older", {true, 4, 3, true}, Outcome::TakeServerAndTell},
        {"unsent values, a server that counts no serials", {true, 4, -1, true}, Outcome::TakeServerAndTell},
        {"unsent values, the device never had one acknowledged", {true, -1, 4, true}, Outcome::TakeServerAndTell},
        {"unsent values, neither knows a serial", {true, -1, -1, true}, Outcome::TakeServerAndTell},
        {"nothing unsent, same serial", {true, 4, 4, false}, Outcome::TakeServer},
        {"nothing unsent, another device uploaded", {true, 4, 5, false}, Outcome::TakeServer},
        {"a first login or another player", {false, 4, 4, true}, Outcome::TakeServer},
        {"another player, other serial", {false, 4, 9, true}, Outcome::TakeServer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgressSync::decide(c.facts), c.outcome);
    }
}

} // namespace
