/*
 * Parses a data table into a dictionary of row dictionaries and reads typed values out of the
 * cells. parse builds the rows and notes each row's origin in a map shared by all tables, so that
 * the static cell readers, which get a bare row, can still name the table in a log line. The
 * readers differ in strictness: cellInt accepts a number followed by text and takes a blank cell
 * as 0, while cellWhole and cellPrice refuse both. Rows belong to the table, and pointers to them
 * end with it or with the next parse.
 */
#include "game/data/SXml.h"

#include <tinyxml2.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <unordered_map>

#include "engine/core/ByteBuffer.h"
#include "engine/core/Log.h"
#include "engine/core/Variant.h"
#include "engine/core/__Dictionary.h"
#include "engine/core/__String.h"
#include "engine/platform/FileUtils.h"

namespace {

std::string idText(int id)
{
    return std::to_string(id);
}

// Where each live row came from, for log lines about its cells. Tables are read and
// used on the main thread only.
struct RowOrigin {
    std::string table;
    std::string key;
};

// Keyed by the row's address, so an entry has to go before its row is freed; otherwise a new row
// at the same address could be logged under the old table's name.
std::unordered_map<const engine::__Dictionary*, RowOrigin>& rowOrigins()
{
    static std::unordered_map<const engine::__Dictionary*, RowOrigin> origins;
    return origins;
}

// The cell's leading integer as strtoll reads it (whitespace and a sign allowed);
// false when the text holds no number at all.
bool leadingInteger(const std::string& text, long long& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success. Resetting it here lets the
    // callers test for ERANGE right after this call.
    errno = 0;
    value = std::strtoll(start, &end, 10);
    return end != start;
}

// The text as one whole number with nothing but spaces around it; false for anything
// else (an empty cell, words, a number followed by words, one past long long).
bool wholeNumber(const std::string& text, long long& value)
{
    const char* const spaces = " \t\r\n";
    const size_t first = text.find_first_not_of(spaces);
    if (first == std::string::npos) {
        return false;
    }
    const char* begin = text.data() + first;
    const char* end = text.data() + text.find_last_not_of(spaces) + 1;
    // from_chars takes a minus but no plus: " 12 " gives 12, "+12" fails. For "12 coins" it stores
    // 12 and stops at the space, so the end test fails although value has changed; callers
    // therefore pass a local variable.
    const std::from_chars_result read = std::from_chars(begin, end, value);
    return read.ec == std::errc() && read.ptr == end;
}

} // namespace

SXml::SXml() = default;

SXml::~SXml()
{
    // Has to precede the release, because forgetRows walks the rows to find their addresses.
    forgetRows();
    if (_rows != nullptr) {
        _rows->release();
    }
}

void SXml::forgetRows()
{
    for (const engine::__Dictionary::Element* e = _rows != nullptr ? _rows->elements : nullptr; e != nullptr;
         e = e->next()) {
        rowOrigins().erase(static_cast<const engine::__Dictionary*>(e->getObject()));
    }
}

// The returned table is autoreleased: a caller that keeps it must hold its own reference, as
// SXmlManage::getXml does by putting it into the cache dictionary.
SXml* SXml::create(const std::string& path)
{
    auto* table = new SXml();
    if (!table->initWithFile(path)) {
        delete table;
        return nullptr;
    }
    table->autorelease();
    return table;
}

bool SXml::initWithFile(const std::string& path)
{
    _path = path;
    const engine::ByteBuffer bytes = engine::FileUtils::getInstance()->getDataFromFile(path);
    if (bytes.isNull()) {
        engine::log("data table %s: the file cannot be read", path.c_str());
        // Swaps the rows of an earlier load for an empty dictionary, so a failed reload leaves no
        // old data behind.
        parse(nullptr, 0);
        return false;
    }
    return parse(bytes.getBytes(), static_cast<size_t>(bytes.getSize()));
}

