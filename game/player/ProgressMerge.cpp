#include "game/player/ProgressMerge.h"

#include <algorithm>
#include <climits>

namespace {

using Kind = ProgressMerge::Kind;

// A decoration's timer state: not owned, owned and not started, expired; else its start.
constexpr int kDecorationUnowned = 0;
constexpr int kDecorationOwned = 1;
constexpr int kDecorationExpired = 2;

template <size_t N>
void mergeAll(Kind kind, std::array<int, N>& out, const std::array<int, N>& base, const std::array<int, N>& device,
    const std::array<int, N>& server, int high)
{
    for (size_t i = 0; i < N; ++i) {
        out[i] = ProgressMerge::merge(kind, base[i], device[i], server[i], 0, high);
    }
}

int at(const std::vector<int>& values, size_t i)
{
    return i < values.size() ? values[i] : 0;
}

// The highest level whose stars count, for a merged copy: the one below the highest
// open level, or the last level itself once it holds stars.
int lastWon(const UploadSnapshot& copy)
{
    const int last = UploadSnapshot::kLevels - 1;
    if (copy.guankaTh < last) {
        return std::max(0, copy.guankaTh - 1);
    }
    return copy.guankaXing[static_cast<size_t>(last)] > 0 ? last : last - 1;
}

int sumOfStars(const UploadSnapshot& copy)
{
    int sum = 0;
    for (const int stars : copy.guankaXing) {
        sum += stars;
    }
    return sum;
}

// Time the other side added to a decoration this side saw expire makes it owned again
// (not started), so the added time does not go with the old expiry.
void mendDecorations(UploadSnapshot& copy)
{
    for (size_t i = 0; i < copy.zhuangshiSecs.size(); ++i) {
        int& timer = copy.zhuangshiStart[i];
        if (copy.zhuangshiSecs[i] > 0 && (timer == kDecorationUnowned || timer == kDecorationExpired)) {
            timer = kDecorationOwned;
        }
    }
}

// How far a map chest is on: locked, then ready, then claimed.
int chestRank(int state)
{
    return state == ProgressMerge::kChestClaimed ? 2 : state == ProgressMerge::kChestReady ? 1 : 0;
}

// A purchase allowance: day * 100 + left.
long long mergedAllowance(int base, int device, int server)
{
    const int day = device / 100;
    if (day != server / 100) {
        return std::max(device, server);
    }
    if (base / 100 != day) {
        // Both began the day anew: what either spent of it counts.
        return std::min(device, server);
    }
    const long long left = static_cast<long long>(server) + device - base;
    return std::clamp<long long>(left, static_cast<long long>(day) * 100, static_cast<long long>(day) * 100 + 99);
}

// A chest claimed here and on the server since the base pays once: this device's claim
// gives its reward back before the counts add.
UploadSnapshot withoutRepeatedClaims(const UploadSnapshot& base, const UploadSnapshot& device,
    const UploadSnapshot& server, const ProgressMerge::ChestRewards& rewards)
{
    UploadSnapshot mine = device;
    for (size_t n = 0; n < rewards.size(); ++n) {
        const bool claimedHere = at(device.baoxiang, n) == ProgressMerge::kChestClaimed;
        const bool claimedThere = at(server.baoxiang, n) == ProgressMerge::kChestClaimed;
        if (at(base.baoxiang, n) == ProgressMerge::kChestClaimed || !claimedHere || !claimedThere) {
            continue;
        }
        for (const ProgressMerge::Grant& grant : rewards[n]) {
            mine.addBooked(grant.group, grant.member, -grant.amount);
        }
    }
    return mine;
}

// How far a utensil's upgrades are bought: its level, one more while one runs.
long long upgradesBought(const UploadSnapshot& copy, size_t id)
{
    return static_cast<long long>(copy.chuju[id]) + (copy.upgrading[id] != 0 ? 1 : 0);
}

// An upgrade bought here and on the server since the base (the same level's on both
// sides) is paid once: this device's price goes back before the counts add.
void withoutRepeatedUpgrades(UploadSnapshot& mine, const UploadSnapshot& base, const UploadSnapshot& server,
    const ProgressMerge::UpgradePrice& price)
{
    for (size_t id = 1; id < mine.chuju.size(); ++id) {
        const long long both = std::min(upgradesBought(mine, id), upgradesBought(server, id));
        for (long long level = std::max(0LL, upgradesBought(base, id)); level < both; ++level) {
            const int coins = price(static_cast<int>(id), static_cast<int>(level));
            if (coins < 0) {
                break; // past the last level there is nothing to buy
            }
            mine.jinbi = static_cast<int>(std::min<long long>(static_cast<long long>(mine.jinbi) + coins, INT_MAX));
        }
    }
}

// Each running upgrade whole: this device's where it changed any of it, else the server's.
// One running here from a level below the merged one is over: the other side finished
// that step.
void mergeUpgrades(UploadSnapshot& out, const UploadSnapshot& base, const UploadSnapshot& device,
    const UploadSnapshot& server)
{
    for (size_t id = 0; id < out.upgrading.size(); ++id) {
        const bool changed = device.upgrading[id] != base.upgrading[id]
            || device.upgradeStart[id] != base.upgradeStart[id] || device.upgradeTime[id] != base.upgradeTime[id];
        const UploadSnapshot& from = changed ? device : server;
        out.upgrading[id] = from.upgrading[id];
        out.upgradeStart[id] = from.upgradeStart[id];
        out.upgradeTime[id] = from.upgradeTime[id];
        if (changed && device.upgrading[id] != 0 && device.chuju[id] < out.chuju[id]) {
            out.upgrading[id] = 0;
        }
    }
}

} // namespace

