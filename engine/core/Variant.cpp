/*
 * Implements a tagged value that holds nothing, a scalar, or one heap object of its own: a string,
 * a vector or a map whose elements are variants again. The type tag says which payload member is
 * valid, so the two must change together. Copies are deep, while moves hand over the pointer and
 * leave the source empty. The readers report no type mismatch: they convert where they can and
 * otherwise give zero, false, or an empty string or container.
 */
#include "engine/core/Variant.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "engine/core/NumberUtils.h"

namespace engine {

const Variant Variant::Null;
// The const container readers return references to these on a type mismatch, so callers may hold
// on to them.
const VariantVector VariantVectorNull;
const VariantMap VariantMapNull;
const VariantIntKeyMap VariantIntKeyMapNull;

namespace {

// Places after the decimal point, not significant digits: 0.5f is written as 0.5000000.
constexpr int kFloatDigits = 7;
constexpr int kDoubleDigits = 16;

int clampToInt(double value)
{
    // NaN fails both comparisons below and would reach the cast, whose result is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    // Limits are applied before the cast, which is undefined out of range: 3e9 gives INT_MAX,
    // while -2.9 is simply cut to -2.
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// atoi's reading, without its undefined result for numbers out of range.
int textToInt(const std::string& text)
{
    // Reading stops at the first character that is no digit, so "12px" gives 12 and "px" gives 0.
    // Where long is as narrow as int, strtol itself does the limiting.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

std::string fixed(double value, int digits)
{
    std::ostringstream stream;
    stream << std::fixed << std::setprecision(digits) << value;
    return stream.str();
}

std::string tabs(int depth)
{
    return std::string(static_cast<size_t>(depth), '\t');
}

template <class Container>
Container& emptyStandIn()
{
    // One container per type serves all mismatched non-const reads. Each request empties it, so
    // anything written through an earlier reference is gone.
    static Container standIn;
    standIn.clear();
    return standIn;
}

template <class Map>
Map* newMap(const Map& source)
{
    auto* map = new Map();
    map->max_load_factor(source.max_load_factor());
    *map = source;
    return map;
}

// Chosen for temporaries and moved maps only. For an lvalue, Map would be deduced as a reference
// type, to which no pointer can be formed, so the copying overload is taken.
template <class Map>
Map* newMap(Map&& source)
{
    auto* map = new Map(std::move(source));
    return map;
}

} // namespace

Variant::Variant(unsigned char value)
    : _type(Type::BYTE)
{
    _payload.byteValue = value;
}

Variant::Variant(int value)
    : _type(Type::INTEGER)
{
    _payload.intValue = value;
}

Variant::Variant(float value)
    : _type(Type::FLOAT)
{
    _payload.floatValue = value;
}

Variant::Variant(double value)
    : _type(Type::DOUBLE)
{
    _payload.doubleValue = value;
}

Variant::Variant(bool value)
    : _type(Type::BOOLEAN)
{
    _payload.boolValue = value;
}

Variant::Variant(const char* value)
    : _type(Type::STRING)
{
    // A STRING always has a string object, even for null, so the readers dereference the pointer
    // without a check.
    _payload.stringValue = new std::string(value != nullptr ? value : "");
}

Variant::Variant(const std::string& value)
    : _type(Type::STRING)
{
    _payload.stringValue = new std::string(value);
}

Variant::Variant(const VariantVector& value)
    : _type(Type::VECTOR)
{
    _payload.vectorValue = new VariantVector(value);
}

Variant::Variant(VariantVector&& value)
    : _type(Type::VECTOR)
{
    _payload.vectorValue = new VariantVector(std::move(value));
}

Variant::Variant(const VariantMap& value)
    : _type(Type::MAP)
{
    _payload.mapValue = newMap(value);
}

Variant::Variant(VariantMap&& value)
    : _type(Type::MAP)
{
    _payload.mapValue = newMap(std::move(value));
}

Variant::Variant(const VariantIntKeyMap& value)
    : _type(Type::INT_KEY_MAP)
{
    _payload.intKeyMapValue = newMap(value);
}

Variant::Variant(VariantIntKeyMap&& value)
    : _type(Type::INT_KEY_MAP)
{
    _payload.intKeyMapValue = newMap(std::move(value));
}

Variant::Variant(const Variant& other)
    : _type(other._type)
{
    // Owning types need an object of their own, or two values would delete the same one. Copying a
    // container copies its elements through this constructor, and so the whole tree.
    switch (other._type) {
    case Type::STRING:
        _payload.stringValue = new std::string(*other._payload.stringValue);
        break;
    case Type::VECTOR:
        _payload.vectorValue = new VariantVector(*other._payload.vectorValue);
        break;
    case Type::MAP:
        _payload.mapValue = newMap(*other._payload.mapValue);
        break;
    case Type::INT_KEY_MAP:
        _payload.intKeyMapValue = newMap(*other._payload.intKeyMapValue);
        break;
    default:
        _payload = other._payload;
        break;
    }
}

Variant::Variant(Variant&& other) noexcept
    : _payload(other._payload)
    , _type(other._type)
{
    // The source must give up its pointer, or its destructor would delete what this value now
    // owns.
    other._payload = Payload{};
    other._type = Type::NONE;
}

Variant::~Variant()
{
    reset();
}

// The copy is complete before this value changes, so an allocation that throws leaves the old
// content in place.
Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        // Copied first: the source may live inside this value's own container.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        // Taken from the source before the own payload goes, since the source may
        // be an element of it.
        const Payload payload = other._payload;
        const Type type = other._type;
        other._payload = Payload{};
        other._type = Type::NONE;
        // This may destroy the source itself when it is an element of the old container; being
        // empty by now, it frees nothing.
        reset();
        _payload = payload;
        _type = type;
    }
    return *this;
}

void Variant::reset()
{
    switch (_type) {
    case Type::STRING:
        delete _payload.stringValue;
        break;
    case Type::VECTOR:
        delete _payload.vectorValue;
        break;
    case Type::MAP:
        delete _payload.mapValue;
        break;
    case Type::INT_KEY_MAP:
        delete _payload.intKeyMapValue;
        break;
    default:
        break;
    }
    // Leaves no dangling pointer, so a later reset() or the destructor has nothing to delete.
    _payload = Payload{};
    _type = Type::NONE;
}

int Variant::asInt() const
{
    switch (_type) {
    case Type::BYTE:
        return _payload.byteValue;
    case Type::INTEGER:
        return _payload.intValue;
    case Type::FLOAT:
        return clampToInt(_payload.floatValue);
    case Type::DOUBLE:
        return clampToInt(_payload.doubleValue);
    case Type::BOOLEAN:
        return _payload.boolValue ? 1 : 0;
    case Type::STRING:
        return textToInt(*_payload.stringValue);
    default:
        return 0;
    }
}

float Variant::asFloat() const
{
    if (_type == Type::FLOAT) {
        return _payload.floatValue;
    }
    // Goes through double, so only the final step rounds: the integer 16777217 becomes 16777216.
    return static_cast<float>(asDouble());
}

double Variant::asDouble() const
{
    switch (_type) {
    case Type::BYTE:
        return _payload.byteValue;
    case Type::INTEGER:
        return _payload.intValue;
    case Type::FLOAT:
        return _payload.floatValue;
    case Type::DOUBLE:
        return _payload.doubleValue;
    case Type::BOOLEAN:
        return _payload.boolValue ? 1.0 : 0.0;
    case Type::STRING:
        return utils::atof(_payload.stringValue->c_str());
    default:
        return 0.0;
    }
}

bool Variant::asBool() const
{
    switch (_type) {
    case Type::BYTE:
        return _payload.byteValue != 0;
    case Type::INTEGER:
        return _payload.intValue != 0;
    case Type::FLOAT:
        return _payload.floatValue != 0.0f;
    case Type::DOUBLE:
        return _payload.doubleValue != 0.0;
    case Type::BOOLEAN:
        return _payload.boolValue;
    case Type::STRING:
        // Only these two exact spellings are false; an empty string, "0.0" and "False" are all
        // true.
        return *_payload.stringValue != "0" && *_payload.stringValue != "false";
    default:
        return false;
    }
}

std::string Variant::asString() const
{
    switch (_type) {
    case Type::STRING:
        return *_payload.stringValue;
    case Type::BYTE:
        // A byte is taken as a character code, not as a number: 65 gives "A".
        return std::string(1, static_cast<char>(_payload.byteValue));
    case Type::INTEGER:
        return std::to_string(_payload.intValue);
    case Type::FLOAT:
        return fixed(_payload.floatValue, kFloatDigits);
    case Type::DOUBLE:
        return fixed(_payload.doubleValue, kDoubleDigits);
    case Type::BOOLEAN:
        return _payload.boolValue ? "true" : "false";
    default:
        return std::string();
    }
}

VariantVector& Variant::asValueVector()
{
    return _type == Type::VECTOR ? *_payload.vectorValue : emptyStandIn<VariantVector>();
}

const VariantVector& Variant::asValueVector() const
{
    return _type == Type::VECTOR ? *_payload.vectorValue : VariantVectorNull;
}

VariantMap& Variant::asValueMap()
{
    return _type == Type::MAP ? *_payload.mapValue : emptyStandIn<VariantMap>();
}

const VariantMap& Variant::asValueMap() const
{
    return _type == Type::MAP ? *_payload.mapValue : VariantMapNull;
}

VariantIntKeyMap& Variant::asIntKeyMap()
{
    return _type == Type::INT_KEY_MAP ? *_payload.intKeyMapValue : emptyStandIn<VariantIntKeyMap>();
}

const VariantIntKeyMap& Variant::asIntKeyMap() const
{
    return _type == Type::INT_KEY_MAP ? *_payload.intKeyMapValue : VariantIntKeyMapNull;
}

std::string Variant::getDescription() const
{
    std::string out = "\n";
    describe(out, 0);
    return out;
}

// Appends this value and everything below it, indented by depth. A vector holding the integer 5
// gives "[", then a tab and "0: 5", then "]", each on its own line.
void Variant::describe(std::string& out, int depth) const
{
    const auto open = [&](const char* bracket) {
        // A nested container starts right after its key and colon, so its bracket needs a new line
        // first.
        if (depth >= 1) {
            out += "\n";
        }
        out += tabs(depth) + bracket + "\n";
    };
    const auto entry = [&](const std::string& key, const Variant& value) {
        out += tabs(depth + 1) + key + ": ";
        value.describe(out, depth + 1);
    };
    switch (_type) {
    case Type::VECTOR: {
        open("[");
        int index = 0;
        for (const Variant& element : *_payload.vectorValue) {
            entry(std::to_string(index++), element);
        }
        out += tabs(depth) + "]\n";
        break;
    }
    case Type::MAP:
        open("{");
        // Entries come in the hash map's own order, so equal maps can give different texts.
        for (const auto& [key, value] : *_payload.mapValue) {
            entry(key, value);
        }
        out += tabs(depth) + "}\n";
        break;
    case Type::INT_KEY_MAP:
        open("{");
        for (const auto& [key, value] : *_payload.intKeyMapValue) {
            entry(std::to_string(key), value);
        }
        out += tabs(depth) + "}\n";
        break;
    default:
        out += asString() + "\n";
        break;
    }
}

} // namespace engine
