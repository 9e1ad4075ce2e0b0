/*
 * Holds one argument as a type tag with a separate member for each kind of value. The constructor
 * chosen sets the tag and its member, and the others keep their defaults.
 */
#pragma once

#include <map>
#include <string>
#include <utility>

namespace chankit::framework {

// One argument of a plug-in's named function: an int, a float, a bool, a text or a
// map of texts.
class PluginParam {
public:
    enum class Type { Int, Float, Bool, String, StringMap };

    explicit PluginParam(int value)
        : _type(Type::Int)
        , _int(value)
    {
    }
    explicit PluginParam(float value)
        : _type(Type::Float)
        , _float(value)
    {
    }
    explicit PluginParam(bool value)
        : _type(Type::Bool)
        , _bool(value)
    {
    }
    // Without this overload a literal would select the bool constructor, as pointer to bool is a
    // standard conversion and ranks above the one to std::string. Null becomes "".
    explicit PluginParam(const char* value)
        : _type(Type::String)
        , _text(value != nullptr ? value : "")
    {
    }
    explicit PluginParam(std::string value)
        : _type(Type::String)
        , _text(std::move(value))
    {
    }
    explicit PluginParam(std::map<std::string, std::string> value)
        : _type(Type::StringMap)
        , _map(std::move(value))
    {
    }

    // Check this before reading a value: the getters don't test the tag, so getIntValue on a text
    // argument of "7" returns 0.
    Type getCurrentType() const { return _type; }
    int getIntValue() const { return _int; }
    float getFloatValue() const { return _float; }
    bool getBoolValue() const { return _bool; }
    const std::string& getStringValue() const { return _text; }
    const std::map<std::string, std::string>& getStrMapValue() const { return _map; }

private:
    Type _type;
    int _int = 0;
    float _float = 0.0f;
    bool _bool = false;
    std::string _text;
    std::map<std::string, std::string> _map;
};

} // namespace chankit::framework
