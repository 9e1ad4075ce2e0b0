#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {

// The rows of a settings database read straight from the pages of its file, one record
// at a time. SQLite reads a table in key order and stops at the first damaged record, so
// the records after it in the same page stay out of its reach; here each record counts
// on its own. Only the pages of index trees are read (a table without row ids is one),
// those on the free list left out. Every length, offset and page number is checked
// against the file; a record that does not decode as a row of text key, integer kind
// and an integer or text value is skipped.
class SettingsPages {
public:
    struct Row {
        std::string key;
        int64_t kind = 0;
        bool isText = false;
        int64_t number = 0;
        std::string text;
    };

    SettingsPages() = delete;

    // Empty for bytes that are not an SQLite database in UTF-8.
    static std::vector<Row> rows(const std::string& file);
};

} // namespace hostkit
