/*
 * Finds a price through two tables: the utensil's row gives an image name, which also names the
 * level table's file, and the row after the current level gives the coins.
 */
#include "game/player/UpgradePrices.h"

#include <algorithm>
#include <climits>
#include <string>

#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"

namespace {

constexpr int kFirstUtensilRow = 1000;
constexpr int kLastUtensilRow = 1009;

} // namespace

int UpgradePrices::utensilRow(int utensil)
{
    // Utensil 9 gives 1009; 10 to 14 would run past it and are held there.
    return std::min(kFirstUtensilRow + utensil, kLastUtensilRow);
}

int UpgradePrices::coins(int utensil, int level)
{
    // INT_MAX is refused because level + 1 below would overflow.
    if (utensil < 1 || utensil > kUtensils || level < 0 || level == INT_MAX) {
        return SXml::kNoPrice;
    }
    SXmlManage* tables = SXmlManage::getInstance();
    const SXml* utensils = tables->getXml(kUtensilTable);
    const std::string kind = utensils != nullptr ? utensils->getCString(utensilRow(utensil), "image", "") : "";
    const SXml* levels = kind.empty() ? nullptr : tables->getXml("xml/" + kind + ".xml");
    // Past the last level there is no row and nothing to sell.
    if (levels == nullptr || levels->getRecord(level + 1) == nullptr) {
        return SXml::kNoPrice;
    }
    return levels->getPrice(level + 1, "jinbi", 0);
}