bool SXml::parse(const unsigned char* bytes, size_t size)
{
    // The old rows and their origins go before the input is checked, so every failure below leaves
    // an empty table, not the previous one.
    forgetRows();
    if (_rows != nullptr) {
        _rows->release();
    }
    _rows = new engine::__Dictionary();
    const char* name = _path.empty() ? "(memory)" : _path.c_str();
    if (bytes == nullptr || size == 0) {
        return false;
    }
    // The first argument turns on entity decoding, so "&amp;" in a cell arrives as "&".
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(reinterpret_cast<const char*>(bytes), size) != tinyxml2::XML_SUCCESS) {
        engine::log("data table %s: not XML (%s)", name, document.ErrorStr());
        return false;
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement("RECORDS");
    if (root == nullptr) {
        engine::log("data table %s: no \"RECORDS\" root", name);
        return false;
    }
    int position = 0;
    for (const tinyxml2::XMLElement* row = root->FirstChildElement("RECORD"); row != nullptr;
         row = row->NextSiblingElement()) {
        // Skipped rows count too, so the number in the log is the element's place in the document.
        ++position;
        const tinyxml2::XMLAttribute* first = row->FirstAttribute();
        if (first == nullptr) {
            engine::log("data table %s: row %d has no cells and is skipped", name, position);
            continue;
        }
        auto* cells = new engine::__Dictionary();
        for (const tinyxml2::XMLAttribute* cell = first; cell != nullptr; cell = cell->Next()) {
            auto* text = new engine::__String(cell->Value());
            cells->setObject(text, cell->Name());
            // The dictionary holds its own reference from here on, so the one from new is given
            // up; the same goes for cells below.
            text->release();
        }
        // With two rows of key "5", the first one's origin is erased here, while its address is
        // still valid, since setObject may free that row.
        if (const auto* replaced = static_cast<const engine::__Dictionary*>(_rows->objectForKey(first->Value()))) {
            rowOrigins().erase(replaced);
        }
        _rows->setObject(cells, first->Value());
        rowOrigins()[cells] = RowOrigin{name, first->Value()};
        cells->release();
    }
    // A root without rows also ends here as a success.
    return true;
}

engine::__Dictionary* SXml::getRecord(const std::string& key) const
{
    return _rows != nullptr ? static_cast<engine::__Dictionary*>(_rows->objectForKey(key)) : nullptr;
}

// The id is looked up as plain decimal text: 7 finds the key "7" but not "07".
engine::__Dictionary* SXml::getRecord(int id) const
{
    return getRecord(idText(id));
}

engine::__String* SXml::getString(const std::string& key, const std::string& column) const
{
    const engine::__Dictionary* row = getRecord(key);
    return row != nullptr ? static_cast<engine::__String*>(row->objectForKey(column)) : nullptr;
}

engine::__String* SXml::getString(int id, const std::string& column) const
{
    return getString(idText(id), column);
}

// A missing row gives the default without a log line. An empty cell gives 0, not the default.
int SXml::getInt(const std::string& key, const std::string& column, int defaultValue) const
{
    const engine::__Dictionary* row = getRecord(key);
    return row != nullptr ? cellInt(*row, column, defaultValue) : defaultValue;
}

int SXml::getInt(int id, const std::string& column, int defaultValue) const
{
    return getInt(idText(id), column, defaultValue);
}

const char* SXml::getCString(const std::string& key, const std::string& column, const char* defaultValue) const
{
    const engine::__String* cell = getString(key, column);
    return cell != nullptr ? cell->getCString() : defaultValue;
}

const char* SXml::getCString(int id, const std::string& column, const char* defaultValue) const
{
    return getCString(idText(id), column, defaultValue);
}

int SXml::cellToInt(const std::string& text)
{
    return engine::Variant(text).asInt();
}

std::string SXml::cellText(const engine::__Dictionary& row, const std::string& column)
{
    const auto* cell = static_cast<const engine::__String*>(row.objectForKey(column));
    return cell != nullptr ? cell->getString() : std::string();
}

