/*
 * Wraps one std::string in a Ref that can also be cloned, so text can go where the engine passes
 * reference-counted objects. The accessors and append work directly on that member, with no cached
 * length or second copy to keep in step.
 */
#pragma once

#include <cstdarg>
#include <string>

#include "engine/core/Ref.h"

namespace engine {

class __Array;
class ObjectVisitor;

// Reference-counted text (UTF-8 by convention).
class __String : public Ref, public Clonable {
public:
    __String() = default;
    explicit __String(const char* text);
    explicit __String(const std::string& text);

    static __String* create(const std::string& text);
    // Always returns an object; it is empty when formatting could not take place.
    static __String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static __String* createWithData(const unsigned char* data, size_t length);

    // The hidden this counts as argument 1 of the attribute, so the format is argument 2 here but
    // 1 in the static createWithFormat.
    bool initWithFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool initWithFormatAndValist(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    // The pointer leads into the member: an append may move the text, and the object's end frees
    // it.
    const char* getCString() const { return _string.c_str(); }
    const std::string& getString() const { return _string; }
    // Counts bytes: one two-byte UTF-8 letter gives 2.
    size_t length() const { return _string.length(); }
    int compare(const char* other) const { return _string.compare(other); }

    int intValue() const;
    unsigned int uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    bool boolValue() const;

    void append(const std::string& text) { _string.append(text); }
    void appendWithFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Autoreleased array of the pieces between separators.
    __Array* componentsSeparatedByString(const char* separator) const;

    virtual bool isEqual(const Ref* object) const;
    virtual void acceptVisitor(ObjectVisitor& visitor) const;
    __String* clone() const override;

private:
    std::string _string;
};

} // namespace engine
