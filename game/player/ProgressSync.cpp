/*
 * Tests the facts in order; two unknown serials of -1 are equal but still do not keep the device's
 * values.
 */
#include "game/player/ProgressSync.h"

ProgressSync::Outcome ProgressSync::decide(const Facts& facts)
{
    if (!facts.samePlayer || !facts.unacknowledged) {
        return Outcome::TakeServer;
    }
    if (facts.deviceSerial >= 0 && facts.serverSerial >= 0 && facts.deviceSerial == facts.serverSerial) {
        return Outcome::KeepDevice;
    }
    return Outcome::TakeServerAndTell;
}
