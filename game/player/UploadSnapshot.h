#pragma once

#include <array>
#include <string>
#include <vector>

// The player's values as last confirmed by the server (or as they were at load), one
// per uploaded value, and the upload document of what changed since.
class UploadSnapshot {
public:
    static constexpr int kProps = 8;
    static constexpr int kUtensils = 15;
    static constexpr int kIngredients = 13;
    static constexpr int kLevels = 101;
    static constexpr int kDecorations = 33;
    // Props with a daily purchase allowance are numbered 1 to 9.
    static constexpr int kAllowances = 10;

    // Indexed by id (props 0 to 7, utensils 0 to 14, ingredients 0 to 12, levels 0 to
    // 100) and by decoration index (id - 2001); chest n at n - 1.
    std::array<int, kProps> daoju{};
    std::array<int, kUtensils> chuju{};
    std::array<int, kIngredients> cailiao{};
    std::array<int, kLevels> guankaXing{};
    std::array<int, kDecorations> zhuangshiSecs{};
    std::array<int, kDecorations> zhuangshiStart{};
    std::vector<int> baoxiang;
    // The shop's own sales: VIP pack n at n - 1 (0, 1 may be bought, 2 bought), and each
    // prop's purchases left today as day * 100 + left (days counted from 1970 locally).
    std::vector<int> vipPacks;
    std::array<int, kAllowances> allowances{};
    // Each utensil's upgrade: running (1) or not, its start on the device clock and its
    // length in seconds (utensil ids 1 to 14).
    std::array<int, kUtensils> upgrading{};
    std::array<int, kUtensils> upgradeStart{};
    std::array<int, kUtensils> upgradeTime{};
    int vipLevel = 0;
    int tili = 0;
    int guankaTh = 0;
    // The highest level whose stars are uploaded (UserData::lastWonLevel).
    int lastWonLevel = 0;
    int jinbi = 0;
    int touxiang = 0;
    std::string name;
    int allStars = 0;
    int zuanshi = 0;
    // VIP experience: the points toward the VIP levels ("jileivipzuanshi").
    int vipPoints = 0;

    // An upload: the values that changed and, member for member, what they were.
    struct Changes {
        std::string data;
        std::string base;
        bool empty() const { return data.empty(); }
    };

    // The compact JSON object of the values of `now` that differ from this snapshot, in
    // the server's order ("daoju", "chuju", "cailiao", "guanka_xing", "zhuangshi",
    // "gamedata", "shop", "shengji"; empty groups left out; an upgrade's three members
    // go together when any of them changed, and with their utensil's level), with the
    // same members' values of this snapshot as its base, and this snapshot takes those
    // values. Stars go up to now.lastWonLevel: the highest unlocked level is still being
    // won, except the last level once won. Both empty when nothing differs.
    Changes takeChanges(const UploadSnapshot& now);

    // Every value, in the form of the login data's groups (what serverCopy reads back).
    std::string document() const;

    // A count the server booked ("booked" of a paid path's reply): added to the
    // member's value (never below 0; time added to a decoration makes it owned again).
    // False for a member that is no count of the snapshot.
    bool addBooked(const std::string& group, const std::string& member, int amount);
    // The count of a member a booking may name; null for a member that is no count of
    // the snapshot.
    int* bookedCount(const std::string& group, const std::string& member);
    // Takes from `from` the value of a member a booking named (and a decoration's timer
    // with its time).
    void takeBookedMember(const UploadSnapshot& from, const std::string& group, const std::string& member);
    // Takes every count (coins, diamonds, VIP experience, props, ingredients, decoration
    // time) from `from`, leaving progress and the rest as they are.
    void takeCounts(const UploadSnapshot& from);


private:
    Changes changesTo(const UploadSnapshot& now, bool everything);
    // Whether utensil id's running upgrade differs in now (running, start or length).
    bool upgradeMoved(const UploadSnapshot& now, size_t id) const;
};
