/*
 * Keeps the values themselves, not differences, of members that bookings changed, and writes them
 * over a later copy. keep and applyTo find a member through the snapshot's bookedCount, while read
 * and document turn the map from and to JSON objects of group, member and int. A decoration takes
 * two entries, its seconds and its start time, tied together by one index.
 */
#include "game/player/BookedSinceCopy.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"

namespace {

const char* const kDecorations = "zhuangshi";
const char* const kTimerPrefix = "sj";

// A numbered member without its leading zeros ("03" and "3" are one member).
std::string canonical(const std::string& member)
{
    // "007" becomes "7" and "000" becomes "0"; an empty name or one with a non-digit, such as
    // "sj3", stays as it is.
    if (member.empty() || member.find_first_not_of("0123456789") != std::string::npos) {
        return member;
    }
    const size_t first = member.find_first_not_of('0');
    return first == std::string::npos ? "0" : member.substr(first);
}

} // namespace

bool BookedSinceCopy::read(const std::string& stored)
{
    // Reading replaces what was held and does not add to it, even when the new text turns out
    // unreadable.
    _members.clear();
    if (stored.empty()) {
        return true;
    }
    rapidjson::Document document;
    document.Parse(stored.c_str(), stored.size());
    if (document.HasParseError() || !document.IsObject()) {
        engine::log("the stored bookings since the base's copy are unreadable");
        return false;
    }
    for (const auto& group : document.GetObject()) {
        if (!group.value.IsObject()) {
            engine::log("the stored bookings since the base's copy are unreadable");
            _members.clear();
            return false;
        }
        for (const auto& member : group.value.GetObject()) {
            // Refuses text, fractions and numbers outside the int range.
            if (!member.value.IsInt()) {
                engine::log("the stored bookings since the base's copy are unreadable");
                // Members read before the bad one are already in the map; clearing it keeps a
                // failed read from leaving half the bookings.
                _members.clear();
                return false;
            }
            _members[group.name.GetString()][member.name.GetString()] = member.value.GetInt();
        }
    }
    return true;
}

void BookedSinceCopy::keep(const UploadSnapshot& base, const std::string& group, const std::string& member)
{
    // bookedCount hands out a pointer for writing, so it is asked of a copy and base stays
    // untouched.
    UploadSnapshot source = base;
    const int* value = source.bookedCount(group, member);
    if (value == nullptr) {
        return;
    }
    // A member kept again takes the newer value; the canonical name stops "03" and "3" from
    // becoming two entries.
    _members[group][canonical(member)] = *value;
    if (group == kDecorations) {
        // The distance from the array's start is the index: a pointer to the third element gives
        // 2, stored as "sj2". It must be measured in source, the snapshot the pointer belongs to.
        const auto index = static_cast<size_t>(value - source.zhuangshiSecs.data());
        _members[group][kTimerPrefix + std::to_string(index)] = base.zhuangshiStart[index];
    }
}

void BookedSinceCopy::applyTo(UploadSnapshot& copy) const
{
    for (const auto& [group, members] : _members) {
        for (const auto& [member, value] : members) {
            // rfind with position 0 tests whether the name starts with the prefix.
            if (group == kDecorations && member.rfind(kTimerPrefix, 0) == 0) {
                // Drops the two letters of the prefix, so "sj2" looks up member "2", whose place
                // in the copy's seconds is also the timer's place.
                const std::string index = member.substr(2);
                const int* secs = copy.bookedCount(group, index);
                if (secs != nullptr) {
                    copy.zhuangshiStart[static_cast<size_t>(secs - copy.zhuangshiSecs.data())] = value;
                }
                continue;
            }
            int* count = copy.bookedCount(group, member);
            // A member the copy does not know is passed over.
            if (count != nullptr) {
                *count = value;
            }
        }
    }
}

std::string BookedSinceCopy::document() const
{
    // read takes empty text as no members, so an empty map survives storing and reading back.
    if (_members.empty()) {
        return std::string();
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [group, members] : _members) {
        writer.Key(group.c_str());
        writer.StartObject();
        for (const auto& [member, value] : members) {
            writer.Key(member.c_str());
            writer.Int(value);
        }
        writer.EndObject();
    }
    writer.EndObject();
    return buffer.GetString();
}
