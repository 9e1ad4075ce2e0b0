/*
 * Fingerprints a JSON document by its top-level groups and later rebuilds that document out of
 * other copies. The mark is one string of parts, written from the groups that groupsOf splits off;
 * assemble walks the parts, takes for each the first candidate group with the same fingerprint and
 * joins the texts into one object. Documents and candidates pass through the same JSON writer, so
 * spacing in the source does not matter, while the order of members inside a group does.
 */
#include "game/player/BaseMark.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <zlib.h>

#include <map>

namespace {

// The shop's purchases left are counted on the device's day: a copy that lacks them (never
// uploaded) cannot say the day the base held them at, so the base's own are kept whole.
const char* const kKeptWhole = "shop";

// Each group of a document with its text; empty when the document is unreadable.
std::map<std::string, std::string> groupsOf(const std::string& document)
{
    // Sorted by name, so the order of groups in the document does not change the mark.
    std::map<std::string, std::string> groups;
    rapidjson::Document parsed;
    parsed.Parse(document.c_str(), document.size());
    if (parsed.HasParseError() || !parsed.IsObject()) {
        return groups;
    }
    for (const auto& group : parsed.GetObject()) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        group.value.Accept(writer);
        groups[group.name.GetString()] = buffer.GetString();
    }
    return groups;
}

std::string markOf(const std::string& text)
{
    const uLong sum
        = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
    // The length in bytes, then the CRC-32 in decimal: a group {"a":1} gives "7:" and its
    // checksum.
    return std::to_string(text.size()) + ":" + std::to_string(sum);
}

} // namespace

std::string BaseMark::of(const std::string& document)
{
    std::string mark;
    for (const auto& [group, text] : groupsOf(document)) {
        // Parts are joined by ';', as in name=7:checksum;shop~{"a":1}, where '~' announces the
        // text itself.
        mark += (mark.empty() ? "" : ";") + group + (group == kKeptWhole ? "~" + text : "=" + markOf(text));
    }
    return mark;
}

std::string BaseMark::assemble(const std::string& mark, const std::vector<std::string>& candidates)
{
    if (mark.empty()) {
        return std::string();
    }
    std::vector<std::map<std::string, std::string>> groups;
    for (const std::string& candidate : candidates) {
        groups.push_back(groupsOf(candidate));
    }
    std::string document;
    size_t start = 0;
    while (start < mark.size()) {
        // The last part has no ';' after it: find gives npos, the minimum cuts it to the mark's
        // size, and start then passes the end and stops the loop.
        const size_t end = std::min(mark.find(';', start), mark.size());
        const std::string part = mark.substr(start, end - start);
        start = end + 1;
        // Looked for before '=', because the text kept after '~' may hold an '=' of its own.
        const size_t whole = part.find('~');
        if (whole != std::string::npos) {
            document += (document.empty() ? "{\"" : ",\"") + part.substr(0, whole) + "\":" + part.substr(whole + 1);
            continue;
        }
        const size_t equals = part.find('=');
        if (equals == std::string::npos) {
            return std::string();
        }
        const std::string group = part.substr(0, equals);
        const std::string* found = nullptr;
        for (const auto& candidate : groups) {
            const auto it = candidate.find(group);
            if (it != candidate.end() && markOf(it->second) == part.substr(equals + 1)) {
                // Points into groups, which is not changed after it was filled, so the text stays
                // valid until it is copied below.
                found = &it->second;
                break;
            }
        }
        if (found == nullptr) {
            // One unmatched group fails the whole rebuild; a document with a group left out is not
            // returned.
            return std::string();
        }
        document += (document.empty() ? "{\"" : ",\"") + group + "\":" + *found;
    }
    return document.empty() ? std::string() : document + "}";
}
