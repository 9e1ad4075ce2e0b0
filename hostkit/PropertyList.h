#pragma once

#include <cstddef>
#include <string>

#include "hostkit/PlistValue.h"

namespace hostkit {

// Apple's XML property-list format, read and written through tinyxml2 (the stand-in
// for NSDictionary/NSArray's file readers and writers). Binary property lists are not
// read. Every failure logs one line naming the source and the reason.
class PropertyList {
public:
    // Parses a whole file's bytes into out; false on malformed input. source names the
    // file in the log line.
    static bool parse(const char* bytes, size_t size, const std::string& source, PlistValue& out);
    // The XML text of a value (with the declaration and the DOCTYPE line).
    static std::string serialize(const PlistValue& value);
    // Writes the XML text to a temporary file next to path, syncs it and renames it
    // into place; false (and path untouched) on any failure.
    static bool writeFile(const PlistValue& value, const std::string& path);
};

} // namespace hostkit
