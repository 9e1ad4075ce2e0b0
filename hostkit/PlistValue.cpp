/*
 * Builds tagged values and compares them. Each factory sets the kind and the one field that
 * belongs to it, leaving the others at their defaults, and equality reads only the field the kind
 * selects. Strings, dates and data share one text field, so the kind alone tells them apart.
 */
#include "hostkit/PlistValue.h"

#include <utility>

namespace hostkit {

PlistValue::PlistValue() = default;

PlistValue::PlistValue(Kind kind)
    : kind_(kind)
{
}

PlistValue PlistValue::string(std::string text)
{
    PlistValue value(Kind::String);
    value.text_ = std::move(text);
    return value;
}

PlistValue PlistValue::boolean(bool flag)
{
    PlistValue value(Kind::Boolean);
    value.boolean_ = flag;
    return value;
}

PlistValue PlistValue::integer(int64_t number)
{
    PlistValue value(Kind::Integer);
    value.integer_ = number;
    return value;
}

PlistValue PlistValue::real(double number, bool singlePrecision)
{
    PlistValue value(Kind::Real);
    value.real_ = number;
    value.singlePrecision_ = singlePrecision;
    return value;
}

PlistValue PlistValue::date(std::string text)
{
    PlistValue value(Kind::Date);
    value.text_ = std::move(text);
    return value;
}

PlistValue PlistValue::data(std::string base64)
{
    PlistValue value(Kind::Data);
    value.text_ = std::move(base64);
    return value;
}

PlistValue PlistValue::dictionary()
{
    return PlistValue(Kind::Dictionary);
}

PlistValue PlistValue::array()
{
    return PlistValue(Kind::Array);
}

bool PlistValue::operator==(const PlistValue& other) const
{
    // Kinds are never converted: integer 1 differs from real 1.0 and from boolean true.
    if (kind_ != other.kind_) {
        return false;
    }
    switch (kind_) {
    case Kind::String:
    case Kind::Date:
    case Kind::Data:
        return text_ == other.text_;
    case Kind::Boolean:
        return boolean_ == other.boolean_;
    case Kind::Integer:
        return integer_ == other.integer_;
    case Kind::Real:
        // Single precision is left out of the comparison, and a NaN is unequal even to itself.
        return real_ == other.real_;
    case Kind::Dictionary:
        // Containers compare their elements through this same operator, so nested values are
        // compared to their full depth.
        return dictionary_ == other.dictionary_;
    case Kind::Array:
        return array_ == other.array_;
    }
    return false;
}

} // namespace hostkit
