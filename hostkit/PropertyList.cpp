/*
 * Reads XML property lists into a PlistValue tree and prints such trees back as XML. Parsing
 * checks the bytes, lets tinyxml2 build a document and then walks it recursively with a Reader;
 * the caller's value is assigned only after the whole tree has been read. Writing goes the other
 * way: a recursive print feeds an XMLPrinter, and the finished text reaches its path through a
 * temporary file and a rename.
 */
#include "hostkit/PropertyList.h"

#include <fcntl.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hostkit/FileDescriptor.h"
#include "hostkit/HostLog.h"

namespace hostkit {

namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

// tinyxml2 limits the nesting itself; this guards the recursion all the same.
constexpr int kMaxDepth = 256;

// Strips blanks, tabs and line ends from both ends. Text made of nothing else gives an empty
// string, which the number parsers reject.
std::string trimmed(const std::string& text)
{
    const char* space = " \t\r\n";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// All text of an element (text and CDATA children), entities already decoded.
std::string textOf(const XMLElement& element)
{
    std::string text;
    for (const XMLNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (child->ToText() != nullptr) {
            text += child->Value();
        }
    }
    return text;
}

// Reads a decimal integer with whitespace around it allowed; out is untouched when the result is
// false. Base 10 makes "0x10" stop at the x and fail.
bool parseInteger(const std::string& raw, int64_t& out)
{
    const std::string text = trimmed(raw);
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // With no digits at all, end stays at the start of the text, which is not empty, so this one
    // test refuses both "abc" and "12abc".
    if (*end != '\0') {
        return false;
    }
    if (errno != ERANGE) {
        out = value;
        return true;
    }
    // Unsigned 64-bit values above INT64_MAX are valid too; keep their bits.
    if (text[0] == '-') {
        // A negative number that is out of range lies below INT64_MIN. strtoull would accept the
        // minus sign and wrap the value, so it has to be refused before that call.
        return false;
    }
    errno = 0;
    const unsigned long long unsignedValue = std::strtoull(text.c_str(), &end, 10);
    if (errno == ERANGE || *end != '\0') {
        return false;
    }
    // 18446744073709551615 is kept as -1 and 9223372036854775808 as INT64_MIN.
    out = static_cast<int64_t>(unsignedValue);
    return true;
}

// strtod also takes exponents, "nan" and "+infinity", so the words that realText writes can be
// read back. A number too large for a double becomes an infinity, not a failure, and out may
// change even when the result is false.
bool parseReal(const std::string& raw, double& out)
{
    const std::string text = trimmed(raw);
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

// Turns elements into values and carries the source name for the log lines. The name is held by
// reference, so the string must outlive the Reader, as the argument of parse does.
class Reader {
public:
    explicit Reader(const std::string& source)
        : source_(source)
    {
    }

    // Picks the conversion by tag name and recurses into containers. On failure out may hold a
    // partly filled container, which is why parse reads into a local value first.
    bool value(const XMLElement& element, int depth, PlistValue& out)
    {
        // The top value has depth 0, so a value at depth 256 is still read and one at 257 is
        // refused.
        if (depth > kMaxDepth) {
            return fail(element, "nested too deeply");
        }
        const char* name = element.Name();
        if (std::strcmp(name, "dict") == 0) {
            return dictionary(element, depth, out);
        }
        if (std::strcmp(name, "array") == 0) {
            out = PlistValue::array();
            // Only child elements are visited, so the whitespace between them is passed over.
            for (const XMLElement* child = element.FirstChildElement(); child != nullptr;
                 child = child->NextSiblingElement()) {
                PlistValue item;
                if (!value(*child, depth + 1, item)) {
                    return false;
                }
                out.elements().push_back(std::move(item));
            }
            return true;
        }
        return scalar(element, out);
    }

    // Returns false so that a caller can log and leave in one statement. It is public because
    // parse reports errors about the root element through it.
    bool fail(const XMLElement& element, const char* reason)
    {
        hostkit::log("hostkit: property list %s: <%s> at line %d: %s", source_.c_str(), element.Name(),
            element.GetLineNum(), reason);
        return false;
    }

private:
    // Takes the children in pairs. The sequence key, string, key, true runs the loop twice, while
    // key, string, key fails at the last key.
    bool dictionary(const XMLElement& element, int depth, PlistValue& out)
    {
        out = PlistValue::dictionary();
        const XMLElement* child = element.FirstChildElement();
        while (child != nullptr) {
            if (std::strcmp(child->Name(), "key") != 0) {
                return fail(*child, "a dictionary entry must start with <key>");
            }
            const XMLElement* item = child->NextSiblingElement();
            if (item == nullptr) {
                return fail(*child, "a <key> without a value");
            }
            PlistValue entry;
            // Two keys in a row fail here, because scalar does not accept "key" as the name of a
            // value.
            if (!value(*item, depth + 1, entry)) {
                return false;
            }
            // A repeated key takes the later value. The key's text is not trimmed, so whitespace
            // inside the element is part of the key.
            out.entries()[textOf(*child)] = std::move(entry);
            child = item->NextSiblingElement();
        }
        return true;
    }

    // Strings and data pass on their text with its whitespace, while numbers and dates are trimmed
    // first. The form of a date is not checked here.
    bool scalar(const XMLElement& element, PlistValue& out)
    {
        const char* name = element.Name();
        const std::string text = textOf(element);
        if (std::strcmp(name, "string") == 0) {
            out = PlistValue::string(text);
        } else if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            // Only the two names reach this line, so the first letter tells them apart; text
            // inside the element is ignored.
            out = PlistValue::boolean(name[0] == 't');
        } else if (std::strcmp(name, "integer") == 0) {
            int64_t number = 0;
            if (!parseInteger(text, number)) {
                return fail(element, "not a 64-bit integer");
            }
            out = PlistValue::integer(number);
        } else if (std::strcmp(name, "real") == 0) {
            double number = 0.0;
            if (!parseReal(text, number)) {
                return fail(element, "not a real number");
            }
            out = PlistValue::real(number);
        } else if (std::strcmp(name, "date") == 0) {
            out = PlistValue::date(trimmed(text));
        } else if (std::strcmp(name, "data") == 0) {
            out = PlistValue::data(text);
        } else {
            return fail(element, "not a property-list element");
        }
        return true;
    }

    const std::string& source_;
};

// Nine significant digits bring a float back exactly and seventeen a double: 0.1 is written as
// 0.100000001 in single precision and as 0.10000000000000001 in double.
std::string realText(const PlistValue& value)
{
    const double number = value.realValue();
    // NaN and the infinities get fixed words because their printf spelling varies between C
    // libraries.
    if (std::isnan(number)) {
        return "nan";
    }
    if (std::isinf(number)) {
        return number > 0 ? "+infinity" : "-infinity";
    }
    char buffer[64];
    if (value.isSinglePrecision()) {
        std::snprintf(buffer, sizeof(buffer), "%.9g", static_cast<double>(static_cast<float>(number)));
    } else {
        std::snprintf(buffer, sizeof(buffer), "%.17g", number);
    }
    return buffer;
}

void print(const PlistValue& value, tinyxml2::XMLPrinter& printer)
{
    // PushText escapes the characters that XML reserves. It is skipped for empty text so that the
    // printer closes the element in its short form, as for the booleans.
    auto leaf = [&printer](const char* name, const std::string& text) {
        printer.OpenElement(name);
        if (!text.empty()) {
            printer.PushText(text.c_str());
        }
        printer.CloseElement();
    };
    switch (value.kind()) {
    case PlistValue::Kind::String:
        leaf("string", value.text());
        break;
    case PlistValue::Kind::Boolean:
        leaf(value.boolValue() ? "true" : "false", std::string());
        break;
    case PlistValue::Kind::Integer:
        leaf("integer", std::to_string(value.integerValue()));
        break;
    case PlistValue::Kind::Real:
        leaf("real", realText(value));
        break;
    case PlistValue::Kind::Date:
        leaf("date", value.text());
        break;
    case PlistValue::Kind::Data:
        leaf("data", value.text());
        break;
    case PlistValue::Kind::Dictionary:
        printer.OpenElement("dict");
        // Each key is directly followed by its value, the pairing that Reader's dictionary method
        // expects.
        for (const auto& entry : value.entries()) {
            leaf("key", entry.first);
            print(entry.second, printer);
        }
        printer.CloseElement();
        break;
    case PlistValue::Kind::Array:
        printer.OpenElement("array");
        for (const PlistValue& element : value.elements()) {
            print(element, printer);
        }
        printer.CloseElement();
        break;
    }
}

} // namespace

// Accepts a plist root with exactly one value inside, or a bare value as the root.
bool PropertyList::parse(const char* bytes, size_t size, const std::string& source, PlistValue& out)
{
    if (bytes == nullptr || size == 0) {
        hostkit::log("hostkit: property list %s is empty", source.c_str());
        return false;
    }
    // The size is tested first so that memcmp cannot read past a shorter buffer.
    if (size >= 6 && std::memcmp(bytes, "bplist", 6) == 0) {
        hostkit::log("hostkit: property list %s is binary; only the XML form is read", source.c_str());
        return false;
    }
    // The first argument has entities decoded. Whitespace is preserved for the sake of strings;
    // trimmed removes it again where numbers and dates do not want it.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(bytes, size) != tinyxml2::XML_SUCCESS) {
        hostkit::log("hostkit: property list %s is not well-formed XML: %s", source.c_str(), document.ErrorStr());
        return false;
    }
    const XMLElement* root = document.RootElement();
    if (root == nullptr) {
        hostkit::log("hostkit: property list %s has no root element", source.c_str());
        return false;
    }
    Reader reader(source);
    if (std::strcmp(root->Name(), "plist") == 0) {
        const XMLElement* top = root->FirstChildElement();
        if (top == nullptr) {
            return reader.fail(*root, "holds no value");
        }
        if (top->NextSiblingElement() != nullptr) {
            return reader.fail(*root, "holds more than one top-level value");
        }
        root = top;
    }
    PlistValue value;
    if (!reader.value(*root, 0, value)) {
        return false;
    }
    out = std::move(value);
    return true;
}

