/*
 * Reads typed members out of one JSON object. The value getters go through read, which finds the
 * member, lets a converter check and convert it, and logs a refusal; a missing member gives false
 * without a log line. On false the out parameter keeps its earlier value. getObject returns a
 * nested view with the same _where, so messages from deeper levels still name the request.
 */
#include "game/net/ReplyObject.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"

ReplyObject::ReplyObject(const rapidjson::Value* value, std::string where)
    : _value(value != nullptr && value->IsObject() ? value : nullptr)
    , _where(std::move(where))
{
}

const rapidjson::Value* ReplyObject::member(const char* name) const
{
    if (_value == nullptr) {
        return nullptr;
    }
    const auto found = _value->FindMember(name);
    return found != _value->MemberEnd() ? &found->value : nullptr;
}

std::vector<std::string> ReplyObject::memberNames() const
{
    std::vector<std::string> names;
    if (_value == nullptr) {
        return names;
    }
    for (auto it = _value->MemberBegin(); it != _value->MemberEnd(); ++it) {
        // The length is passed along so that a name containing a zero byte stays whole.
        names.emplace_back(it->name.GetString(), it->name.GetStringLength());
    }
    return names;
}

bool ReplyObject::has(const char* name) const
{
    return member(name) != nullptr;
}

void ReplyObject::refuse(const char* name, const char* expected) const
{
    engine::log("reply of %s: \"%s\" is not %s; it is ignored", _where.c_str(), name, expected);
}

bool ReplyObject::toNumber(const rapidjson::Value& value, double& out)
{
    if (!value.IsNumber()) {
        return false;
    }
    const double number = value.GetDouble();
    if (!std::isfinite(number)) {
        return false;
    }
    out = number;
    return true;
}

bool ReplyObject::toInt(const rapidjson::Value& value, int& out)
{
    if (value.IsInt()) {
        out = value.GetInt();
        return true;
    }
    double number = 0.0;
    // A value that is no int but fits 64 bits is a whole number out of range, such as 3000000000,
    // and is refused without going through double.
    if (value.IsInt64() || value.IsUint64() || !toNumber(value, number)) {
        return false;
    }
    // 5.0 passes, 5.5 fails the trunc test and 3e9 is above INT_MAX. The range must be tested
    // before the cast, since converting an out-of-range double to int is undefined.
    if (number != std::trunc(number) || number < INT_MIN || number > INT_MAX) {
        return false;
    }
    out = static_cast<int>(number);
    return true;
}

template <class Convert>
bool ReplyObject::read(const char* name, const char* expected, Convert convert) const
{
    const rapidjson::Value* value = member(name);
    if (value == nullptr) {
        return false;
    }
    // Converters write their result only when they accept the value, which keeps the caller's
    // variable unchanged on a refusal.
    if (!convert(*value)) {
        refuse(name, expected);
        return false;
    }
    return true;
}

bool ReplyObject::getInt(const char* name, int& out) const
{
    return read(name, "an integer", [&out](const rapidjson::Value& value) { return toInt(value, out); });
}

bool ReplyObject::getNumber(const char* name, double& out) const
{
    return read(name, "a number", [&out](const rapidjson::Value& value) { return toNumber(value, out); });
}

bool ReplyObject::getBool(const char* name, bool& out) const
{
    return read(name, "true or false", [&out](const rapidjson::Value& value) {
        int number = 0;
        if (value.IsBool()) {
            out = value.GetBool();
        } else if (toInt(value, number)) {
            out = number != 0;
        } else {
            return false;
        }
        return true;
    });
}

bool ReplyObject::getString(const char* name, std::string& out) const
{
    return read(name, "a text", [&out](const rapidjson::Value& value) {
        if (!value.IsString()) {
            return false;
        }
        out.assign(value.GetString(), value.GetStringLength());
        return true;
    });
}

bool ReplyObject::getStrings(const char* name, std::vector<std::string>& out) const
{
    return read(name, "an array of texts", [&out](const rapidjson::Value& value) {
        if (!value.IsArray()) {
            return false;
        }
        // Collected aside first, so ["a", 3] is refused without leaving "a" in out. An empty array
        // is accepted and empties out.
        std::vector<std::string> texts;
        for (const rapidjson::Value& item : value.GetArray()) {
            if (!item.IsString()) {
                return false;
            }
            texts.emplace_back(item.GetString(), item.GetStringLength());
        }
        out = std::move(texts);
        return true;
    });
}

ReplyObject ReplyObject::getObject(const char* name) const
{
    const rapidjson::Value* value = member(name);
    // A missing member gives an empty view silently; one of another type, JSON null included, is
    // logged first.
    if (value != nullptr && !value->IsObject()) {
        refuse(name, "an object");
        value = nullptr;
    }
    return ReplyObject(value, _where);
}

int ReplyObject::intOr(const char* name, int fallback) const
{
    int value = fallback;
    return getInt(name, value) ? value : fallback;
}

bool ReplyObject::getClamped(const char* name, int low, int high, int& out) const
{
    int value = 0;
    if (!getInt(name, value)) {
        return false;
    }
    // low must not be above high, or std::clamp is undefined. With 0 to 99, a value of 150 becomes
    // 99, is logged and still returns true.
    out = std::clamp(value, low, high);
    if (out != value) {
        engine::log("server value \"%s\" = %d is outside %d to %d and is held to %d", name, value, low, high, out);
    }
    return true;
}
