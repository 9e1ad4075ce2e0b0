#pragma once

#include "game/player/UploadSnapshot.h"

// How this device's progress meets the server's copy, value by value, from the base both
// last agreed on (the values of the last acknowledged upload, or of the copy last taken).
// The test server runs the same rules (tools/gameserver/ledger.py).
//
// - Count (coins, diamonds, VIP experience, props, ingredients, decoration time): both
//   sides' changes add.
// - Max (levels, stars, VIP level, map chests, utensil levels): the larger.
// - Set (avatar, name, a decoration's timer state): this device's where it changed it.
// - Stamina: changes add, but regrowth on two devices never lifts it past the larger of
//   the cap and either side's value: stamina is time, not progress.
// - Daily (a shop's purchases left today, day * 100 + left): the later day's, and within
//   one day the fewer left, so a purchase on either device counts.
class ProgressMerge {
public:
    enum class Kind { Count, Max, Set, Stamina, Daily };

    static constexpr int kStaminaCap = 30;

    ProgressMerge() = delete;

    // One value: base as last agreed, device's now, server's now; the result held to
    // low..high.
    static int merge(Kind kind, int base, int device, int server, int low, int high);

    // Every value of the snapshots merged; the name and avatar are this device's where
    // they differ from base.
    static UploadSnapshot merged(const UploadSnapshot& base, const UploadSnapshot& device,
        const UploadSnapshot& server);

    // Without a base (a store of an older game) nothing earned on either side may go:
    // the larger of each value; the name and avatar the server's when it holds one.
    static UploadSnapshot keptLarger(const UploadSnapshot& device, const UploadSnapshot& server);
};
