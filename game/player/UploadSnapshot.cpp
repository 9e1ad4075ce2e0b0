/*
 * Turns the difference between a kept set of player values and newer ones into a JSON document,
 * with a second document of the same members holding the old values. Comparing and taking over are
 * one step: changesTo overwrites this snapshot as it writes, so asking again for changes to the
 * same values gives two empty strings. A whole copy runs the same path from a fresh snapshot.
 * Single counts can also be found by group and member name, to be added to or replaced.
 */
#include "game/player/UploadSnapshot.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

namespace {

using Allocator = rapidjson::Document::AllocatorType;

// One group of the upload document, filled with the members that changed.
class Group {
public:
    // With everything, every member is written, changed or not (a whole copy).
    Group(Allocator& allocator, bool everything = false)
        : _allocator(allocator)
        , _value(rapidjson::kObjectType)
        , _base(rapidjson::kObjectType)
        , _everything(everything)
    {
    }

    // Takes now into kept and writes the member (and kept's value as its base) when
    // they differ.
    void take(const std::string& member, int& kept, int now)
    {
        if (kept != now || _everything) {
            put(member, kept, now);
        }
    }
    // Writes the member whether it changed or not (a member of a unit that changed).
    void put(const std::string& member, int& kept, int now)
    {
        // The base must be written before kept is overwritten, or the new value would become its
        // own base.
        _base.AddMember(rapidjson::Value(member.c_str(), _allocator), rapidjson::Value(kept), _allocator);
        kept = now;
        _value.AddMember(rapidjson::Value(member.c_str(), _allocator), rapidjson::Value(now), _allocator);
    }
    void take(const std::string& member, std::string& kept, const std::string& now)
    {
        if (kept != now || _everything) {
            _base.AddMember(rapidjson::Value(member.c_str(), _allocator), text(kept), _allocator);
            kept = now;
            _value.AddMember(rapidjson::Value(member.c_str(), _allocator), text(now), _allocator);
        }
    }
    // Ids first to last - 1 of two arrays, members named by format with the id.
    template <size_t N>
    void takeRange(const char* format, int first, int last, std::array<int, N>& kept, const std::array<int, N>& now)
    {
        // Both ends are held to the array, so first 1 and last 4 give ids 1, 2 and 3, and a last
        // at or below first writes nothing.
        for (int id = std::max(first, 0); id < last && id < static_cast<int>(N); ++id) {
            take(name(format, id), kept[static_cast<size_t>(id)], now[static_cast<size_t>(id)]);
        }
    }
    // Adds the group to the documents when it has members.
    void addTo(rapidjson::Document& document, rapidjson::Document& base, const char* group)
    {
        if (_value.MemberCount() > 0) {
            // AddMember moves _value out, so a group can be added only once. StringRef stores just
            // the pointer, so group has to outlive both documents; the callers pass literals.
            document.AddMember(rapidjson::StringRef(group), _value, _allocator);
            // _base was built with the upload document's allocator, so it is copied into the base
            // document's own.
            base.AddMember(rapidjson::StringRef(group), rapidjson::Value(_base, base.GetAllocator()),
                base.GetAllocator());
        }
    }

    static std::string name(const char* format, int id)
    {
        // Holds 31 characters and the terminator; a longer name would be cut short.
        char text[32];
        std::snprintf(text, sizeof text, format, id);
        return text;
    }

private:
    rapidjson::Value text(const std::string& value)
    {
        // Passing the allocator makes a copy, so value may change afterwards, as kept does in
        // take.
        return rapidjson::Value(value.data(), static_cast<rapidjson::SizeType>(value.size()), _allocator);
    }

