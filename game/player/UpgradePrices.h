#pragma once

// What a utensil's upgrade costs, as the upgrade screen sells it: the utensil table's row
// of the utensil names its kind, whose level table holds each level's price in coins.
class UpgradePrices {
public:
    // Utensils 1 to 14; from the ninth on (the chairs) they share the utensil table's row.
    static constexpr int kUtensils = 14;
    static constexpr const char* kUtensilTable = "xml/daoju.xml";

    UpgradePrices() = delete;

    // The utensil table's row of a utensil.
    static int utensilRow(int utensil);
    // The coins of the upgrade of utensil from level to the next; SXml::kNoPrice where
    // there is none to buy (no such utensil or level, or no price in its row).
    static int coins(int utensil, int level);
};
