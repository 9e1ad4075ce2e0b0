/*
 * Reads typed values out of a rapidjson tree, checking each value's type before its typed getter
 * is called. A value getter finds its member in the JSON object or in a JsonMembers index, folds
 * absent and JSON null into a null pointer, and hands it to a static read that both kinds of
 * lookup share. That read checks the type, logs a mismatch and falls back to the caller's default.
 * Lookups that return a reference give one shared null value on a miss, so they can be chained.
 */
#include "engine/editor-data/DictionaryHelper.h"

#include <cfloat>
#include <cmath>

#include "engine/core/Log.h"

namespace editor {

namespace {

DictionaryHelper* s_sharedDictionaryHelper = nullptr;

// A static rather than a local value, because callers keep a reference to it; being JSON null, it
// also makes every further lookup on it miss.
const rapidjson::Value& nullValue()
{
    static const rapidjson::Value value;
    return value;
}

// The names stand in the order of rapidjson's Type enum, from kNullType (0) to kNumberType (6);
// the type number is the index, so the order must not change.
const char* typeName(const rapidjson::Value& value)
{
    static const char* const kNames[] = {"null", "false", "true", "an object", "an array", "a string", "a number"};
    const unsigned type = static_cast<unsigned>(value.GetType());
    return type < sizeof(kNames) / sizeof(kNames[0]) ? kNames[type] : "unknown";
}

void logMismatch(const char* key, const char* wanted, const rapidjson::Value& found)
{
    engine::log("DictionaryHelper: \"%s\" is %s, not %s; the default is used", key, typeName(found), wanted);
}

// The number as a float, or false when it is not a number a float can hold.
bool toFloat(const rapidjson::Value& value, float& out)
{
    if (!value.IsNumber()) {
        return false;
    }
    const double number = value.GetDouble();
    // Converting a double outside float range is undefined in C++, so it is refused first: 1e39
    // fails, since FLT_MAX is about 3.4e38. out stays untouched on failure.
    if (!std::isfinite(number) || std::fabs(number) > FLT_MAX) {
        return false;
    }
    out = static_cast<float>(number);
    return true;
}

} // namespace

// Built on first use; after destroyInstance the next call builds a new one, so pointers taken
// earlier must not be kept.
DictionaryHelper* DictionaryHelper::getInstance()
{
    if (s_sharedDictionaryHelper == nullptr) {
        s_sharedDictionaryHelper = new DictionaryHelper();
    }
    return s_sharedDictionaryHelper;
}

void DictionaryHelper::destroyInstance()
{
    delete s_sharedDictionaryHelper;
    s_sharedDictionaryHelper = nullptr;
}

const rapidjson::Value& DictionaryHelper::getSubDictionary(const rapidjson::Value& root, const char* key) const
{
    // rapidjson asserts when FindMember is called on anything but an object, so the type test has
    // to come first.
    if (key == nullptr || !root.IsObject()) {
        return nullValue();
    }
    const auto member = root.FindMember(key);
    return member != root.MemberEnd() ? member->value : nullValue();
}

const rapidjson::Value& DictionaryHelper::getSubDictionary(const rapidjson::Value& root, const char* key, int idx) const
{
    // If the member is absent or not an array, the inner call's result fails the index test and
    // the shared null value comes back.
    return getSubDictionary(getSubDictionary(root, key), idx);
}

const rapidjson::Value& DictionaryHelper::getSubDictionary(const rapidjson::Value& root, int idx) const
{
    if (!checkObjectExist(root, idx)) {
        return nullValue();
    }
    return root[static_cast<rapidjson::SizeType>(idx)];
}

// Folds absent, null-valued and non-object cases into one null pointer, so the typed reads have a
// single default case to handle.
const rapidjson::Value* DictionaryHelper::memberToRead(const rapidjson::Value& root, const char* key) const
{
    const rapidjson::Value& member = getSubDictionary(root, key);
    return member.IsNull() ? nullptr : &member;
}

// Does for a JsonMembers lookup what memberToRead does for a plain object, so both paths give the
// same defaults.
const rapidjson::Value* DictionaryHelper::readable(const rapidjson::Value* member)
{
    return member == nullptr || member->IsNull() ? nullptr : member;
}

// Only a member that is not an array is logged; an absent array, an index out of range or a null
// element gives the default silently.
const rapidjson::Value* DictionaryHelper::elementToRead(const rapidjson::Value& root, const char* arrayKey,
    int idx) const
{
    const rapidjson::Value* array = memberToRead(root, arrayKey);
    if (array == nullptr) {
        return nullptr;
    }
    if (!array->IsArray()) {
        logMismatch(arrayKey, "an array", *array);
        return nullptr;
    }
    const rapidjson::Value& element = getSubDictionary(*array, idx);
    return element.IsNull() ? nullptr : &element;
}

int DictionaryHelper::readInt(const rapidjson::Value* member, const char* key, int def)
{
    if (member == nullptr) {
        return def;
    }
    // IsInt goes by how the number was parsed: 3 passes, while 3.0 (a double) and 2147483648 (one
    // above the int maximum) are logged and give def.
    if (!member->IsInt()) {
        logMismatch(key, "a 32-bit integer", *member);
        return def;
    }
    return member->GetInt();
}

// Integers are accepted too: 3 reads as 3.0f, while "3" in quotes is logged and gives def.
float DictionaryHelper::readFloat(const rapidjson::Value* member, const char* key, float def)
{
    float value = def;
    if (member != nullptr && !toFloat(*member, value)) {
        logMismatch(key, "a number within float range", *member);
        return def;
    }
    return value;
}

// def counts only for an absent or null member. A 1 or a "true" string gives false even when def
// is true, and no mismatch is logged.
bool DictionaryHelper::readBoolean(const rapidjson::Value* member, bool def)
{
    return member == nullptr ? def : member->IsTrue();
}

// def is handed back as it is, so a caller that passes null, or leaves out the default, must be
// ready for a null result.
const char* DictionaryHelper::readString(const rapidjson::Value* member, const char* key, const char* def)
{
    if (member == nullptr) {
        return def;
    }
    if (!member->IsString()) {
        logMismatch(key, "a string", *member);
        return def;
    }
    return member->GetString();
}

int DictionaryHelper::getIntValue(const rapidjson::Value& root, const char* key, int def) const
{
    return readInt(memberToRead(root, key), key, def);
}

float DictionaryHelper::getFloatValue(const rapidjson::Value& root, const char* key, float def) const
{
    return readFloat(memberToRead(root, key), key, def);
}

bool DictionaryHelper::getBooleanValue(const rapidjson::Value& root, const char* key, bool def) const
{
    return readBoolean(memberToRead(root, key), def);
}

const char* DictionaryHelper::getStringValue(const rapidjson::Value& root, const char* key, const char* def) const
{
    return readString(memberToRead(root, key), key, def);
}

const rapidjson::Value& DictionaryHelper::getSubDictionary(const JsonMembers& members,
    const JsonMembers::Key& key) const
{
    const rapidjson::Value* member = members.find(key);
    return member != nullptr ? *member : nullValue();
}

// Shares readInt with the plain-object overload, so type rules and log lines stay the same;
// key.text is the name shown in the log.
int DictionaryHelper::getIntValue(const JsonMembers& members, const JsonMembers::Key& key, int def) const
{
    return readInt(readable(members.find(key)), key.text, def);
}

float DictionaryHelper::getFloatValue(const JsonMembers& members, const JsonMembers::Key& key, float def) const
{
    return readFloat(readable(members.find(key)), key.text, def);
}

bool DictionaryHelper::getBooleanValue(const JsonMembers& members, const JsonMembers::Key& key, bool def) const
{
    return readBoolean(readable(members.find(key)), def);
}

const char* DictionaryHelper::getStringValue(const JsonMembers& members, const JsonMembers::Key& key,
    const char* def) const
{
    return readString(readable(members.find(key)), key.text, def);
}

bool DictionaryHelper::checkObjectExist(const JsonMembers& members, const JsonMembers::Key& key) const
{
    return members.find(key) != nullptr;
}

// An empty array counts as 0, not def; def is for an absent, null or non-array member.
int DictionaryHelper::getArrayCount(const rapidjson::Value& root, const char* key, int def) const
{
    const rapidjson::Value* member = memberToRead(root, key);
    if (member == nullptr) {
        return def;
    }
    if (!member->IsArray()) {
        logMismatch(key, "an array", *member);
        return def;
    }
    return static_cast<int>(member->Size());
}

// For {"v": [1, "x", null]}, index 0 gives 1, index 1 logs and gives def, and indexes 2 and 3 give
// def without a log line.
float DictionaryHelper::getFloatValueFromArray(const rapidjson::Value& root, const char* arrayKey, int idx,
    float def) const
{
    const rapidjson::Value* element = elementToRead(root, arrayKey, idx);
    float value = def;
    if (element != nullptr && !toFloat(*element, value)) {
        logMismatch(arrayKey, "an array of numbers within float range", *element);
        return def;
    }
    return value;
}

const char* DictionaryHelper::getStringValueFromArray(const rapidjson::Value& root, const char* arrayKey, int idx,
    const char* def) const
{
    const rapidjson::Value* element = elementToRead(root, arrayKey, idx);
    if (element == nullptr) {
        return def;
    }
    if (!element->IsString()) {
        logMismatch(arrayKey, "an array of strings", *element);
        return def;
    }
    return element->GetString();
}

// Unlike the two array reads above, a member that is not an array gives the null value without a
// log line.
const rapidjson::Value& DictionaryHelper::getDictionaryFromArray(const rapidjson::Value& root, const char* key,
    int idx) const
{
    return getSubDictionary(root, key, idx);
}

// Tests presence, not readability: a member holding null exists here, yet the typed getters give
// its default.
bool DictionaryHelper::checkObjectExist(const rapidjson::Value& root, const char* key) const
{
    return key != nullptr && root.IsObject() && root.HasMember(key);
}

// IsArray comes first because rapidjson's Size() asserts on other types.
bool DictionaryHelper::checkObjectExist(const rapidjson::Value& root, int idx) const
{
    return root.IsArray() && idx >= 0 && static_cast<rapidjson::SizeType>(idx) < root.Size();
}

} // namespace editor
