#pragma once

#include <cstdio>
#include <string>

namespace settingstest {

// Bytes that are no database but packed with small cells of the settings table's
// record shape, each of its own key ("r0000001", ...): what a reader that keeps every
// record-shaped cell it meets turns into hundreds of thousands of keys.
inline std::string recordShapedFile(size_t size)
{
    std::string bytes;
    bytes.reserve(size);
    char key[16];
    for (unsigned n = 0;; ++n) {
        std::snprintf(key, sizeof key, "r%07u", n % 10000000u);
        // Payload size, then the record: its header (size, a text key of 8 bytes, a one-byte
        // kind, a one-byte value), the key, the kind (integer) and the value.
        const char cell[] = {14, 4, 13 + 2 * 8, 1, 1};
        if (bytes.size() + sizeof cell + 8 + 2 > size) {
            break;
        }
        bytes.append(cell, sizeof cell);
        bytes.append(key, 8);
        bytes += static_cast<char>(1);
        bytes += static_cast<char>(n % 100);
    }
    bytes.resize(size, '\0');
    return bytes;
}

} // namespace settingstest
