#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hostkit {

// One value of a property list (the stand-in for NSString, NSNumber, NSDate, NSData,
// NSDictionary and NSArray). Dictionaries keep their keys sorted, which makes written
// files reproducible.
class PlistValue {
public:
    enum class Kind { String, Boolean, Integer, Real, Date, Data, Dictionary, Array };
    using Dictionary = std::map<std::string, PlistValue>;
    using Array = std::vector<PlistValue>;

    PlistValue(); // an empty dictionary
    static PlistValue string(std::string text);
    static PlistValue boolean(bool value);
    static PlistValue integer(int64_t value);
    // singlePrecision mirrors a number made from a float; files store every real alike.
    static PlistValue real(double value, bool singlePrecision = false);
    // Date and data keep their text as written in the file (ISO 8601, base64).
    static PlistValue date(std::string text);
    static PlistValue data(std::string base64);
    static PlistValue dictionary();
    static PlistValue array();

    Kind kind() const { return kind_; }
    bool isSinglePrecision() const { return singlePrecision_; }
    const std::string& text() const { return text_; }
    bool boolValue() const { return boolean_; }
    int64_t integerValue() const { return integer_; }
    double realValue() const { return real_; }
    // Valid for the matching kind only (empty containers otherwise).
    Dictionary& entries() { return dictionary_; }
    const Dictionary& entries() const { return dictionary_; }
    Array& elements() { return array_; }
    const Array& elements() const { return array_; }

    bool operator==(const PlistValue& other) const;
    bool operator!=(const PlistValue& other) const { return !(*this == other); }

private:
    explicit PlistValue(Kind kind);

    Kind kind_ = Kind::Dictionary;
    bool boolean_ = false;
    bool singlePrecision_ = false;
    int64_t integer_ = 0;
    double real_ = 0.0;
    std::string text_;
    Dictionary dictionary_;
    Array array_;
};

} // namespace hostkit