std::string PropertyList::serialize(const PlistValue& value)
{
    tinyxml2::XMLPrinter printer;
    // The printer adds the surrounding marks to this text and the next one, so both are given
    // without angle brackets.
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    printer.PushUnknown(
        "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    printer.OpenElement("plist");
    printer.PushAttribute("version", "1.0");
    print(value, printer);
    printer.CloseElement();
    // CStrSize counts the closing zero: 200 characters report 201. The test keeps the subtraction
    // from going below zero.
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

bool PropertyList::writeFile(const PlistValue& value, const std::string& path)
{
    // A path such as "saves/" names a directory and leaves no file name for the rename.
    if (path.empty() || path.back() == '/') {
        hostkit::log("hostkit: cannot write a property list to '%s': not a file path", path.c_str());
        return false;
    }
    const std::string text = serialize(value);
    std::string temporary = path + ".XXXXXX";
    // mkstemp writes the chosen name into the string, so temporary is the real name for the rename
    // and unlink below. The file is created with access for its owner only.
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        hostkit::log("hostkit: cannot create a temporary file for %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // The data is synced before the rename; otherwise a crash could leave path naming a file whose
    // content never reached the disk.
    bool written = hostkit::FileDescriptor::writeAll(fd, text.data(), text.size()) && fsync(fd) == 0;
    // Kept because close may overwrite errno before a failed write or sync is logged.
    const int savedErrno = errno;
    // close stands first so that it runs even after a failed write.
    written = (close(fd) == 0) && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        hostkit::log("hostkit: cannot write property list %s: %s", path.c_str(),
            std::strerror(written ? errno : savedErrno));
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace hostkit
