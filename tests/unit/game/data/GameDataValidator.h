#pragma once

#include <functional>
#include <string>
#include <vector>

class SXml;

namespace gamedata {

// A data table by its name ("guanka" for "xml/guanka.xml"); null when it is missing.
using TableSource = std::function<const SXml*(const std::string& name)>;

// Every fault of the game's data that would break play, a screen or a stored value:
// one line per fault, naming the table, the row and what is wrong. Empty when the
// data is sound.
std::vector<std::string> validateGameData(const TableSource& tables);

// The tables whose "odds" the game draws from with rand() % 100; each is checked to add
// up to 100.
const std::vector<std::string>& oddsTables();

// The printf conversions of a text in order ("d", "s", "f" ...), "%%" left out.
std::string formatConversions(const std::string& text);

} // namespace gamedata
