#include "hostkit/SettingsPages.h"

#include <algorithm>
#include <cstring>

namespace hostkit {

namespace {

constexpr size_t kFileHeaderSize = 100;
constexpr const char kMagic[] = "SQLite format 3";
constexpr uint8_t kInteriorIndexPage = 0x02;
constexpr uint8_t kLeafIndexPage = 0x0a;
constexpr int kUtf8 = 1;
constexpr size_t kColumns = 3;

uint32_t bigEndian(const uint8_t* bytes, size_t count)
{
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// The variable-length integer at bytes[at] of a size-byte area; false when it runs past
// the end.
bool readVarint(const uint8_t* bytes, size_t size, size_t& at, uint64_t& value)
{
    value = 0;
    for (size_t i = 0; i < 9; ++i) {
        if (at >= size) {
            return false;
        }
        const uint8_t byte = bytes[at++];
        if (i == 8) {
            value = (value << 8) | byte;
            return true;
        }
        value = (value << 7) | (byte & 0x7f);
        if ((byte & 0x80) == 0) {
            return true;
        }
    }
    return false;
}

// The size of a column of that serial type; false for the reserved types.
bool serialSize(uint64_t type, uint64_t& size)
{
    static const uint64_t kIntegerSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type <= 9) {
        size = kIntegerSizes[type];
        return true;
    }
    if (type < 12) {
        return false;
    }
    size = (type - 12) / 2;
    return true;
}

bool isInteger(uint64_t type)
{
    return (type >= 1 && type <= 6) || type == 8 || type == 9;
}

bool isText(uint64_t type)
{
    return type >= 13 && type % 2 == 1;
}

int64_t integerColumn(uint64_t type, const uint8_t* bytes, uint64_t size)
{
    if (type == 8 || type == 9) {
        return type == 9 ? 1 : 0;
    }
    uint64_t value = (bytes[0] & 0x80) != 0 ? ~uint64_t(0) : 0;
    for (uint64_t i = 0; i < size; ++i) {
        value = (value << 8) | bytes[i];
    }
    return static_cast<int64_t>(value);
}

// A row of the record (header of serial types, then the columns); false when the record
// is not one.
bool decodeRecord(const std::string& record, SettingsPages::Row& row)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
    size_t at = 0;
    uint64_t headerSize = 0;
    if (!readVarint(bytes, record.size(), at, headerSize) || headerSize > record.size() || headerSize < at) {
        return false;
    }
    uint64_t types[kColumns] = {};
    uint64_t sizes[kColumns] = {};
    uint64_t body = 0;
    for (size_t column = 0; column < kColumns; ++column) {
        if (!readVarint(bytes, headerSize, at, types[column]) || !serialSize(types[column], sizes[column])) {
            return false;
        }
        body += sizes[column];
    }
    if (at != headerSize || body != record.size() - headerSize || !isText(types[0]) || !isInteger(types[1])
        || !(isInteger(types[2]) || isText(types[2]))) {
        return false;
    }
    const uint8_t* column = bytes + headerSize;
    row.key.assign(reinterpret_cast<const char*>(column), sizes[0]);
    column += sizes[0];
    row.kind = integerColumn(types[1], column, sizes[1]);
    column += sizes[1];
    row.isText = isText(types[2]);
    if (row.isText) {
        row.text.assign(reinterpret_cast<const char*>(column), sizes[2]);
    } else {
        row.number = integerColumn(types[2], column, sizes[2]);
    }
    return true;
}

class DatabaseFile {
public:
    explicit DatabaseFile(const std::string& file)
        : _bytes(reinterpret_cast<const uint8_t*>(file.data()))
        , _fileSize(file.size())
    {
    }

    // Reads the header; false when the bytes are not a UTF-8 database.
    bool open()
    {
        if (_fileSize < kFileHeaderSize || std::memcmp(_bytes, kMagic, sizeof(kMagic)) != 0
            || bigEndian(_bytes + 56, 4) != kUtf8) {
            return false;
        }
        const uint32_t pageSize = bigEndian(_bytes + 16, 2);
        _pageSize = pageSize == 1 ? 65536 : pageSize;
        if (_pageSize < 512 || (_pageSize & (_pageSize - 1)) != 0 || _bytes[20] >= _pageSize - 480) {
            return false;
        }
        _usable = _pageSize - _bytes[20];
        _pages = _fileSize / _pageSize;
        _free.assign(_pages + 1, false);
        markFreePages();
        return true;
    }