    // Belongs to the upload document, which must outlive the group.
    Allocator& _allocator;
    rapidjson::Value _value;
    rapidjson::Value _base;
    bool _everything;
};

std::string written(const rapidjson::Document& document)
{
    // No changes give an empty string rather than an empty JSON object.
    if (document.MemberCount() == 0) {
        return std::string();
    }
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    document.Accept(writer);
    return std::string(text.GetString(), text.GetSize());
}

// Adds amount to a count, never below 0 nor past the int range.
void addCount(int& count, int amount)
{
    // Summed in 64 bits so the int cannot overflow: INT_MAX plus 5 stays INT_MAX, and 3 minus 10
    // gives 0.
    const long long sum = static_cast<long long>(count) + amount;
    count = static_cast<int>(std::clamp<long long>(sum, 0, INT_MAX));
}

// The index of a numbered member ("3") within 0..size-1; -1 when it is none.
int memberIndex(const std::string& member, size_t size)
{
    // Four digits at most keep stoi within int, and the digit check refuses signs and spaces.
    // Leading zeros pass, so "03" is index 3.
    if (member.empty() || member.size() > 4 || member.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    const int index = std::stoi(member);
    return static_cast<size_t>(index) < size ? index : -1;
}

} // namespace

// Alters this snapshot: the values written become the kept ones, and the next call starts from
// them. A caller that still needs the old values must copy them first.
UploadSnapshot::Changes UploadSnapshot::takeChanges(const UploadSnapshot& now)
{
    return changesTo(now, false);
}

std::string UploadSnapshot::document() const
{
    // changesTo overwrites the side it is called on, so a temporary takes that part and this copy
    // stays as it is.
    UploadSnapshot empty;
    return empty.changesTo(*this, true).data;
}

bool UploadSnapshot::upgradeMoved(const UploadSnapshot& now, size_t id) const
{
    // Compares with the kept fields, so it has to be asked before put takes the new ones over.
    return upgrading[id] != now.upgrading[id] || upgradeStart[id] != now.upgradeStart[id]
        || upgradeTime[id] != now.upgradeTime[id];
}

UploadSnapshot::Changes UploadSnapshot::changesTo(const UploadSnapshot& now, bool everything)
{
    rapidjson::Document document(rapidjson::kObjectType);
    rapidjson::Document base(rapidjson::kObjectType);
    // Every group builds in this allocator, which lets addTo move it into the document without
    // copying.
    Allocator& allocator = document.GetAllocator();

    Group props(allocator, everything);
    // Slot 0 is neither compared nor sent; among the ranges here only decorations start at 0.
    props.takeRange("%d", 1, kProps, daoju, now.daoju);
    props.addTo(document, base, "daoju");
    Group utensils(allocator, everything);
    for (size_t id = 1; id < static_cast<size_t>(kUtensils); ++id) {
        // A running upgrade goes with its utensil's level: the server counts what was
        // bought from the level the device holds, not from the one it holds itself.
        const std::string member = Group::name("%d", static_cast<int>(id));
        if (upgradeMoved(now, id)) {
            // With the level at 2 on both sides and an upgrade just started, 2 is still written,
            // with 2 as its base.
            utensils.put(member, chuju[id], now.chuju[id]);
        } else {
            utensils.take(member, chuju[id], now.chuju[id]);
        }
    }
    utensils.addTo(document, base, "chuju");
    Group ingredients(allocator, everything);
    ingredients.takeRange("%d", 1, kIngredients, cailiao, now.cailiao);
    ingredients.addTo(document, base, "cailiao");
    // In an upload with lastWonLevel 5, only levels 1 to 5 are compared. A difference above that
    // is not taken over, so it is still found once lastWonLevel reaches it.
    Group stars(allocator, everything);
    // A whole copy holds every level's stars; an upload only those already won.
    stars.takeRange("%d", 1, (everything ? kLevels - 1 : now.lastWonLevel) + 1, guankaXing, now.guankaXing);
    stars.addTo(document, base, "guanka_xing");

    Group decorations(allocator, everything);
    // Seconds and timer state are two members, "0" and "sj0" for the first decoration, and either
    // may be sent without the other.
    for (int i = 0; i < kDecorations; ++i) {
        decorations.take(Group::name("%d", i), zhuangshiSecs[static_cast<size_t>(i)],
            now.zhuangshiSecs[static_cast<size_t>(i)]);
        decorations.take(Group::name("sj%d", i), zhuangshiStart[static_cast<size_t>(i)],
            now.zhuangshiStart[static_cast<size_t>(i)]);
    }
    decorations.addTo(document, base, "zhuangshi");

    Group game(allocator, everything);
    game.take("vip_level", vipLevel, now.vipLevel);
    game.take("tili", tili, now.tili);
    game.take("level", guankaTh, now.guankaTh);
    game.take("jinbi", jinbi, now.jinbi);
    game.take("touxiang", touxiang, now.touxiang);
    game.take("name", name, now.name);
    game.take("allstars", allStars, now.allStars);
    game.take("zuanshi", zuanshi, now.zuanshi);
    game.take("jileivipzuanshi", vipPoints, now.vipPoints);
    // Grown to the longer list so every chest in now has a kept value; a new one compares as 0.
    // Kept chests beyond now's list are neither dropped nor written.
    baoxiang.resize(std::max(baoxiang.size(), now.baoxiang.size()), 0);
    for (size_t n = 0; n < now.baoxiang.size(); ++n) {
        game.take(Group::name("baoxiang%d", static_cast<int>(n) + 1), baoxiang[n], now.baoxiang[n]);
    }
    game.addTo(document, base, "gamedata");

    Group shop(allocator, everything);
    vipPacks.resize(std::max(vipPacks.size(), now.vipPacks.size()), 0);
    for (size_t n = 0; n < now.vipPacks.size(); ++n) {
        shop.take(Group::name("lingquVIP_%d", static_cast<int>(n) + 1), vipPacks[n], now.vipPacks[n]);
    }
    shop.takeRange("djgmsxid_%d", 1, kAllowances, allowances, now.allowances);
    shop.addTo(document, base, "shop");

    Group upgrades(allocator, everything);
    // The kept upgrade fields are still the old ones here: the utensils loop only asked about
    // them, and the puts below replace them.
    for (size_t id = 1; id < static_cast<size_t>(kUtensils); ++id) {
        // A running upgrade is one thing: its start and length never travel apart.
        if (upgradeMoved(now, id) || everything) {
            const int n = static_cast<int>(id);
            upgrades.put(Group::name("index_%d", n), upgrading[id], now.upgrading[id]);
            upgrades.put(Group::name("kaishi_%d", n), upgradeStart[id], now.upgradeStart[id]);
            upgrades.put(Group::name("time_%d", n), upgradeTime[id], now.upgradeTime[id]);
        }
    }
    upgrades.addTo(document, base, "shengji");
    // Taken over silently; neither document has a member for it.
    lastWonLevel = now.lastWonLevel;
    return Changes{written(document), written(base)};
}

// An unknown group or member changes nothing and gives false. A negative amount takes away, and
// the answer is true even when the count was held at a bound.
bool UploadSnapshot::addBooked(const std::string& group, const std::string& member, int amount)
{
    int* count = bookedCount(group, member);
    if (count == nullptr) {
        return false;
    }
    addCount(*count, amount);
    if (group == "zhuangshi" && amount > 0) {
        // The pointer's distance from the start of zhuangshiSecs is the decoration's id, which
        // indexes both arrays.
        int& timer = zhuangshiStart[static_cast<size_t>(count - zhuangshiSecs.data())];
        // Added time turns state 0 or 2 into 1; other values stay, so a running timer keeps its
        // start.
        timer = timer == 0 || timer == 2 ? 1 : timer;
    }
    return true;
}

// The pointer leads into this snapshot, so callers change the count through it and must not keep
// it longer than the snapshot.
int* UploadSnapshot::bookedCount(const std::string& group, const std::string& member)
{
    if (group == "gamedata") {
        const std::pair<const char*, int*> gamedataCounts[] = {{"jinbi", &jinbi}, {"zuanshi", &zuanshi},
            {"tili", &tili}, {"jileivipzuanshi", &vipPoints}};
        for (const auto& [name, value] : gamedataCounts) {
            if (member == name) {
                return value;
            }
        }
        return nullptr;
    }
    int* counts = nullptr;
    size_t size = 0;
    if (group == "daoju") {
        counts = daoju.data();
        size = daoju.size();
    } else if (group == "cailiao") {
        counts = cailiao.data();
        size = cailiao.size();
    } else if (group == "zhuangshi") {
        counts = zhuangshiSecs.data();
        size = zhuangshiSecs.size();
    }
    // For an unknown group size is still 0, so no index fits and the result is null.
    const int index = memberIndex(member, size);
    return counts == nullptr || index < 0 ? nullptr : counts + index;
}

// Leaves out tili, though bookedCount knows it, and leaves the decorations' timer states as they
// are.
void UploadSnapshot::takeCounts(const UploadSnapshot& from)
{
    jinbi = from.jinbi;
    zuanshi = from.zuanshi;
    vipPoints = from.vipPoints;
    daoju = from.daoju;
    cailiao = from.cailiao;
    zhuangshiSecs = from.zhuangshiSecs;
}

void UploadSnapshot::takeBookedMember(const UploadSnapshot& from, const std::string& group, const std::string& member)
{
    // bookedCount works only on a snapshot that may be changed, so the lookup runs on a copy of
    // from.
    UploadSnapshot source = from;
    int* value = source.bookedCount(group, member);
    int* count = bookedCount(group, member);
    if (value == nullptr || count == nullptr) {
        return;
    }
    *count = *value;
    if (group == "zhuangshi") {
        // The timer state follows its seconds, so the pair comes from one snapshot.
        const auto index = static_cast<size_t>(count - zhuangshiSecs.data());
        zhuangshiStart[index] = from.zhuangshiStart[index];
    }
}
