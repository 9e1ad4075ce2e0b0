#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class __Dictionary;
class __String;
} // namespace engine

// One data table: an XML document whose root "RECORDS" holds one element per row
// (the first "RECORD" and every element after it). A row's attributes are its
// cells; the first attribute's value is the row key. Rows are walked in file order;
// a later row with a key seen before replaces the earlier one and stands last.
class SXml : public engine::Ref {
public:
    SXml();
    ~SXml() override;

    // Null when the file cannot be read or is not a table.
    static SXml* create(const std::string& path);

    bool initWithFile(const std::string& path);
    // True when the bytes are a table (an empty one too). The rows dictionary exists
    // afterwards in every case.
    bool parse(const unsigned char* bytes, size_t size);

    engine::__Dictionary* getRecord(const std::string& key) const;
    engine::__Dictionary* getRecord(int id) const;
    // Row key to row, each row a dictionary from column name to engine::__String.
    engine::__Dictionary* getAllRecords() const { return _rows; }
    // The rows in file order.
    std::vector<const engine::__Dictionary*> rows() const;

    // Null when the row or the column is missing.
    engine::__String* getString(const std::string& key, const std::string& column) const;
    engine::__String* getString(int id, const std::string& column) const;
    // Integer cells are counts, prices, ids, odds and times: a value outside
    // 0..kMaxCellInt (a negative one, or one whose sums or percentages would overflow)
    // is refused with a log line naming the table, the row and the column.
    static constexpr int kMaxCellInt = 10000000;

    // The cell's leading decimal digits (an empty cell is 0); the default when the row
    // or the column is missing, or the cell holds no number or a value outside
    // 0..kMaxCellInt (both logged).
    int getInt(const std::string& key, const std::string& column, int defaultValue) const;
    int getInt(int id, const std::string& column, int defaultValue) const;
    // The cell's text, valid while the table lives; the default when missing.
    const char* getCString(const std::string& key, const std::string& column, const char* defaultValue) const;
    const char* getCString(int id, const std::string& column, const char* defaultValue) const;

    // A cell text read as C's atoi does, clamped to the int range instead of overflowing.
    static int cellToInt(const std::string& text);
    // A row's cell, "" (or 0) when the row lacks the column.
    static std::string cellText(const engine::__Dictionary& row, const std::string& column);
    // A row's integer cell: its leading integer, 0 for an empty cell. The fallback when
    // the row lacks the column, or the cell holds text that is no number or a value
    // outside low..high (logged with the table, the row and the column): a price written
    // as words is never read as a free 0.
    static int cellInt(const engine::__Dictionary& row, const std::string& column, int fallback = 0, int low = 0,
        int high = kMaxCellInt);
    // The cell as one whole number within low..high and nothing else but spaces: false,
    // the value untouched, when the row lacks the column or the cell is empty, blank,
    // words, a number followed by words, or outside low..high. Unlogged: the caller says
    // what the unreadable cell costs.
    static bool cellWhole(const engine::__Dictionary& row, const std::string& column, int low, int high, int& value);
    // The price of what a row sells, in whole coins or diamonds: the cell must hold a
    // whole number from lowest to kMaxCellInt and nothing else but spaces. kNoPrice,
    // logged with the table, the row and the column, when the row lacks the column or
    // the cell is empty, blank, words, negative or too large: what a table cannot price
    // is not sold, never given away for 0. A lowest of 0 is for a row priced in two
    // currencies, one of which it may not ask.
    static constexpr int kNoPrice = -1;
    static int cellPrice(const engine::__Dictionary& row, const std::string& column, int lowest = 1);
    // The same for the row of that key; kNoPrice, logged, when the table lacks the row.
    int getPrice(int id, const std::string& column, int lowest = 1) const;
    // A price as a label shows it: "" for kNoPrice.
    static std::string priceText(int price);
    // One piece of a list cell read as cellInt reads a cell: false (the value untouched)
    // when it holds no number or one outside low..high.
    static bool pieceInt(const std::string& text, int low, int high, int& value);
    // "data table <file>, row <key>, column <column>" for log lines about a row's cell.
    static std::string cellName(const engine::__Dictionary& row, const std::string& column);
    // A cell text read as a decimal number with a "." point whatever the C locale says;
    // its leading number, 0 when there is none.
    static float cellToFloat(const std::string& text);

private:
    void forgetRows();

    engine::__Dictionary* _rows = nullptr;
    std::string _path;
};
