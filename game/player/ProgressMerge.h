#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/player/UpgradePrices.h"
#include "game/player/UploadSnapshot.h"

// How this device's progress meets the server's copy, value by value, from the base both
// last agreed on (the values of the last acknowledged upload, or of the copy last taken).
// The test server runs the same rules (tools/gameserver/ledger.py).
//
// - Count (coins, diamonds, VIP experience, props, ingredients, decoration time): both
//   sides' changes add.
// - Max (levels, stars, VIP level, utensil levels): the larger.
// - Set (avatar, name, a decoration's timer state): this device's where it changed it.
// - Stamina: changes add, but regrowth on two devices never lifts it past the larger of
//   the cap and either side's value: stamina is time, not progress.
// - Daily (a shop's purchases left today, day * 100 + left): the later day's; within the
//   base's day both sides' changes add (purchases and VIP raises alike); within a day
//   both sides began anew, the fewer left.
// - Chest (a map chest: locked, ready, claimed): the further on. A chest both sides
//   claimed since the base pays once: this device's claim gives back its reward.
// - A running utensil upgrade (started, its start and its length) moves whole: this
//   device's where it changed any of the three, else the server's. An upgrade both
//   sides bought since the base (the same level's) is paid once: this device's price
//   goes back; and one running from a level the merge passed is over (the other side
//   finished that step).
class ProgressMerge {
public:
    enum class Kind { Count, Max, Set, Stamina, Daily, Chest };

    static constexpr int kStaminaCap = 30;
    // A map chest's states.
    static constexpr int kChestLocked = 0;
    static constexpr int kChestClaimed = 1;
    static constexpr int kChestReady = 2;

    // One count a map chest's claim adds (a group and member of the upload document).
    struct Grant {
        std::string group;
        std::string member;
        int amount = 0;
    };
    // Each map chest's reward, chest n at n - 1.
    using ChestRewards = std::vector<std::vector<Grant>>;
    // The coins of a utensil's upgrade from a level; below 0 where there is none to buy.
    using UpgradePrice = std::function<int(int utensil, int level)>;

    ProgressMerge() = delete;

    // One value: base as last agreed, device's now, server's now; the result held to
    // low..high.
    static int merge(Kind kind, int base, int device, int server, int low, int high);

    // Every value of the snapshots merged; the name and avatar are this device's where
    // they differ from base. rewards: the map chests' rewards, for chests claimed twice;
    // upgradePrice: the upgrades' prices (the game's tables unless given), asked only
    // for an upgrade bought twice.
    static UploadSnapshot merged(const UploadSnapshot& base, const UploadSnapshot& device,
        const UploadSnapshot& server, const ChestRewards& rewards = {},
        const UpgradePrice& upgradePrice = &UpgradePrices::coins);

    // Without a base (a store of an older game) nothing earned on either side may go:
    // the larger of each value; the name and avatar the server's when it holds one.
    static UploadSnapshot keptLarger(const UploadSnapshot& device, const UploadSnapshot& server);
};
