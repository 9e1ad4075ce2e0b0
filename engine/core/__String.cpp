/*
 * Wraps a std::string in a reference-counted object with number parsing, printf-style formatting
 * and splitting. The static creators return autoreleased objects, so a caller that keeps one must
 * retain it.
 */
#include "engine/core/__String.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/NumberUtils.h"
#include "engine/core/ObjectVisitor.h"
#include "engine/core/StringUtils.h"
#include "engine/core/__Array.h"

namespace engine {

// Null has to be caught here, as a std::string cannot be built from it.
__String::__String(const char* text)
    : _string(text != nullptr ? text : "")
{
}

__String::__String(const std::string& text)
    : _string(text)
{
}

__String* __String::create(const std::string& text)
{
    auto* object = new __String(text);
    object->autorelease();
    return object;
}

__String* __String::createWithFormat(const char* format, ...)
{
    auto* object = new __String();
    object->autorelease();
    va_list args;
    va_start(args, format);
    // The result is not checked: after a failed format the caller gets an empty string, not null.
    object->initWithFormatAndValist(format, args);
    va_end(args);
    return object;
}

__String* __String::createWithData(const unsigned char* data, size_t length)
{
    auto* object = new __String();
    object->autorelease();
    if (data != nullptr && length > 0) {
        // The explicit length keeps NUL bytes inside the data, where a C string would stop at the
        // first.
        object->_string.assign(reinterpret_cast<const char*>(data), length);
    }
    return object;
}

bool __String::initWithFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool done = initWithFormatAndValist(format, args);
    va_end(args);
    return done;
}

bool __String::initWithFormatAndValist(const char* format, va_list args)
{
    // Formatting into a local string keeps the old text on failure and lets the arguments point
    // into _string.
    std::string formatted;
    if (!formatStringV(formatted, format, args)) {
        return false;
    }
    _string = std::move(formatted);
    return true;
}

int __String::intValue() const
{
    // "12px" reads as 12, and text without a leading number as 0.
    return _string.empty() ? 0 : std::atoi(_string.c_str());
}

unsigned int __String::uintValue() const
{
    return _string.empty() ? 0u : static_cast<unsigned int>(std::strtoul(_string.c_str(), nullptr, 10));
}

float __String::floatValue() const
{
    return _string.empty() ? 0.0f : static_cast<float>(utils::atof(_string.c_str()));
}

double __String::doubleValue() const
{
    return _string.empty() ? 0.0 : utils::atof(_string.c_str());
}

bool __String::boolValue() const
{
    // The comparison is exact, so "False" and "00" count as true.
    return !_string.empty() && _string != "0" && _string != "false";
}

void __String::appendWithFormat(const char* format, ...)
{
    std::string formatted;
    va_list args;
    va_start(args, format);
    formatStringV(formatted, format, args);
    va_end(args);
    _string.append(formatted);
}

__Array* __String::componentsSeparatedByString(const char* separator) const
{
    __Array* result = __Array::create();
    const std::string sep = separator != nullptr ? separator : "";
    // An empty separator would match at start without advancing and the loop would never end, so
    // the whole text becomes the single piece.
    if (sep.empty()) {
        result->addObject(__String::create(_string));
        return result;
    }
    size_t start = 0;
    for (;;) {
        const size_t found = _string.find(sep, start);
        if (found == std::string::npos) {
            // For "a,b," split at "," start goes 0, 2, 4 and the pieces are "a", "b" and "". The
            // last substr is valid because start never passes the end.
            result->addObject(__String::create(_string.substr(start)));
            break;
        }
        result->addObject(__String::create(_string.substr(start, found - start)));
        start = found + sep.size();
    }
    return result;
}

bool __String::isEqual(const Ref* object) const
{
    // The cast gives null for a null object as well as for another class, so both compare unequal.
    const auto* other = dynamic_cast<const __String*>(object);
    return other != nullptr && other->_string == _string;
}

void __String::acceptVisitor(ObjectVisitor& visitor) const
{
    visitor.visit(this);
}

__String* __String::clone() const
{
    return __String::create(_string);
}

} // namespace engine
