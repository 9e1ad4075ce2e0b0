#pragma once

#include <string>
#include <vector>

class SXml;

namespace engine {
class __Dictionary;
} // namespace engine

// One dish of "xml/caipu.xml": a soup base and up to four side ingredients. Dish d
// with soup base 2 has a twin d + 1 with soup base 1 and the same sides.
struct caipuData {
    static constexpr const char* kTable = "xml/caipu.xml";
    static constexpr const char* kIngredientTable = "xml/cailiao.xml";

    int id = 0;
    std::string name;
    int guodi = 0;
    int peiliao1 = 0;
    int peiliao2 = 0;
    int peiliao3 = 0;
    int peiliao4 = 0;
    int kaiqicaipin = 0;
    int kaiqidengji = 0;
    int goumaijiage = 0;
    std::string tupian;
    // The non-zero side ids, peiliao1 first.
    std::vector<int> sideIngredients;
    // Retail price: the soup base's "lingshoujia" plus each side's.
    int price = 0;

    // A record from a row of the dish table, priced with the ingredient table (which may
    // be null: every price then counts 0).
    static caipuData fromRow(const engine::__Dictionary& row, const SXml* ingredients);
    // Dish id from the cached tables; false (logged) when the dish is not there.
    static bool load(int id, caipuData& out);
    // Every dish in table order; empty when the table cannot be read.
    static std::vector<caipuData> loadAll();

    static int retailPrice(const SXml* ingredients, int ingredient);
    static int costPrice(const SXml* ingredients, int ingredient);
    // What a guest's order of the dish is worth: retail sum x 1000 + the sides' cost
    // sum, for the first record with that id; 0 when the list lacks it.
    static int orderValue(const std::vector<caipuData>& dishes, int dishId, const SXml* ingredients);
};

// Every dish, in table order: loaded with the level screen, empty before it.
extern std::vector<caipuData> allCaipu;
