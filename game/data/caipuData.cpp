/*
 * Builds dish records from the dish table and prices them with the ingredient table. load and
 * loadAll fetch both tables through the cache and hand each row to fromRow, which adds up the
 * prices once; a record does not follow later changes to a table. orderValue works on finished
 * records but reads the ingredient prices anew.
 */
#include "game/data/caipuData.h"

#include "engine/core/Log.h"
#include "engine/core/__Dictionary.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"

caipuData caipuData::fromRow(const engine::__Dictionary& row, const SXml* ingredients)
{
    caipuData dish;
    dish.id = SXml::cellInt(row, "id");
    dish.name = SXml::cellText(row, "name");
    dish.guodi = SXml::cellInt(row, "guodi");
    dish.peiliao1 = SXml::cellInt(row, "peiliao1");
    dish.peiliao2 = SXml::cellInt(row, "peiliao2");
    dish.peiliao3 = SXml::cellInt(row, "peiliao3");
    dish.peiliao4 = SXml::cellInt(row, "peiliao4");
    dish.kaiqicaipin = SXml::cellInt(row, "kaiqicaipin");
    dish.kaiqidengji = SXml::cellInt(row, "kaiqidengji");
    dish.goumaijiage = SXml::cellInt(row, "goumaijiage");
    dish.tupian = SXml::cellText(row, "tupian");
    // 0 marks an unused place, so sides 4, 0, 7, 0 become the list 4, 7.
    for (const int side : {dish.peiliao1, dish.peiliao2, dish.peiliao3, dish.peiliao4}) {
        if (side != 0) {
            dish.sideIngredients.push_back(side);
        }
    }
    dish.price = retailPrice(ingredients, dish.guodi);
    for (const int side : dish.sideIngredients) {
        dish.price += retailPrice(ingredients, side);
    }
    return dish;
}

// out is written on success only; a failed call leaves the caller's record as it was.
bool caipuData::load(int id, caipuData& out)
{
    SXmlManage* tables = SXmlManage::getInstance();
    const SXml* dishes = tables->getXml(kTable);
    const engine::__Dictionary* row = dishes != nullptr ? dishes->getRecord(id) : nullptr;
    if (row == nullptr) {
        engine::log("dish %d is not in %s", id, kTable);
        return false;
    }
    out = fromRow(*row, tables->getXml(kIngredientTable));
    return true;
}

// loadAll does not fill this list itself; it returns a new one for the caller to store.
std::vector<caipuData> allCaipu;

std::vector<caipuData> caipuData::loadAll()
{
    std::vector<caipuData> all;
    SXmlManage* tables = SXmlManage::getInstance();
    const SXml* dishes = tables->getXml(kTable);
    if (dishes == nullptr) {
        return all;
    }
    const SXml* ingredients = tables->getXml(kIngredientTable);
    for (const engine::__Dictionary* row : dishes->rows()) {
        all.push_back(fromRow(*row, ingredients));
    }
    return all;
}

int caipuData::retailPrice(const SXml* ingredients, int ingredient)
{
    // Ingredient 0 or a missing table costs 0 without a lookup. A row the table lacks also counts
    // 0, through the default.
    return ingredient != 0 && ingredients != nullptr ? ingredients->getInt(ingredient, "lingshoujia", 0) : 0;
}

int caipuData::costPrice(const SXml* ingredients, int ingredient)
{
    return ingredient != 0 && ingredients != nullptr ? ingredients->getInt(ingredient, "jinjiayou", 0) : 0;
}

int caipuData::orderValue(const std::vector<caipuData>& dishes, int dishId, const SXml* ingredients)
{
    for (const caipuData& dish : dishes) {
        if (dish.id != dishId) {
            continue;
        }
        int retail = retailPrice(ingredients, dish.guodi);
        int cost = 0;
        for (const int side : dish.sideIngredients) {
            retail += retailPrice(ingredients, side);
            cost += costPrice(ingredients, side);
        }
        // With retail prices 10 for the base, 4 and 6 for the sides, and side costs 2 and 3, this
        // is 20 * 1000 + 5 = 20005. The base's cost is left out. The two sums can be told apart
        // again only while the cost sum is below 1000.
        return retail * 1000 + cost;
    }
    return 0;
}
