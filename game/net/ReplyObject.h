#pragma once

#include <string>
#include <vector>

#include <rapidjson/document.h>

// A read-only view of one JSON object of a server reply, with typed member reads. A
// member of the wrong type is logged (with the reply's path and the member's name)
// and reads as missing; the view never outlives the NetReply it came from.
class ReplyObject {
public:
    ReplyObject() = default;
    // value may be null or not an object: the view is then empty.
    ReplyObject(const rapidjson::Value* value, std::string where);

    // An object is behind the view.
    bool valid() const { return _value != nullptr; }
    bool has(const char* name) const;

    // An integer in the int range (an integral number written as 5.0 counts).
    bool getInt(const char* name, int& out) const;
    // getInt held to [low, high]; a value held is logged.
    bool getClamped(const char* name, int low, int high, int& out) const;
    // Any finite number.
    bool getNumber(const char* name, double& out) const;
    // true or false; an integer counts as false when 0.
    bool getBool(const char* name, bool& out) const;
    bool getString(const char* name, std::string& out) const;
    // An array of texts (an array holding anything else reads as missing).
    bool getStrings(const char* name, std::vector<std::string>& out) const;
    // The member as an object; an empty view when missing or of another type.
    ReplyObject getObject(const char* name) const;

    // The names of the object's members, in their order.
    std::vector<std::string> memberNames() const;

    // The integer, or fallback when the member is missing or unusable.
    int intOr(const char* name, int fallback) const;

    // Number reads of a JSON value outside any object (the time reply's array).
    static bool toNumber(const rapidjson::Value& value, double& out);
    static bool toInt(const rapidjson::Value& value, int& out);

private:
    const rapidjson::Value* member(const char* name) const;
    // The member through convert, which takes the JSON value and fills the result; a
    // member that convert refuses is logged as not `expected`.
    template <class Convert>
    bool read(const char* name, const char* expected, Convert convert) const;
    void refuse(const char* name, const char* expected) const;

    const rapidjson::Value* _value = nullptr;
    std::string _where;
};
