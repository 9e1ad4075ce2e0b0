#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Variant;
using VariantVector = std::vector<Variant>;
using VariantMap = std::unordered_map<std::string, Variant>;
using VariantIntKeyMap = std::unordered_map<int, Variant>;

// A tagged plain value: nothing, a byte, a number, a boolean, a string or a container
// of further Variants. Containers and strings are owned and copied deeply.
class Variant {
public:
    enum class Type {
        NONE = 0,
        BYTE,
        INTEGER,
        FLOAT,
        DOUBLE,
        BOOLEAN,
        STRING,
        VECTOR,
        MAP,
        INT_KEY_MAP,
    };

    static const Variant Null;

    Variant() = default;
    Variant(unsigned char value);
    Variant(int value);
    Variant(float value);
    Variant(double value);
    Variant(bool value);
    // A null pointer gives the empty string.
    Variant(const char* value);
    Variant(const std::string& value);
    Variant(const VariantVector& value);
    Variant(VariantVector&& value);
    Variant(const VariantMap& value);
    Variant(VariantMap&& value);
    Variant(const VariantIntKeyMap& value);
    Variant(VariantIntKeyMap&& value);
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    ~Variant();

    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    // Floats out of the int range are clamped; NaN gives 0. Texts read as atoi does.
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    // A text is false only when it is "0" or "false".
    bool asBool() const;
    std::string asString() const;

    // The owned container, or an empty one when the value is of another kind. Changes
    // made through the mutable form to such an empty stand-in are not kept.
    VariantVector& asValueVector();
    const VariantVector& asValueVector() const;
    VariantMap& asValueMap();
    const VariantMap& asValueMap() const;
    VariantIntKeyMap& asIntKeyMap();
    const VariantIntKeyMap& asIntKeyMap() const;

    // An indented rendering, one line per scalar, starting with a newline.
    std::string getDescription() const;

    // Frees what the value owns and leaves it NONE.
    void reset();

private:
    union Payload {
        unsigned char byteValue;
        int intValue;
        float floatValue;
        double doubleValue;
        bool boolValue;
        std::string* stringValue;
        VariantVector* vectorValue;
        VariantMap* mapValue;
        VariantIntKeyMap* intKeyMapValue;
    };

    void describe(std::string& out, int depth) const;

    Payload _payload{};
    Type _type = Type::NONE;
};

extern const VariantVector VariantVectorNull;
extern const VariantMap VariantMapNull;
extern const VariantIntKeyMap VariantIntKeyMapNull;

} // namespace engine