int ProgressMerge::merge(Kind kind, int base, int device, int server, int low, int high)
{
    long long merged = 0;
    switch (kind) {
    case Kind::Max:
        merged = std::max(device, server);
        break;
    case Kind::Daily:
        merged = mergedAllowance(base, device, server);
        break;
    case Kind::Chest:
        merged = chestRank(device) >= chestRank(server) ? device : server;
        break;
    case Kind::Set:
        merged = device != base ? device : server;
        break;
    case Kind::Count:
    case Kind::Stamina:
        merged = static_cast<long long>(server) + device - base;
        if (kind == Kind::Stamina && device > base) {
            merged = std::min<long long>(merged, std::max({kStaminaCap, device, server}));
        }
        break;
    }
    return static_cast<int>(std::clamp<long long>(merged, low, high));
}

UploadSnapshot ProgressMerge::merged(const UploadSnapshot& base, const UploadSnapshot& played,
    const UploadSnapshot& server, const ChestRewards& rewards, const UpgradePrice& upgradePrice)
{
    UploadSnapshot device = withoutRepeatedClaims(base, played, server, rewards);
    if (upgradePrice) {
        withoutRepeatedUpgrades(device, base, server, upgradePrice);
    }
    UploadSnapshot out;
    mergeAll(Kind::Count, out.daoju, base.daoju, device.daoju, server.daoju, INT_MAX);
    mergeAll(Kind::Max, out.chuju, base.chuju, device.chuju, server.chuju, INT_MAX);
    mergeAll(Kind::Count, out.cailiao, base.cailiao, device.cailiao, server.cailiao, INT_MAX);
    mergeAll(Kind::Max, out.guankaXing, base.guankaXing, device.guankaXing, server.guankaXing, 3);
    mergeAll(Kind::Count, out.zhuangshiSecs, base.zhuangshiSecs, device.zhuangshiSecs, server.zhuangshiSecs, INT_MAX);
    for (size_t i = 0; i < out.zhuangshiStart.size(); ++i) {
        out.zhuangshiStart[i] = merge(Kind::Set, base.zhuangshiStart[i], device.zhuangshiStart[i],
            server.zhuangshiStart[i], INT_MIN, INT_MAX);
    }
    mendDecorations(out);
    const size_t chests = std::max(device.baoxiang.size(), server.baoxiang.size());
    for (size_t n = 0; n < chests; ++n) {
        out.baoxiang.push_back(merge(Kind::Chest, at(base.baoxiang, n), at(device.baoxiang, n), at(server.baoxiang, n), 0, 2));
    }
    out.vipLevel = merge(Kind::Max, base.vipLevel, device.vipLevel, server.vipLevel, 0, INT_MAX);
    out.tili = merge(Kind::Stamina, base.tili, device.tili, server.tili, 0, INT_MAX);
    out.guankaTh = merge(Kind::Max, base.guankaTh, device.guankaTh, server.guankaTh, 1, UploadSnapshot::kLevels - 1);
    out.jinbi = merge(Kind::Count, base.jinbi, device.jinbi, server.jinbi, 0, INT_MAX);
    out.zuanshi = merge(Kind::Count, base.zuanshi, device.zuanshi, server.zuanshi, 0, INT_MAX);
    out.vipPoints = merge(Kind::Count, base.vipPoints, device.vipPoints, server.vipPoints, 0, INT_MAX);
    // A copy without an avatar or name (a new account) takes this device's.
    out.touxiang = server.touxiang == 0 ? device.touxiang
                                        : merge(Kind::Set, base.touxiang, device.touxiang, server.touxiang, 0, INT_MAX);
    out.name = server.name.empty() || device.name != base.name ? device.name : server.name;
    const size_t packs = std::max(device.vipPacks.size(), server.vipPacks.size());
    for (size_t n = 0; n < packs; ++n) {
        out.vipPacks.push_back(merge(Kind::Max, at(base.vipPacks, n), at(device.vipPacks, n), at(server.vipPacks, n), 0, 2));
    }
    mergeAll(Kind::Daily, out.allowances, base.allowances, device.allowances, server.allowances, INT_MAX);
    mergeUpgrades(out, base, device, server);
    out.lastWonLevel = lastWon(out);
    out.allStars = std::max(sumOfStars(out), merge(Kind::Max, base.allStars, device.allStars, server.allStars, 0, INT_MAX));
    return out;
}

