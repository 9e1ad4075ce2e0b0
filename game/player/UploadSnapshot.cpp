#include "game/player/UploadSnapshot.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <xxhash.h>

#include <algorithm>
#include <cstdio>

namespace {

using Allocator = rapidjson::Document::AllocatorType;

// One group of the upload document, filled with the members that changed.
class Group {
public:
    explicit Group(Allocator& allocator)
        : _allocator(allocator)
        , _value(rapidjson::kObjectType)
    {
    }

    // Takes now into kept and writes the member when they differ.
    void take(const std::string& member, int& kept, int now)
    {
        if (kept != now) {
            kept = now;
            _value.AddMember(rapidjson::Value(member.c_str(), _allocator), rapidjson::Value(now), _allocator);
        }
    }
    void take(const std::string& member, std::string& kept, const std::string& now)
    {
        if (kept != now) {
            kept = now;
            _value.AddMember(rapidjson::Value(member.c_str(), _allocator),
                rapidjson::Value(now.data(), static_cast<rapidjson::SizeType>(now.size()), _allocator), _allocator);
        }
    }
    // Ids first to last - 1 of two arrays, members named by format with the id.
    template <size_t N>
    void takeRange(const char* format, int first, int last, std::array<int, N>& kept, const std::array<int, N>& now)
    {
        for (int id = std::max(first, 0); id < last && id < static_cast<int>(N); ++id) {
            take(name(format, id), kept[static_cast<size_t>(id)], now[static_cast<size_t>(id)]);
        }
    }
    // Adds the group to the document when it has members.
    void addTo(rapidjson::Document& document, const char* group)
    {
        if (_value.MemberCount() > 0) {
            document.AddMember(rapidjson::StringRef(group), _value, _allocator);
        }
    }

    static std::string name(const char* format, int id)
    {
        char text[32];
        std::snprintf(text, sizeof text, format, id);
        return text;
    }

private:
    Allocator& _allocator;
    rapidjson::Value _value;
};

} // namespace

std::string UploadSnapshot::takeChanges(const UploadSnapshot& now)
{
    rapidjson::Document document(rapidjson::kObjectType);
    Allocator& allocator = document.GetAllocator();

    Group props(allocator);
    props.takeRange("%d", 1, kProps, daoju, now.daoju);
    props.addTo(document, "daoju");
    Group utensils(allocator);
    utensils.takeRange("%d", 1, kUtensils, chuju, now.chuju);
    utensils.addTo(document, "chuju");
    Group ingredients(allocator);
    ingredients.takeRange("%d", 1, kIngredients, cailiao, now.cailiao);
    ingredients.addTo(document, "cailiao");
    Group stars(allocator);
    stars.takeRange("%d", 1, now.lastWonLevel + 1, guankaXing, now.guankaXing);
    stars.addTo(document, "guanka_xing");

    Group decorations(allocator);
    for (int i = 0; i < kDecorations; ++i) {
        decorations.take(Group::name("%d", i), zhuangshiSecs[static_cast<size_t>(i)],
            now.zhuangshiSecs[static_cast<size_t>(i)]);
        decorations.take(Group::name("sj%d", i), zhuangshiStart[static_cast<size_t>(i)],
            now.zhuangshiStart[static_cast<size_t>(i)]);
    }
    decorations.addTo(document, "zhuangshi");

    Group game(allocator);
    game.take("vip_level", vipLevel, now.vipLevel);
    game.take("tili", tili, now.tili);
    game.take("level", guankaTh, now.guankaTh);
    game.take("jinbi", jinbi, now.jinbi);
    game.take("touxiang", touxiang, now.touxiang);
    game.take("name", name, now.name);
    game.take("allstars", allStars, now.allStars);
    game.take("zuanshi", zuanshi, now.zuanshi);
    baoxiang.resize(std::max(baoxiang.size(), now.baoxiang.size()), 0);
    for (size_t n = 0; n < now.baoxiang.size(); ++n) {
        game.take(Group::name("baoxiang%d", static_cast<int>(n) + 1), baoxiang[n], now.baoxiang[n]);
    }
    game.addTo(document, "gamedata");

    if (document.MemberCount() == 0) {
        return std::string();
    }
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    document.Accept(writer);
    return std::string(text.GetString(), text.GetSize());
}

std::string UploadSnapshot::digest() const
{
    std::string text;
    const auto add = [&text](int value) {
        text += std::to_string(value);
        text += ',';
    };
    const auto addAll = [&](const auto& values) {
        for (const int value : values) {
            add(value);
        }
        text += ';';
    };
    addAll(daoju);
    addAll(chuju);
    addAll(cailiao);
    addAll(guankaXing);
    addAll(zhuangshiSecs);
    addAll(zhuangshiStart);
    addAll(baoxiang);
    for (const int value : {vipLevel, tili, guankaTh, lastWonLevel, jinbi, touxiang, allStars, zuanshi}) {
        add(value);
    }
    text += name;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(XXH64(text.data(), text.size(), 0)));
    return hex;
}