    void collect(std::vector<SettingsPages::Row>& rows) const
    {
        // Page 1 holds the schema table, never a row of ours.
        for (uint32_t page = 2; page <= _pages; ++page) {
            if (!_free[page]) {
                collectPage(page, rows);
            }
        }
    }

private:
    const uint8_t* page(uint32_t number) const { return _bytes + static_cast<size_t>(number - 1) * _pageSize; }
    bool valid(uint32_t number) const { return number >= 1 && number <= _pages; }

    // The free list: trunk pages, each naming the next trunk and a number of free pages.
    void markFreePages()
    {
        uint32_t trunk = bigEndian(_bytes + 32, 4);
        for (uint32_t seen = 0; valid(trunk) && !_free[trunk] && seen < _pages; ++seen) {
            _free[trunk] = true;
            const uint8_t* bytes = page(trunk);
            const uint32_t leaves = bigEndian(bytes + 4, 4);
            for (uint32_t i = 0; i < leaves && 8 + 4 * static_cast<size_t>(i) + 4 <= _usable; ++i) {
                const uint32_t leaf = bigEndian(bytes + 8 + 4 * i, 4);
                if (valid(leaf)) {
                    _free[leaf] = true;
                }
            }
            trunk = bigEndian(bytes, 4);
        }
    }

    void collectPage(uint32_t number, std::vector<SettingsPages::Row>& rows) const
    {
        const uint8_t* bytes = page(number);
        const uint8_t type = bytes[0];
        if (type != kLeafIndexPage && type != kInteriorIndexPage) {
            return;
        }
        const size_t header = type == kLeafIndexPage ? 8 : 12;
        const size_t cells = bigEndian(bytes + 3, 2);
        if (header + 2 * cells > _usable) {
            return;
        }
        for (size_t i = 0; i < cells; ++i) {
            size_t at = bigEndian(bytes + header + 2 * i, 2);
            if (at < header + 2 * cells || at >= _usable) {
                continue;
            }
            if (type == kInteriorIndexPage) {
                at += 4; // the left child's page number
            }
            std::string record;
            SettingsPages::Row row;
            if (cellPayload(bytes, at, record) && decodeRecord(record, row)) {
                rows.push_back(std::move(row));
            }
        }
    }

    // The payload of the cell at bytes[at]: its part on the page and the rest on its
    // chain of overflow pages.
    bool cellPayload(const uint8_t* bytes, size_t at, std::string& payload) const
    {
        uint64_t size = 0;
        if (!readVarint(bytes, _usable, at, size) || size > _fileSize) {
            return false;
        }
        const size_t local = localPayload(size);
        if (at + local > _usable || (local < size && at + local + 4 > _usable)) {
            return false;
        }
        payload.assign(reinterpret_cast<const char*>(bytes + at), local);
        uint32_t overflow = local < size ? bigEndian(bytes + at + local, 4) : 0;
        for (uint32_t seen = 0; payload.size() < size; ++seen) {
            if (!valid(overflow) || _free[overflow] || seen >= _pages) {
                return false;
            }
            const uint8_t* next = page(overflow);
            const size_t part = std::min<size_t>(_usable - 4, size - payload.size());
            payload.append(reinterpret_cast<const char*>(next + 4), part);
            overflow = bigEndian(next, 4);
        }
        return true;
    }

    // How much of an index cell's payload of that size lies on its page (the file
    // format's rule for index trees).
    size_t localPayload(uint64_t size) const
    {
        const size_t most = (_usable - 12) * 64 / 255 - 23;
        if (size <= most) {
            return static_cast<size_t>(size);
        }
        const size_t least = (_usable - 12) * 32 / 255 - 23;
        const size_t local = least + static_cast<size_t>((size - least) % (_usable - 4));
        return local <= most ? local : least;
    }

    const uint8_t* _bytes;
    size_t _fileSize;
    size_t _pageSize = 0;
    size_t _usable = 0;
    uint32_t _pages = 0;
    std::vector<bool> _free;
};

} // namespace

std::vector<SettingsPages::Row> SettingsPages::rows(const std::string& file)
{
    std::vector<Row> rows;
    DatabaseFile database(file);
    if (database.open()) {
        database.collect(rows);
    }
    return rows;
}

} // namespace hostkit