UploadSnapshot ProgressMerge::keptLarger(const UploadSnapshot& device, const UploadSnapshot& server)
{
    // With server as the base, every max is the larger of both and a count keeps its
    // larger side once the smaller is lifted to it.
    UploadSnapshot out = merged(server, device, server);
    // Purchases left today: the fewer within one day, as from a base of no day.
    mergeAll(Kind::Daily, out.allowances, UploadSnapshot().allowances, device.allowances, server.allowances, INT_MAX);
    const auto larger = [](auto& kept, const auto& a, const auto& b) {
        for (size_t i = 0; i < kept.size(); ++i) {
            kept[i] = std::max(a[i], b[i]);
        }
    };
    larger(out.daoju, device.daoju, server.daoju);
    larger(out.cailiao, device.cailiao, server.cailiao);
    larger(out.zhuangshiSecs, device.zhuangshiSecs, server.zhuangshiSecs);
    out.jinbi = std::max(device.jinbi, server.jinbi);
    out.zuanshi = std::max(device.zuanshi, server.zuanshi);
    out.vipPoints = std::max(device.vipPoints, server.vipPoints);
    out.tili = std::max(device.tili, server.tili);
    larger(out.zhuangshiStart, device.zhuangshiStart, server.zhuangshiStart);
    // What others see of the player is the server's, when it holds any.
    out.name = server.name.empty() ? device.name : server.name;
    out.touxiang = server.touxiang > 0 ? server.touxiang : device.touxiang;
    mendDecorations(out);
    out.lastWonLevel = lastWon(out);
    return out;
}
