#pragma once

#include <rapidjson/document.h>

#include "engine/editor-data/JsonMembers.h"

namespace editor {

// Typed reads of a parsed JSON document with defaults. Absent and null members give the
// default; so does a member of another JSON type than the read asks for (with a log
// line), so a malformed file can never reach rapidjson's unchecked getters.
class DictionaryHelper {
public:
    static DictionaryHelper* getInstance();
    static void destroyInstance();

    // The member, or the shared null value when the value is not an object or lacks it.
    // The first member of the name wins.
    const rapidjson::Value& getSubDictionary(const rapidjson::Value& root, const char* key) const;
    // Element idx of the array member; the null value when there is no such element.
    const rapidjson::Value& getSubDictionary(const rapidjson::Value& root, const char* key, int idx) const;
    // Element idx of the array; the null value when there is no such element.
    const rapidjson::Value& getSubDictionary(const rapidjson::Value& root, int idx) const;

    int getIntValue(const rapidjson::Value& root, const char* key, int def = 0) const;
    float getFloatValue(const rapidjson::Value& root, const char* key, float def = 0.0f) const;
    // True exactly for JSON true; any other non-null member gives false.
    bool getBooleanValue(const rapidjson::Value& root, const char* key, bool def = false) const;
    // Owned by the document.
    const char* getStringValue(const rapidjson::Value& root, const char* key, const char* def = nullptr) const;
    int getArrayCount(const rapidjson::Value& root, const char* key, int def = 0) const;

    float getFloatValueFromArray(const rapidjson::Value& root, const char* arrayKey, int idx, float def = 0.0f) const;
    const char* getStringValueFromArray(const rapidjson::Value& root, const char* arrayKey, int idx,
        const char* def = nullptr) const;
    const rapidjson::Value& getDictionaryFromArray(const rapidjson::Value& root, const char* key, int idx) const;

    // The same reads from an object indexed once (the first member of a name wins there too).
    const rapidjson::Value& getSubDictionary(const JsonMembers& members, const JsonMembers::Key& key) const;
    int getIntValue(const JsonMembers& members, const JsonMembers::Key& key, int def = 0) const;
    float getFloatValue(const JsonMembers& members, const JsonMembers::Key& key, float def = 0.0f) const;
    bool getBooleanValue(const JsonMembers& members, const JsonMembers::Key& key, bool def = false) const;
    const char* getStringValue(const JsonMembers& members, const JsonMembers::Key& key,
        const char* def = nullptr) const;
    bool checkObjectExist(const JsonMembers& members, const JsonMembers::Key& key) const;

    // The value is an object with a member of the name (whatever its value, null too).
    bool checkObjectExist(const rapidjson::Value& root, const char* key) const;
    // The value is an array and 0 <= idx < its size.
    bool checkObjectExist(const rapidjson::Value& root, int idx) const;

private:
    DictionaryHelper() = default;

    // The member to read, or null when the default applies.
    const rapidjson::Value* memberToRead(const rapidjson::Value& root, const char* key) const;
    static const rapidjson::Value* readable(const rapidjson::Value* member);
    // The typed reads of a member found (null: absent or JSON null); key names it in logs.
    static int readInt(const rapidjson::Value* member, const char* key, int def);
    static float readFloat(const rapidjson::Value* member, const char* key, float def);
    static bool readBoolean(const rapidjson::Value* member, bool def);
    static const char* readString(const rapidjson::Value* member, const char* key, const char* def);
    // The array element to read, or null when the default applies.
    const rapidjson::Value* elementToRead(const rapidjson::Value& root, const char* arrayKey, int idx) const;
};

} // namespace editor
