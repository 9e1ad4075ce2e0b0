#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Writes a JSON document as a binary editor document (the form LayoutBinaryLoader reads),
// so tests have binary twins of their JSON fixtures. Members keep their order; objects
// become typed nodes, each member a node naming its attribute, array elements that are
// plain values nodes of their own kind; booleans are written "1" and "0", numbers as the
// JSON text gives them. Empty on invalid JSON or an object or array of over 255 entries.
std::vector<unsigned char> layoutBinaryFromJson(const std::string& json, bool compressed = false);

// Header field offsets, for tests that damage a document.
struct LayoutBinaryHeader {
    static constexpr size_t kPayloadSize = 64;
    static constexpr size_t kCompressedSize = 68;
    static constexpr size_t kAttributeTable = 76;
    static constexpr size_t kNodeTable = 80;
    static constexpr size_t kStringTable = 84;
    static constexpr size_t kSize = 88;
};

} // namespace testsupport