// With the default limits "12 coins" gives 12, while "-3" and "free" give the fallback and a log
// line. A missing column gives the fallback silently.
int SXml::cellInt(const engine::__Dictionary& row, const std::string& column, int fallback, int low, int high)
{
    const auto* cell = static_cast<const engine::__String*>(row.objectForKey(column));
    if (cell == nullptr) {
        return fallback;
    }
    const std::string& text = cell->getString();
    long long value = 0;
    if (!leadingInteger(text, value)) {
        // A blank cell gives 0 whatever fallback and low are.
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
            return 0;
        }
        engine::log("%s: \"%s\" is not a number; %d is used", cellName(row, column).c_str(), cell->getCString(),
            fallback);
        return fallback;
    }
    // errno still comes from leadingInteger; a call placed in between could overwrite it.
    if (errno == ERANGE || value < low || value > high) {
        engine::log("%s: %s is outside %d..%d; %d is used", cellName(row, column).c_str(), cell->getCString(), low,
            high, fallback);
        return fallback;
    }
    // low and high are ints, so a value that passed the range test fits the cast.
    return static_cast<int>(value);
}

bool SXml::cellWhole(const engine::__Dictionary& row, const std::string& column, int low, int high, int& value)
{
    const auto* cell = static_cast<const engine::__String*>(row.objectForKey(column));
    long long read = 0;
    if (cell == nullptr || !wholeNumber(cell->getString(), read) || read < low || read > high) {
        return false;
    }
    value = static_cast<int>(read);
    return true;
}

// With lowest 1, " 25 " gives 25, while "25 coins" and "0" give kNoPrice; with lowest 0 the "0" is
// a valid price.
int SXml::cellPrice(const engine::__Dictionary& row, const std::string& column, int lowest)
{
    int price = kNoPrice;
    if (!cellWhole(row, column, lowest, kMaxCellInt, price)) {
        const auto* cell = static_cast<const engine::__String*>(row.objectForKey(column));
        // The quoted text is a temporary that lives until the end of this statement, long enough
        // for the log call to read it.
        engine::log("%s: %s is no price (a whole number from %d to %d); it is not sold", cellName(row, column).c_str(),
            cell != nullptr ? ("\"" + cell->getString() + "\"").c_str() : "the missing cell", lowest, kMaxCellInt);
        return kNoPrice;
    }
    return price;
}

int SXml::getPrice(int id, const std::string& column, int lowest) const
{
    const engine::__Dictionary* row = getRecord(id);
    if (row == nullptr) {
        // Without a row there is no origin for cellName to look up, so the message is built from
        // the table's own path.
        engine::log("data table %s: no row %d to price (column %s); it is not sold",
            _path.empty() ? "(memory)" : _path.c_str(), id, column.c_str());
        return kNoPrice;
    }
    return cellPrice(*row, column, lowest);
}

std::string SXml::priceText(int price)
{
    return price != kNoPrice ? std::to_string(price) : std::string();
}

// Unlike cellInt, a blank piece is a failure and not 0, and nothing is logged. "3x" still reads as
// 3.
bool SXml::pieceInt(const std::string& text, int low, int high, int& value)
{
    long long read = 0;
    if (!leadingInteger(text, read) || errno == ERANGE || read < low || read > high) {
        return false;
    }
    value = static_cast<int>(read);
    return true;
}

std::string SXml::cellName(const engine::__Dictionary& row, const std::string& column)
{
    const auto found = rowOrigins().find(&row);
    // A row that parse did not build, or whose origin was already forgotten, is named by its
    // column alone.
    if (found == rowOrigins().end()) {
        return "data table row, column " + column;
    }
    return "data table " + found->second.table + ", row " + found->second.key + ", column " + column;
}

// The vector is a new copy, but its pointers are borrowed: they hold until the next parse or the
// end of the table.
std::vector<const engine::__Dictionary*> SXml::rows() const
{
    std::vector<const engine::__Dictionary*> all;
    for (const engine::__Dictionary::Element* e = _rows != nullptr ? _rows->elements : nullptr; e != nullptr;
         e = e->next()) {
        all.push_back(static_cast<const engine::__Dictionary*>(e->getObject()));
    }
    return all;
}

float SXml::cellToFloat(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) {
        return 0.0f;
    }
    // from_chars accepts neither leading whitespace nor a plus, so both are stepped over first: "
    // +1.5x" gives 1.5. A number outside the float range gives 0.
    if (text[start] == '+') {
        ++start;
    }
    float value = 0.0f;
    const std::from_chars_result result = std::from_chars(text.c_str() + start, text.c_str() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0f;
}
